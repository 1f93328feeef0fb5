// Damaged files: every damaged copy of a good file either opens and plays to its length (the
// position moving with the sound, never jumping), with a length that agrees with an
// independent decode that goes on past errors and seeks past the damage that land on the
// very samples a play from the start gives there (in WMA, whose decoder fills quiet bands
// with noise of its own, on the same sound in place and level); or, when the damage leaves no
// header to read, it is refused in our own words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <tuple>

#include "Fixtures.h"
#include "TManualAudioOutput.h"
#include "TMediaDevice.h"

namespace {

using fixtures::Damage;
using fixtures::Kind;

struct Source {
  Kind kind;
  int rate;
  int channels;
  int bitRate;
};

using DamageCase = std::tuple<Source, Damage>;

std::string SourceName(const Source& s) {
  return std::string(fixtures::Name(s.kind)) + "_" + std::to_string(s.rate) + "Hz_" +
         std::to_string(s.channels) + "ch" +
         (s.bitRate > 0 ? "_" + std::to_string(s.bitRate / 1000) + "k" : "");
}

std::string CaseName(const testing::TestParamInfo<DamageCase>& info) {
  return SourceName(std::get<0>(info.param)) + "_" + fixtures::Name(std::get<1>(info.param));
}

// How far an independent decode may differ: a damaged frame plays here as silence of its
// length, where other players drop it; one frame (or ADPCM block) either way.
std::int64_t FrameTolerance(Kind kind) {
  return kind == Kind::Wav ? 0 : 2048;
}

class MediaDamage : public testing::TestWithParam<DamageCase> {
 protected:
  static void SetUpTestSuite() { dir_ = fixtures::MakeTempDir(); }
  static void TearDownTestSuite() {
    std::printf("damaged copies that play to their length: %d of %d (%d refused in our words)\n",
                playedToLength_, cases_, refused_);
    fixtures::RemoveTree(dir_);
  }

  static inline std::string dir_;
  static inline int cases_ = 0;
  static inline int playedToLength_ = 0;
  static inline int refused_ = 0;
};

std::int32_t ToMs(std::int64_t frames, int rate) {
  return static_cast<std::int32_t>(frames * 1000 / rate);
}

// Plays the open file to its end in steps of 100 ms (the position always what has been
// heard), compares what played with an independent decode of `path`, then seeks to three
// quarters of the length and checks that what plays from there is what the play from the
// start gave there (for a `kind` that does not seek exactly, in place and level). Returns
// whether it played to its length without a jump.
bool PlaysToItsLengthAndSeeksExactly(TMediaDevice& device, TManualAudioOutput& out,
                                     const std::string& path, fixtures::Kind kind,
                                     std::int64_t tolerance) {
  const int rate = out.Rate();
  const std::int32_t length = device.Length();

  device.Play();
  bool jumped = false;
  const std::size_t step = static_cast<std::size_t>(rate) / 10;
  for (int i = 0; i < 400 && device.CurrentMode() == TMPModes::mpPlaying; ++i) {
    out.Advance(step);
    const auto heard = static_cast<std::int64_t>(out.Heard().size()) / out.Channels();
    if (device.Position() != ToMs(heard, rate)) {
      jumped = true;
      ADD_FAILURE() << "position " << device.Position() << " after " << ToMs(heard, rate)
                    << " ms heard";
      break;
    }
  }
  const std::vector<std::int16_t> full = out.Heard();
  const auto played = static_cast<std::int64_t>(full.size()) / out.Channels();
  EXPECT_EQ(device.CurrentMode(), TMPModes::mpStopped);
  EXPECT_EQ(ToMs(played, rate), length) << "played " << played << " frames";

  const fixtures::Decoded reference = fixtures::DecodeAll(path);
  EXPECT_LE(std::llabs(reference.Frames() - played), tolerance)
      << "reference " << reference.Frames() << " frames, played " << played;

  // A seek well past the damage plays what the play from the start gave there.
  const std::int32_t at = length * 3 / 4;
  EXPECT_EQ(device.Seek(at), 0);
  out.Clear();
  device.Play();
  out.Advance(static_cast<std::size_t>(played) + 10 * out.Period());
  const std::int64_t frame = (std::int64_t{at} * rate + 999) / 1000;
  const fixtures::Decoded first{rate, out.Channels(), full};
  const std::vector<fixtures::Piece> pieces = {{frame, played, fixtures::Fade::In}};
  const std::int64_t fade = rate * TMediaDevice::kFadeMs / 1000;
  EXPECT_EQ(fixtures::SeeksExactly(kind)
                ? fixtures::Mismatch(out.Heard(), first, pieces, fade)
                : fixtures::PlaceOrLevelMismatch(out.Heard(), first, pieces, fade),
            "")
      << "after the seek";
  return !jumped && ToMs(played, rate) == length;
}

TEST_P(MediaDamage, PlaysToItsLengthAndSeeksPastTheDamageExactly) {
  const auto& [source, damage] = GetParam();
  const std::string name = CaseName({GetParam(), 0});
  const std::string good =
      fixtures::WriteSound(dir_, name + ".good." + fixtures::Extension(source.kind),
                           {source.kind, source.rate, source.channels,
                            fixtures::FramesFor(source.rate, 2000), source.bitRate});
  const std::string path =
      fixtures::WriteDamaged(dir_, name + "." + fixtures::Extension(source.kind), good, damage);
  ++cases_;

  TManualAudioOutput out;
  TMediaDevice device(out.Factory());
  const int result = device.Open(path);
  if (result != 0) {
    // Only a header too damaged to read may refuse the file, and it says so itself.
    EXPECT_EQ(damage, Damage::HugeChunkSize) << device.ErrorText();
    EXPECT_TRUE(result == TMediaError::kDamaged || result == TMediaError::kTagsOnly)
        << device.ErrorText();
    for (const char* theirs : {"Invalid", "Cannot allocate", "not permitted", "patches"}) {
      EXPECT_EQ(device.ErrorText().find(theirs), std::string::npos) << device.ErrorText();
    }
    ++refused_;
    return;
  }
  if (PlaysToItsLengthAndSeeksExactly(device, out, path, source.kind,
                                      FrameTolerance(source.kind))) {
    ++playedToLength_;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, MediaDamage,
    testing::Combine(
        testing::Values(Source{Kind::Mp3Cbr, 44100, 2, 0},
                        Source{Kind::Mp3CbrNoHeader, 22050, 1, 64000},
                        Source{Kind::Mp3VbrNoHeader, 48000, 2, 0},
                        Source{Kind::Mp2, 44100, 2, 192000}, Source{Kind::Mp2, 32000, 1, 96000},
                        Source{Kind::Wma, 44100, 2, 128000}, Source{Kind::Wma, 22050, 1, 32000},
                        Source{Kind::WmaV1, 44100, 2, 64000}, Source{Kind::WmaV1, 32000, 1, 48000},
                        Source{Kind::Mp3InAsf, 44100, 2, 128000}, Source{Kind::Wav, 22050, 2, 0},
                        Source{Kind::WavImaAdpcm, 22050, 1, 0},
                        Source{Kind::WavMsAdpcm, 44100, 2, 0}),
        testing::Values(Damage::ByteFlips, Damage::ZeroedRange, Damage::DuplicatedRange,
                        Damage::InsertedJunk, Damage::BrokenFrameHeader, Damage::TrailingJunk,
                        Damage::HugeChunkSize)),
    CaseName);

// An MP3's own tag frame (Xing or Info, with the encoder's delay and padding) that does not
// match the frames in the file, and files cut inside a frame: the length is what plays,
// whatever the tag says.
struct Mp3Case {
  const char* name;
  Kind kind;
  int rate;
  int channels;
  std::function<void(std::string&)> edit;
};

std::string Mp3CaseName(const testing::TestParamInfo<Mp3Case>& info) {
  return info.param.name;
}

// The tag frame's count of the frames after it.
void AddToFrameCount(std::string& b, std::int64_t add) {
  std::size_t at = b.find("Info");
  if (at == std::string::npos) at = b.find("Xing");
  ASSERT_NE(at, std::string::npos);
  ASSERT_NE(b[at + 7] & 1, 0) << "the tag gives no frame count";
  std::uint32_t count = 0;
  for (int i = 0; i < 4; ++i) count = count << 8 | static_cast<std::uint8_t>(b[at + 8 + i]);
  count = static_cast<std::uint32_t>(count + add);
  for (int i = 0; i < 4; ++i) b[at + 8 + i] = static_cast<char>(count >> (24 - 8 * i));
}

const std::string kId3v1 = "TAG" + std::string(124, 'x') + std::string(1, '\x0c');

class MediaMp3Tag : public testing::TestWithParam<Mp3Case> {
 protected:
  static void SetUpTestSuite() { dir_ = fixtures::MakeTempDir(); }
  static void TearDownTestSuite() { fixtures::RemoveTree(dir_); }
  static inline std::string dir_;
};

TEST_P(MediaMp3Tag, LengthIsWhatPlays) {
  const Mp3Case& c = GetParam();
  const std::string good =
      fixtures::WriteSound(dir_, std::string(c.name) + ".good.mp3",
                           {c.kind, c.rate, c.channels, fixtures::FramesFor(c.rate, 2000)});
  std::string bytes = fixtures::ReadBytes(good);
  c.edit(bytes);
  const std::string path = fixtures::WriteBytes(dir_, std::string(c.name) + ".mp3", bytes);
  TManualAudioOutput out;
  TMediaDevice device(out.Factory());
  ASSERT_EQ(device.Open(path), 0) << device.ErrorText();
  PlaysToItsLengthAndSeeksExactly(device, out, path, c.kind, FrameTolerance(c.kind));
}

INSTANTIATE_TEST_SUITE_P(
    Table, MediaMp3Tag,
    testing::Values(Mp3Case{"CountsTooManyFrames", Kind::Mp3Cbr, 44100, 2,
                            [](std::string& b) { AddToFrameCount(b, 500); }},
                    Mp3Case{"CountsTooFewFrames", Kind::Mp3Vbr, 22050, 1,
                            [](std::string& b) { AddToFrameCount(b, -20); }},
                    Mp3Case{"CutInsideAFrame", Kind::Mp3Cbr, 44100, 2,
                            [](std::string& b) { b.resize(b.size() * 2 / 3 + 101); }},
                    Mp3Case{
                        "CutInsideAFrameThenTagged", Kind::Mp3Vbr, 44100, 2,
                        [](std::string& b) { b = b.substr(0, b.size() * 2 / 3 + 101) + kId3v1; }},
                    Mp3Case{"CutInsideTheLastFrame", Kind::Mp3Cbr, 22050, 1,
                            [](std::string& b) { b.resize(b.size() - 40); }}),
    Mp3CaseName);

}  // namespace
