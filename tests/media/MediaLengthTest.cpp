// Length across formats, rates, channel counts and header variants, and a straight play to
// the end: the device must hand over exactly the file's decoded samples, once each.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Fixtures.h"
#include "TManualAudioOutput.h"
#include "TMediaDevice.h"

namespace {

using fixtures::Kind;

struct LengthCase {
  Kind kind;
  int rate;
  int channels;
  std::int64_t ms;
  // The decoded length is the source length (WAV, and MP3 whose LAME header names the
  // encoder's delay and padding); otherwise it includes them and only the decode knows it.
  bool exactSource;
};

std::string CaseName(const testing::TestParamInfo<LengthCase>& info) {
  const LengthCase& c = info.param;
  return std::string(fixtures::Name(c.kind)) + "_" + std::to_string(c.rate) + "Hz_" +
         std::to_string(c.channels) + "ch_" + std::to_string(c.ms) + "ms";
}

class MediaLength : public testing::TestWithParam<LengthCase> {
 protected:
  static void SetUpTestSuite() { dir_ = fixtures::MakeTempDir(); }
  static void TearDownTestSuite() { fixtures::RemoveTree(dir_); }

  std::string Write() {
    const LengthCase& c = GetParam();
    const std::string name = CaseName({c, 0}) + "." + fixtures::Extension(c.kind);
    return fixtures::WriteSound(dir_, name,
                                {c.kind, c.rate, c.channels, fixtures::FramesFor(c.rate, c.ms)});
  }

  static inline std::string dir_;
};

TEST_P(MediaLength, IsTheDecodedLengthToTheMillisecond) {
  const LengthCase& c = GetParam();
  const std::string path = Write();
  const fixtures::Decoded reference = fixtures::DecodeAll(path);
  TManualAudioOutput out;
  TMediaDevice device(out.Factory());
  ASSERT_EQ(device.Open(path), 0) << device.ErrorText();

  const std::int64_t decodedMs = reference.Frames() * 1000 / reference.rate;
  EXPECT_LE(std::llabs(device.Length() - decodedMs), 1);
  if (c.exactSource) {
    EXPECT_LE(std::llabs(device.Length() - c.ms), 1) << "source length";
  }
  EXPECT_EQ(out.Rate(), c.rate);
  EXPECT_EQ(out.Channels(), c.channels);
}

TEST_P(MediaLength, PlaysEveryDecodedSampleOnceAndEndsAtTheLength) {
  const std::string path = Write();
  const fixtures::Decoded reference = fixtures::DecodeAll(path);
  TManualAudioOutput out;
  TMediaDevice device(out.Factory());
  ASSERT_EQ(device.Open(path), 0) << device.ErrorText();

  device.Play();
  out.Advance(static_cast<std::size_t>(reference.Frames()) + 10 * out.Period());
  EXPECT_EQ(out.Heard(), reference.samples);
  EXPECT_EQ(device.CurrentMode(), TMediaDevice::Mode::Stopped);
  EXPECT_EQ(device.Position(), device.Length());
}

INSTANTIATE_TEST_SUITE_P(Formats, MediaLength,
                         testing::Values(LengthCase{Kind::Wav, 44100, 2, 1500, true},
                                         LengthCase{Kind::Wav, 8000, 1, 999, true},
                                         LengthCase{Kind::Wav, 48000, 2, 2001, true},
                                         LengthCase{Kind::Mp3Cbr, 44100, 2, 2000, true},
                                         LengthCase{Kind::Mp3Cbr, 22050, 1, 1300, true},
                                         LengthCase{Kind::Mp3Cbr, 48000, 2, 999, true},
                                         LengthCase{Kind::Mp3CbrNoHeader, 44100, 2, 1500, false},
                                         LengthCase{Kind::Mp3Vbr, 44100, 2, 2500, true},
                                         LengthCase{Kind::Mp3Vbr, 32000, 1, 1700, true},
                                         LengthCase{Kind::Mp3VbrNoHeader, 44100, 2, 3000, false},
                                         LengthCase{Kind::Mp3VbrNoHeader, 22050, 1, 1200, false},
                                         LengthCase{Kind::Wma, 44100, 2, 2000, false},
                                         LengthCase{Kind::Wma, 22050, 1, 1100, false},
                                         LengthCase{Kind::WmaV1, 44100, 2, 1600, false},
                                         LengthCase{Kind::Mp2, 48000, 2, 1400, false},
                                         LengthCase{Kind::Mp3InAsf, 44100, 2, 1800, false}),
                         CaseName);

}  // namespace
