// Length across formats, rates, channel counts and header variants, and a straight play to
// the end: the device must hand over exactly the file's decoded samples, once each.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "Fixtures.h"
#include "TManualAudioOutput.h"
#include "TMediaDevice.h"
#include "TTempDir.h"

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
  EXPECT_EQ(device.CurrentMode(), TMPModes::mpStopped);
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

// Tags after an MP3's last frame are no sound, even when what they hold reads as frames of
// the same stream (a binary item, such as a picture or a copy of the sound): the tagged file
// is as long as the bare one and plays the same samples.
struct TagCase {
  const char* name;
  std::function<std::string(const std::string& frames)> tag;  // built from some real frames
};

std::string Le32(std::uint32_t v) {
  std::string s;
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  return s;
}

// An APEv2 tag with one binary item; the footer (and header) count the item and the footer.
std::string ApeTag(const std::string& value, bool withHeader) {
  const std::string item = Le32(static_cast<std::uint32_t>(value.size())) + Le32(2) +
                           std::string("Cover Art (Front)") + '\0' + value;
  auto frame = [&](bool header) {
    return "APETAGEX" + Le32(2000) + Le32(static_cast<std::uint32_t>(item.size() + 32)) + Le32(1) +
           Le32((withHeader ? 0x80000000U : 0) | (header ? 0x20000000U : 0)) + std::string(8, '\0');
  };
  return (withHeader ? frame(true) : std::string()) + item + frame(false);
}

const std::string kId3v1Tag = "TAG" + std::string(124, ' ') + std::string(1, '\x0c');

class MediaTrailingTag : public testing::TestWithParam<TagCase> {
 protected:
  static void SetUpTestSuite() { dir_ = fixtures::MakeTempDir(); }
  static void TearDownTestSuite() { fixtures::RemoveTree(dir_); }
  static inline std::string dir_;
};

TEST_P(MediaTrailingTag, IsNoSound) {
  const std::string name = GetParam().name;
  const std::string bare =
      fixtures::WriteSound(dir_, name + ".bare.mp3", {Kind::Mp3Cbr, 44100, 2, 44100 * 3 / 2});
  const std::string bytes = fixtures::ReadBytes(bare);
  const std::string tagged = fixtures::WriteBytes(
      dir_, name + ".mp3", bytes + GetParam().tag(bytes.substr(bytes.size() / 2, 3000)));

  std::vector<std::int16_t> heard[2];
  std::int32_t length[2] = {};
  for (int i = 0; i < 2; ++i) {
    TManualAudioOutput out;
    TMediaDevice device(out.Factory());
    ASSERT_EQ(device.Open(i == 0 ? bare : tagged), 0) << device.ErrorText();
    length[i] = device.Length();
    device.Play();
    out.Advance(44100 * 3);
    EXPECT_EQ(device.CurrentMode(), TMPModes::mpStopped);
    heard[i] = out.Heard();
  }
  EXPECT_EQ(length[1], length[0]);
  EXPECT_EQ(heard[1].size(), heard[0].size());
  EXPECT_TRUE(heard[1] == heard[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Tags, MediaTrailingTag,
    testing::Values(TagCase{"Id3v1", [](const std::string&) { return kId3v1Tag; }},
                    TagCase{"ApeWithHeader", [](const std::string& f) { return ApeTag(f, true); }},
                    TagCase{"ApeThenId3v1",
                            [](const std::string& f) { return ApeTag(f, false) + kId3v1Tag; }},
                    TagCase{"Id3v1HoldingAFrameHeader",
                            [](const std::string& f) {
                              return "TAG" + f.substr(f.find('\xFF'), 124) + '\x0c';
                            }}),
    [](const testing::TestParamInfo<TagCase>& param) { return std::string(param.param.name); });

// A few frames of sound amid junk: the file opens with exactly the length of the sound the
// decoders find in it (three layer 2 frames, 78 ms) and plays that sound, nothing more.
TEST(MediaShortSound, AmidJunkPlaysWhatIsThere) {
  const TTempDir temp;
  const std::string& dir = temp.Path();
  const std::string frames = fixtures::ReadBytes(
      fixtures::WriteSound(dir, "short.mp2", {Kind::Mp2, 44100, 2, 44100 * 7 / 100}));
  const std::string junk = fixtures::ReadBytes(fixtures::WriteRandomBytes(dir, "junk", 20000, 7));
  const std::string path = fixtures::WriteBytes(dir, "amid.mp2", junk + frames + junk);
  const fixtures::Decoded reference = fixtures::DecodeAll(path);
  ASSERT_EQ(reference.Frames(), 3 * 1152);
  TManualAudioOutput out;
  TMediaDevice device(out.Factory());
  ASSERT_EQ(device.Open(path), 0) << device.ErrorText();
  EXPECT_EQ(device.Length(), 78);
  device.Play();
  out.Advance(44100);
  EXPECT_TRUE(out.Heard() == reference.samples) << out.Heard().size();
  EXPECT_EQ(device.Position(), 78);
}

}  // namespace
