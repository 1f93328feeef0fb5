// What reaches the output: the file's own decoded samples, with no gap or repeat across a
// pause and from the exact frame after a seek (no decoder warm-up in front of them).
#include <gtest/gtest.h>

#include "Fixtures.h"
#include "TManualAudioOutput.h"
#include "TMediaDevice.h"

namespace {

using fixtures::Kind;

struct SoundCase {
  Kind kind;
  int rate;
  int channels;
  int bitRate = 0;  // 0: the kind's own
};

std::string SoundName(const testing::TestParamInfo<SoundCase>& param) {
  const SoundCase& c = param.param;
  return std::string(fixtures::Name(c.kind)) + "_" + std::to_string(c.rate) + "Hz_" +
         std::to_string(c.channels) + "ch" +
         (c.bitRate > 0 ? "_" + std::to_string(c.bitRate / 1000) + "k" : "");
}

class MediaSound : public testing::TestWithParam<SoundCase> {
 protected:
  static void SetUpTestSuite() { dir_ = fixtures::MakeTempDir(); }
  static void TearDownTestSuite() { fixtures::RemoveTree(dir_); }

  void SetUp() override {
    const SoundCase& c = GetParam();
    path_ = fixtures::WriteSound(
        dir_, SoundName({c, 0}) + "." + fixtures::Extension(c.kind),
        {c.kind, c.rate, c.channels, fixtures::FramesFor(c.rate, 2500), c.bitRate});
    reference_ = fixtures::DecodeAll(path_);
    if (c.kind == Kind::WavImaAdpcm || c.kind == Kind::WavMsAdpcm) {
      // The sound ends where the `fact` chunk says, before the last block's padding.
      reference_.samples.resize(
          static_cast<std::size_t>(fixtures::FramesFor(c.rate, 2500) * reference_.channels));
    }
    ASSERT_EQ(device_.Open(path_), 0) << device_.ErrorText();
  }

  std::vector<std::int16_t> ReferenceFrom(std::int64_t frame) const {
    const auto at = static_cast<std::ptrdiff_t>(frame * reference_.channels);
    return {reference_.samples.begin() + at, reference_.samples.end()};
  }
  void PlayToTheEnd() { out_.Advance(static_cast<std::size_t>(reference_.Frames()) + 4096); }

  static inline std::string dir_;
  std::string path_;
  fixtures::Decoded reference_;
  TManualAudioOutput out_;
  TMediaDevice device_{out_.Factory()};
};

TEST_P(MediaSound, PauseAndResumeLoseAndRepeatNothing) {
  device_.Play();
  out_.Advance(3000);
  device_.Pause();
  out_.Advance(5000);
  device_.Resume();
  out_.Advance(777);
  device_.Stop();
  device_.Play();
  PlayToTheEnd();
  EXPECT_EQ(out_.Heard(), reference_.samples);
}

// A real output holds some sound before it is heard: the position leaves that out, pausing
// or stopping lets it play out, and the resume goes on after it. A seek drops it: the
// position is the target at once.
TEST_P(MediaSound, ABufferingOutputHearsEverythingOnceAndThePositionFollowsIt) {
  const auto ms = [&](std::int64_t frames) {
    return static_cast<std::int32_t>(frames * 1000 / reference_.rate);
  };
  out_.SetDelay(1000);
  device_.Play();
  out_.Advance(3000);
  EXPECT_EQ(device_.Position(), ms(2000));
  device_.Pause();
  EXPECT_EQ(device_.Position(), ms(2000));
  out_.Advance(5000);
  EXPECT_EQ(device_.Position(), ms(3000));
  device_.Resume();
  out_.Advance(1777);
  device_.Stop();
  EXPECT_EQ(device_.Position(), ms(3777));
  device_.Play();
  PlayToTheEnd();
  EXPECT_EQ(out_.Heard(), reference_.samples);
  EXPECT_EQ(device_.Position(), device_.Length());

  ASSERT_EQ(device_.Seek(ms(2000)), 0);
  device_.Play();
  out_.Advance(3000);
  ASSERT_EQ(device_.Seek(ms(1000)), 0);
  EXPECT_EQ(device_.Position(), ms(1000));
}

TEST_P(MediaSound, SeekLandsOnTheExactFrame) {
  const std::int32_t length = device_.Length();
  for (const std::int32_t ms : {0, 7, 180, 201, 1234, length - 30, length}) {
    SCOPED_TRACE(ms);
    device_.Play();
    out_.Advance(1000);  // the seek also has to stop what plays
    ASSERT_EQ(device_.Seek(ms), 0);
    EXPECT_EQ(device_.CurrentMode(), TMediaDevice::Mode::Stopped);
    EXPECT_EQ(device_.Position(), ms);
    out_.Clear();
    device_.Play();
    PlayToTheEnd();
    const std::int64_t frame = (std::int64_t{ms} * reference_.rate + 999) / 1000;
    const std::vector<std::int16_t> expected = ReferenceFrom(frame);
    ASSERT_EQ(out_.Heard().size(), expected.size());
    EXPECT_TRUE(out_.Heard() == expected)
        << "first differing sample at "
        << std::mismatch(out_.Heard().begin(), out_.Heard().end(), expected.begin()).first -
               out_.Heard().begin();
    EXPECT_EQ(device_.Position(), length);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Formats, MediaSound,
    testing::Values(SoundCase{Kind::Wav, 44100, 2}, SoundCase{Kind::Mp3Cbr, 44100, 2},
                    SoundCase{Kind::Mp3Cbr, 22050, 1}, SoundCase{Kind::Mp3CbrNoHeader, 48000, 2},
                    SoundCase{Kind::Mp3Vbr, 44100, 2}, SoundCase{Kind::Mp3VbrNoHeader, 44100, 1},
                    SoundCase{Kind::Wma, 44100, 2}, SoundCase{Kind::Wma, 22050, 1},
                    SoundCase{Kind::WmaV1, 44100, 2}, SoundCase{Kind::WmaV1, 32000, 1},
                    SoundCase{Kind::Mp3InAsf, 44100, 2}, SoundCase{Kind::Mp2, 44100, 2},
                    SoundCase{Kind::Mp2, 32000, 1}, SoundCase{Kind::WavImaAdpcm, 22050, 1},
                    SoundCase{Kind::WavMsAdpcm, 44100, 2},
                    // Small frames whose data reaches many frames back (the bit reservoir).
                    SoundCase{Kind::Mp3Cbr, 8000, 1, 8000}),
    SoundName);

}  // namespace
