// What of the sound written to a sound server is still to be heard, from the server's account
// of its queue: its clock may run at another rate than the stream, its account ages until the
// next one, and silence written between the sound (a stall, a stop) is not sound.
#include <gtest/gtest.h>

#include "TUnheardSound.h"

namespace {

constexpr std::int64_t kMs = 1000000;  // nanoseconds

struct PendingCase {
  const char* name;
  TUnheardSound::ServerTime time;
  int streamRate;
  std::int64_t atNs;
  std::int64_t pending;
};

class UnheardSoundPending : public testing::TestWithParam<PendingCase> {};

TEST_P(UnheardSoundPending, CountsTheQueueAndWhatIsLeftOfTheDelay) {
  const PendingCase& c = GetParam();
  EXPECT_EQ(TUnheardSound::Pending(c.time, c.streamRate, c.atNs), c.pending);
}

INSTANTIATE_TEST_SUITE_P(
    Accounts, UnheardSoundPending,
    testing::Values(
        // At the moment of the account: queue, converter and the whole delay.
        PendingCase{"AtTheAccount",
                    {1000 * kMs, 1, 44100, 2048, 2048, 30},
                    44100,
                    1000 * kMs,
                    2048 + 30 + 2048},
        // Half the delay's time later, half the delay is left; the queue waits for the next
        // quantum.
        PendingCase{"HalfTheDelayLater",
                    {1000 * kMs, 1, 44100, 4410, 2048, 0},
                    44100,
                    1050 * kMs,
                    2048 + 2205},
        // Past the delay, the queue alone.
        PendingCase{"PastTheDelay", {1000 * kMs, 1, 44100, 2048, 1024, 0}, 44100, 2000 * kMs, 1024},
        // A 48 kHz graph playing a 44.1 kHz stream: 4800 graph ticks are 100 ms, 4410 frames.
        PendingCase{"GraphAtAnotherRate", {0, 1, 48000, 4800, 0, 0}, 44100, 0, 4410},
        // Before the first account (no rate yet), only what is queued counts.
        PendingCase{"NoRateYet", {0, 0, 0, 4800, 100, 20}, 44100, 0, 120}),
    [](const testing::TestParamInfo<PendingCase>& p) { return p.param.name; });

TEST(UnheardSound, SilenceAmongThePendingFramesIsNotSound) {
  TUnheardSound written;
  written.Wrote(2048, true);
  written.Wrote(1000, false);  // a stall
  written.Wrote(1048, false);
  written.Wrote(2048, true);
  written.Wrote(500, true);
  written.Wrote(1548, false);  // the end, then silence until the stream closes
  EXPECT_EQ(written.Sound(0), 0u);
  EXPECT_EQ(written.Sound(1548), 0u);
  EXPECT_EQ(written.Sound(1548 + 500), 500u);
  EXPECT_EQ(written.Sound(1548 + 2548 + 2048), 2548u) << "the stall's silence left out";
  EXPECT_EQ(written.Sound(1548 + 2548 + 2048 + 100), 2648u);
  EXPECT_EQ(written.Sound(1 << 20), 2048u + 2548u) << "no more than was written";
  EXPECT_EQ(written.Sound(-5), 0u);
  written.Forget();
  EXPECT_EQ(written.Sound(4096), 0u);
  written.Wrote(100, true);
  EXPECT_EQ(written.Sound(4096), 100u);
}

}  // namespace
