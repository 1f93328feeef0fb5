// Damaged files: every damaged copy of a good file either opens and plays to its length (the
// position moving with the sound, never jumping), with a length that agrees with an
// independent decode that goes on past errors and seeks past the damage that land on the
// very samples a play from the start gives there; or, when the damage leaves no header to
// read, it is refused in our own words.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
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
         std::to_string(s.channels) + "ch" + (s.bitRate > 0 ? "_" + std::to_string(s.bitRate / 1000) + "k" : "");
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

TEST_P(MediaDamage, PlaysToItsLengthAndSeeksPastTheDamageExactly) {
  const auto& [source, damage] = GetParam();
  const std::string name = CaseName({GetParam(), 0});
  const std::string good = fixtures::WriteSound(
      dir_, name + ".good." + fixtures::Extension(source.kind),
      {source.kind, source.rate, source.channels, fixtures::FramesFor(source.rate, 2000),
       source.bitRate});
  const std::string path = fixtures::WriteDamaged(
      dir_, name + "." + fixtures::Extension(source.kind), good, damage);
  ++cases_;

  TManualAudioOutput out;
  TMediaDevice device(out.Factory());
  const int result = device.Open(path);
  if (result != 0) {
    // Only a header too damaged to read may refuse the file, and it says so itself.
    EXPECT_EQ(damage, Damage::HugeChunkSize) << device.ErrorText();
    EXPECT_TRUE(result == TMediaDevice::kDamaged || result == TMediaDevice::kTagsOnly)
        << device.ErrorText();
    for (const char* theirs : {"Invalid", "Cannot allocate", "not permitted", "patches"}) {
      EXPECT_EQ(device.ErrorText().find(theirs), std::string::npos) << device.ErrorText();
    }
    ++refused_;
    return;
  }
  const int rate = out.Rate();
  const std::int32_t length = device.Length();

  // Play to the end in steps of 100 ms: the position is always what has been heard.
  device.Play();
  bool jumped = false;
  const std::size_t step = static_cast<std::size_t>(rate) / 10;
  for (int i = 0; i < 400 && device.CurrentMode() == TMediaDevice::Mode::Playing; ++i) {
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
  EXPECT_EQ(device.CurrentMode(), TMediaDevice::Mode::Stopped);
  EXPECT_EQ(ToMs(played, rate), length) << "played " << played << " frames";
  if (!jumped && ToMs(played, rate) == length) ++playedToLength_;

  const fixtures::Decoded reference = fixtures::DecodeAll(path);
  EXPECT_LE(std::llabs(reference.Frames() - played), FrameTolerance(source.kind))
      << "reference " << reference.Frames() << " frames, played " << played;

  // A seek well past the damage plays exactly what the play from the start gave there.
  const std::int32_t at = length * 3 / 4;
  ASSERT_EQ(device.Seek(at), 0);
  out.Clear();
  device.Play();
  out.Advance(static_cast<std::size_t>(played) + 10 * out.Period());
  const std::int64_t frame = (std::int64_t{at} * rate + 999) / 1000;
  const std::vector<std::int16_t> expected(full.begin() + frame * out.Channels(), full.end());
  ASSERT_EQ(out.Heard().size(), expected.size());
  EXPECT_TRUE(out.Heard() == expected)
      << "first differing sample at "
      << std::mismatch(out.Heard().begin(), out.Heard().end(), expected.begin()).first -
             out.Heard().begin();
}

INSTANTIATE_TEST_SUITE_P(
    Table, MediaDamage,
    testing::Combine(
        testing::Values(Source{Kind::Mp3Cbr, 44100, 2, 0}, Source{Kind::Mp3CbrNoHeader, 22050, 1, 64000},
                        Source{Kind::Mp3VbrNoHeader, 48000, 2, 0}, Source{Kind::Mp2, 44100, 2, 192000},
                        Source{Kind::Mp2, 32000, 1, 96000}, Source{Kind::Wma, 44100, 2, 128000},
                        Source{Kind::Wma, 22050, 1, 32000}, Source{Kind::WmaV1, 44100, 2, 64000},
                        Source{Kind::WmaV1, 32000, 1, 48000}, Source{Kind::Mp3InAsf, 44100, 2, 128000},
                        Source{Kind::Wav, 22050, 2, 0}, Source{Kind::WavImaAdpcm, 22050, 1, 0},
                        Source{Kind::WavMsAdpcm, 44100, 2, 0}),
        testing::Values(Damage::ByteFlips, Damage::ZeroedRange, Damage::DuplicatedRange,
                        Damage::InsertedJunk, Damage::BrokenFrameHeader, Damage::TrailingJunk,
                        Damage::HugeChunkSize)),
    CaseName);

}  // namespace
