// Seeks never wait for the decoding thread, and a burst of them (FF clicked ten times in a
// second) costs one landing, not ten: shown near the end of a long WMA. The reader's seeks
// wait at a gate the test opens, so the thread is still busy with a landing while the clicks
// come, as on a slow disk or a loaded machine, however fast landings are on the machine
// running the test.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "TPeakMemory.h"
#include "TReadAhead.h"
#include "TSoundOpener.h"
#include "TTempDir.h"

namespace {

// Holds seeks until the test opens it. A seek that waits on it for long says that the
// test itself waited for the seek: the gate then opens, and the test fails rather than hangs.
class Gate {
 public:
  void Open() {
    std::lock_guard<std::mutex> guard(lock_);
    open_ = true;
    opened_.notify_all();
  }
  void Pass() {
    std::unique_lock<std::mutex> guard(lock_);
    if (!opened_.wait_for(guard, std::chrono::seconds(30), [this] { return open_; })) {
      open_ = expired_ = true;
    }
  }
  bool Expired() {
    std::lock_guard<std::mutex> guard(lock_);
    return expired_;
  }

 private:
  std::mutex lock_;
  std::condition_variable opened_;
  bool open_ = false;
  bool expired_ = false;
};

// The real reader, counting the seeks the decoding thread makes; each waits at the gate.
class CountingReader : public TSoundReader {
 public:
  CountingReader(std::unique_ptr<TSoundReader> real, std::atomic<int>& seeks,
                 std::shared_ptr<Gate> gate)
      : real_(std::move(real)), seeks_(seeks), gate_(std::move(gate)) {}
  int Rate() const override { return real_->Rate(); }
  int Channels() const override { return real_->Channels(); }
  std::int64_t FrameCount() const override { return real_->FrameCount(); }
  bool HasOtherRate() const override { return real_->HasOtherRate(); }
  bool Seek(std::int64_t frame) override {
    ++seeks_;
    gate_->Pass();
    return real_->Seek(frame);
  }
  std::size_t Read(std::int16_t* dst, std::size_t frames) override {
    return real_->Read(dst, frames);
  }
  void StopCounting() override { real_->StopCounting(); }
  TMediaError ReadFailure() const override { return real_->ReadFailure(); }

 private:
  std::unique_ptr<TSoundReader> real_;
  std::atomic<int>& seeks_;
  std::shared_ptr<Gate> gate_;  // shared with a thread that a failing test may leave behind
};

// A sound of any rate and channel count, whatever a reader may say: each sample is its
// frame's number.
class RampReader : public TSoundReader {
 public:
  RampReader(int rate, int channels) : rate_(rate), channels_(channels) {}
  int Rate() const override { return rate_; }
  int Channels() const override { return channels_; }
  std::int64_t FrameCount() const override { return 1 << 20; }
  bool HasOtherRate() const override { return false; }
  bool Seek(std::int64_t frame) override {
    next_ = frame;
    return true;
  }
  std::size_t Read(std::int16_t* dst, std::size_t frames) override {
    const auto n = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(frames), FrameCount() - next_));
    for (std::size_t i = 0; i < n; ++i, ++next_) {
      std::fill_n(dst + i * static_cast<std::size_t>(channels_), channels_,
                  static_cast<std::int16_t>(next_));
    }
    return n;
  }
  void StopCounting() override {}
  TMediaError ReadFailure() const override { return {}; }

 private:
  int rate_;
  int channels_;
  std::int64_t next_ = 0;
};

std::unique_ptr<TSoundReader> Open(const std::string& path) {
  TSoundOpener opener;
  auto reader = opener.Open(path);
  EXPECT_NE(reader, nullptr) << opener.Failure().Text();
  return reader;
}

}  // namespace

TEST(ReadAhead, ABurstOfSeeksNearTheEndOfALongWmaDecodesOnce) {
  const TTempDir temp;
  const std::string& dir = temp.Path();
  const std::string path = fixtures::WriteSound(
      dir, "long.wma", {fixtures::Kind::Wma, 22050, 1, fixtures::FramesFor(22050, 5 * 60 * 1000)});
  std::atomic<int> seeks{0};
  const auto gate = std::make_shared<Gate>();
  TReadAhead ahead(std::make_unique<CountingReader>(Open(path), seeks, gate));
  const std::int64_t end = ahead.FrameCount();
  std::int64_t target = 0;
  for (int i = 0; i < 10; ++i) {
    target = end - 22050 * (20 - i);
    ahead.Seek(target);
  }
  // Had a seek waited for its landing, the gate would have let it through, and the frames
  // would be there already.
  std::vector<std::int16_t> got(2048);
  EXPECT_EQ(ahead.Take(got.data(), 2048, false), 0u) << "a seek waited for the decoding";
  EXPECT_FALSE(gate->Expired()) << "a seek waited for the decoding";
  gate->Open();

  ASSERT_EQ(ahead.Take(got.data(), 2048, true), 2048u);
  EXPECT_LE(seeks.load(), 2) << "the seeks in between were decoded too";
  // What comes is the file from the last target, as a reader of its own gives it.
  auto own = Open(path);
  ASSERT_TRUE(own->Seek(target));
  std::vector<std::int16_t> expected(2048);
  ASSERT_EQ(own->Read(expected.data(), 2048), 2048u);
  EXPECT_EQ(got, expected);
}

// The buffer holds about a second, bounded in bytes whatever rate and channel count the
// reader gives (a damaged header's, had the opener let it through), and still hands the
// sound over whole and in order.
struct BufferCase {
  int rate;
  int channels;
};

class ReadAheadBuffer : public testing::TestWithParam<BufferCase> {};

TEST_P(ReadAheadBuffer, CostsAFewMegabytesAndKeepsTheSoundInOrder) {
  const auto [rate, channels] = GetParam();
  const TPeakMemory peak;
  TReadAhead ahead(std::make_unique<RampReader>(rate, channels));
  const auto ch = static_cast<std::size_t>(channels);
  // Frames of many channels come a few at a time: a small buffer, gone round many times.
  const std::size_t piece = std::max<std::size_t>(32768 / ch, 1);
  const std::int64_t frames = ch > 2 ? 200 : 20000;
  std::vector<std::int16_t> got(piece * ch);
  std::int64_t next = 0;
  while (next < frames) {
    const std::size_t n = ahead.Take(got.data(), piece, true);
    ASSERT_GT(n, 0u);
    for (std::size_t i = 0; i < n * ch; i += ch, ++next) {
      ASSERT_EQ(got[i], static_cast<std::int16_t>(next)) << "frame " << next;
      ASSERT_EQ(got[i + ch - 1], static_cast<std::int16_t>(next)) << "frame " << next;
    }
  }
  EXPECT_LT(peak.RiseKb(), 32 * 1024) << "kB for the buffer";
}

INSTANTIATE_TEST_SUITE_P(Table, ReadAheadBuffer,
                         testing::Values(BufferCase{44100, 2}, BufferCase{INT_MAX, 2},
                                         BufferCase{INT_MAX, 1}, BufferCase{768000, 2},
                                         BufferCase{8000, 65535}),
                         [](const testing::TestParamInfo<BufferCase>& p) {
                           return std::to_string(p.param.rate) + "Hz_" +
                                  std::to_string(p.param.channels) + "ch";
                         });
