// The fades that keep a start or a halt from clicking, without an output: the ramp a start
// fades in by, the tail a halt fades out by, and the tail handed over a piece at a time.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "TFade.h"

namespace {

// At 1 kHz a fade lasts 5 frames: each frame of the ramp is a fifth more of the sound.
constexpr int kRate = 1000;

// Mono frames of a steady level, as a reader would give them.
std::vector<std::int16_t> Steady(std::size_t frames, std::int16_t level = 1000) {
  return std::vector<std::int16_t>(frames, level);
}

// Peeks at `sound`, as the read-ahead does, giving no more than it has.
TFade::Peek PeekAt(const std::vector<std::int16_t>& sound) {
  return [&sound](std::int16_t* dst, std::size_t frames) {
    const std::size_t n = std::min(frames, sound.size());
    std::copy_n(sound.begin(), n, dst);
    return n;
  };
}

// The rest of the tail, handed over `piece` frames of `channels` samples at a time.
std::vector<std::int16_t> TakeTail(TFade& fade, std::size_t piece = 1024,
                                   std::size_t channels = 1) {
  std::vector<std::int16_t> tail;
  std::vector<std::int16_t> buffer(piece * channels);
  for (std::size_t n; (n = fade.GiveTail(buffer.data(), piece)) > 0;) {
    tail.insert(tail.end(), buffer.begin(),
                buffer.begin() + static_cast<std::ptrdiff_t>(n * channels));
  }
  return tail;
}

struct FadeInCase {
  const char* name;
  bool atFileStart;
  std::vector<std::size_t> pulls;  // the frames of each pull, one after the other
  std::vector<std::int16_t> heard;
};

class FadeIn : public testing::TestWithParam<FadeInCase> {};

TEST_P(FadeIn, RampsUpOverTheFadeAndThenLeavesTheSoundAlone) {
  const FadeInCase& c = GetParam();
  TFade fade;
  fade.Reset(kRate, 1);
  ASSERT_EQ(fade.Frames(), 5u);
  fade.Begin(c.atFileStart);
  std::vector<std::int16_t> heard;
  for (const std::size_t n : c.pulls) {
    std::vector<std::int16_t> pull = Steady(n);
    fade.FadeIn(pull.data(), pull.size());
    heard.insert(heard.end(), pull.begin(), pull.end());
  }
  EXPECT_EQ(heard, c.heard);
}

INSTANTIATE_TEST_SUITE_P(
    Ramps, FadeIn,
    testing::Values(
        FadeInCase{"InOnePull", false, {8}, {200, 400, 600, 800, 1000, 1000, 1000, 1000}},
        // The output's periods cut the ramp anywhere: it goes on where the last pull left it.
        FadeInCase{
            "AcrossPulls", false, {2, 0, 1, 5}, {200, 400, 600, 800, 1000, 1000, 1000, 1000}},
        FadeInCase{"ShorterThanTheFade", false, {3}, {200, 400, 600}},
        // The file's own start plays as the file begins.
        FadeInCase{"AtTheFileStart", true, {3, 3}, {1000, 1000, 1000, 1000, 1000, 1000}}),
    [](const testing::TestParamInfo<FadeInCase>& p) { return p.param.name; });

TEST(FadeIn, ScalesEveryChannelOfAFrameAlikeTowardZero) {
  TFade fade;
  fade.Reset(kRate, 2);
  fade.Begin(false);
  std::vector<std::int16_t> frames = {1000, -1000, 1000, -1000};
  fade.FadeIn(frames.data(), 2);
  EXPECT_EQ(frames, (std::vector<std::int16_t>{200, -200, 400, -400}));
}

struct FadeOutCase {
  const char* name;
  bool atFileStart;
  std::size_t fadedIn;    // frames of the fade-in given before the halt
  std::size_t available;  // frames the sound has left
  std::size_t peekable;   // frames the read-ahead has ready
  std::vector<std::int16_t> tail;
};

class FadeOut : public testing::TestWithParam<FadeOutCase> {};

TEST_P(FadeOut, MakesTheTailOfTheNextFramesDownFromWhereTheSoundWas) {
  const FadeOutCase& c = GetParam();
  TFade fade;
  fade.Reset(kRate, 1);
  fade.Begin(c.atFileStart);
  std::vector<std::int16_t> given = Steady(c.fadedIn);
  fade.FadeIn(given.data(), given.size());
  const std::vector<std::int16_t> next = Steady(c.peekable);
  fade.FadeOut(c.available, PeekAt(next));
  EXPECT_EQ(fade.HasTail(), !c.tail.empty());
  EXPECT_EQ(TakeTail(fade), c.tail);
  EXPECT_FALSE(fade.HasTail());
}

INSTANTIATE_TEST_SUITE_P(
    Tails, FadeOut,
    testing::Values(FadeOutCase{"AtFullLevel", true, 0, 100, 100, {800, 600, 400, 200, 0}},
                    FadeOutCase{"AfterTheWholeFadeIn", false, 5, 100, 100, {800, 600, 400, 200, 0}},
                    // A halt two frames into a fade-in fades out from the level the next frame had.
                    FadeOutCase{"DuringAFadeIn", false, 2, 100, 100, {480, 360, 240, 120, 0}},
                    FadeOutCase{"RightAfterTheStart", false, 0, 100, 100, {160, 120, 80, 40, 0}},
                    // Near the end there is no more sound to fade than the sound has.
                    FadeOutCase{"NearTheEnd", true, 0, 3, 100, {800, 600, 400}},
                    FadeOutCase{"AtTheEnd", true, 0, 0, 100, {}},
                    // The read-ahead has not got further yet: the tail is what it has.
                    FadeOutCase{"ReadAheadShort", true, 0, 100, 2, {800, 600}}),
    [](const testing::TestParamInfo<FadeOutCase>& p) { return p.param.name; });

TEST(FadeOut, LastsTheFadeAndFallsAllTheWayToSilence) {
  for (const int rate : {8000, 44100, 48000, 192000}) {
    SCOPED_TRACE(rate);
    TFade fade;
    fade.Reset(rate, 2);
    fade.Begin(true);
    const std::size_t frames = static_cast<std::size_t>(rate) * TFade::kFadeMs / 1000;
    ASSERT_EQ(fade.Frames(), frames);
    std::vector<std::int16_t> next(frames * 4, 30000);
    fade.FadeOut(frames * 2, [&](std::int16_t* dst, std::size_t n) {
      std::copy_n(next.begin(), n * 2, dst);
      return n;
    });
    const std::vector<std::int16_t> tail = TakeTail(fade, 64, 2);
    ASSERT_EQ(tail.size(), frames * 2);
    for (std::size_t i = 0; i + 2 < tail.size(); i += 2) {
      EXPECT_EQ(tail[i], tail[i + 1]) << "frame " << i / 2;
      EXPECT_GT(tail[i], tail[i + 2]) << "frame " << i / 2;
    }
    EXPECT_EQ(tail.back(), 0);
  }
}

TEST(FadeOut, TailComesWholeInPiecesAndCanBeDropped) {
  const std::vector<std::int16_t> next = Steady(100);
  for (const std::size_t piece : {1u, 2u, 3u, 5u, 64u}) {
    SCOPED_TRACE(piece);
    TFade fade;
    fade.Reset(kRate, 1);
    fade.Begin(true);
    fade.FadeOut(100, PeekAt(next));
    std::vector<std::int16_t> buffer(piece);
    std::size_t given = fade.GiveTail(buffer.data(), piece);
    EXPECT_EQ(given, std::min<std::size_t>(piece, 5));
    EXPECT_EQ(fade.HasTail(), given < 5);
    std::vector<std::int16_t> tail(buffer.begin(),
                                   buffer.begin() + static_cast<std::ptrdiff_t>(given));
    const std::vector<std::int16_t> rest = TakeTail(fade, piece);
    tail.insert(tail.end(), rest.begin(), rest.end());
    EXPECT_EQ(tail, (std::vector<std::int16_t>{800, 600, 400, 200, 0}));
  }
  TFade fade;
  fade.Reset(kRate, 1);
  fade.Begin(true);
  fade.FadeOut(100, PeekAt(next));
  std::int16_t frame = 0;
  ASSERT_EQ(fade.GiveTail(&frame, 1), 1u);
  fade.DropTail();  // the output lost its server: the rest of the fade is not handed over
  EXPECT_FALSE(fade.HasTail());
  EXPECT_EQ(fade.GiveTail(&frame, 1), 0u);
}

}  // namespace
