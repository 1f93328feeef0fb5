// What reaches the output: the file's own decoded samples, with no gap or repeat across a
// pause and from the exact frame after a seek (no decoder warm-up in front of them). Where
// the sound halts or starts again it fades, and those few milliseconds are all that may
// differ. After a seek in a WMA, whose decoder fills quiet bands with noise of its own, the
// sound is the file's in place and level, and the noise may be other.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <numbers>

#include "Fixtures.h"
#include "TManualAudioOutput.h"
#include "TMediaDevice.h"
#include "TSoundOpener.h"
#include "TTempDir.h"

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

  void PlayToTheEnd() { out_.Advance(static_cast<std::size_t>(reference_.Frames()) + 4096); }
  std::int64_t FadeFrames() const {
    return std::max<std::int64_t>(std::int64_t{reference_.rate} * TMediaDevice::kFadeMs / 1000, 1);
  }
  // The fade-out heard when the sound halts at `frame`, and the play after it from there.
  std::vector<fixtures::Piece> HaltAt(std::int64_t frame) const {
    return {{frame, frame + FadeFrames(), fixtures::Fade::Out}};
  }
  std::string Mismatch(const std::vector<fixtures::Piece>& pieces) const {
    return fixtures::Mismatch(out_.Heard(), reference_, pieces, FadeFrames());
  }
  // The same for what plays after a seek.
  std::string SeekMismatch(const std::vector<fixtures::Piece>& pieces) const {
    return fixtures::SeeksExactly(GetParam().kind)
               ? Mismatch(pieces)
               : fixtures::PlaceOrLevelMismatch(out_.Heard(), reference_, pieces, FadeFrames());
  }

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
  using fixtures::Fade;
  const std::int64_t f = FadeFrames();
  EXPECT_EQ(Mismatch({{0, 3000},
                      {3000, 3000 + f, Fade::Out},
                      {3000, 3777, Fade::In},
                      {3777, 3777 + f, Fade::Out},
                      {3777, reference_.Frames(), Fade::In}}),
            "");
}

// A real output holds some sound before it is heard: while playing, the position leaves
// that out. Pausing or stopping lets it play out (then the fade), and the position is at
// once, and stays, where the resume goes on: a fast-forward that reads it right after the
// pause steps from there. A seek lets it play out too, and the position is the target.
TEST_P(MediaSound, ABufferingOutputHearsEverythingOnceAndThePositionFollowsIt) {
  const auto ms = [&](std::int64_t frames) {
    return static_cast<std::int32_t>(frames * 1000 / reference_.rate);
  };
  out_.SetDelay(1000);
  device_.Play();
  out_.Advance(3000);
  EXPECT_EQ(device_.Position(), ms(2000));
  device_.Pause();
  EXPECT_EQ(device_.Position(), ms(3000));
  out_.Advance(500);
  EXPECT_EQ(device_.Position(), ms(3000)) << "while the held sound plays out";
  out_.Advance(4500);
  EXPECT_EQ(device_.Position(), ms(3000));
  device_.Resume();
  EXPECT_EQ(device_.Position(), ms(3000));
  out_.Advance(1777);
  EXPECT_EQ(device_.Position(), ms(3777));
  device_.Stop();
  EXPECT_EQ(device_.Position(), ms(4777));
  out_.Advance(500);
  EXPECT_EQ(device_.Position(), ms(4777));
  device_.Play();
  PlayToTheEnd();
  using fixtures::Fade;
  const std::int64_t f = FadeFrames();
  EXPECT_EQ(Mismatch({{0, 3000},
                      {3000, 3000 + f, Fade::Out},
                      {3000, 4777, Fade::In},
                      {4777, 4777 + f, Fade::Out},
                      {4777, reference_.Frames(), Fade::In}}),
            "");
  EXPECT_EQ(device_.Position(), device_.Length());

  ASSERT_EQ(device_.Seek(ms(2000)), 0);
  device_.Play();
  out_.Advance(3000);
  ASSERT_EQ(device_.Seek(ms(1000)), 0);
  EXPECT_EQ(device_.Position(), ms(1000));
}

// The sound server goes away while the file plays: what the output held is lost, the sound
// stops where it was heard and the device says why, once, as it says why reads that failed
// ended the sound. Play goes on from there (fading in) once there is a server again. While
// paused, a server going away interrupts nothing and is not mentioned.
TEST_P(MediaSound, ALostServerStopsTheSoundWhereItWasHeardAndSaysSoOnce) {
  int ends = 0;
  device_.SetEndHandler([&] { ++ends; });
  out_.SetDelay(1000);
  device_.Play();
  out_.Advance(3000);
  out_.LoseServer();
  EXPECT_EQ(device_.CurrentMode(), TMPModes::mpStopped);
  EXPECT_EQ(device_.Position(), 2000 * 1000 / reference_.rate);
  EXPECT_EQ(ends, 1) << "the player hears of the stop at once";
  EXPECT_EQ(device_.TakeInterruption(), "The sound server went away");
  EXPECT_EQ(device_.TakeInterruption(), "");
  device_.Play();
  PlayToTheEnd();
  EXPECT_EQ(Mismatch({{0, 2000}, {2000, reference_.Frames(), fixtures::Fade::In}}), "");

  ASSERT_EQ(device_.SeekToStart(), 0);
  device_.Play();
  out_.Advance(3000);
  device_.Pause();
  out_.Advance(2000);
  out_.LoseServer();
  EXPECT_EQ(device_.CurrentMode(), TMPModes::mpPaused);
  EXPECT_EQ(device_.TakeInterruption(), "");
}

TEST_P(MediaSound, SeekLandsOnTheExactFrame) {
  const std::int32_t length = device_.Length();
  for (const std::int32_t ms : {0, 7, 180, 201, 1234, length - 30, length}) {
    SCOPED_TRACE(ms);
    device_.Play();
    out_.Advance(1000);  // the seek also has to stop what plays
    ASSERT_EQ(device_.Seek(ms), 0);
    EXPECT_EQ(device_.CurrentMode(), TMPModes::mpStopped);
    EXPECT_EQ(device_.Position(), ms);
    out_.Clear();
    device_.Play();
    PlayToTheEnd();
    // Only the first round halts a play: the others begin at the end of the one before.
    std::vector<fixtures::Piece> pieces = ms == 0 ? HaltAt(1000) : std::vector<fixtures::Piece>{};
    const std::int64_t frame = (std::int64_t{ms} * reference_.rate + 999) / 1000;
    pieces.push_back(
        {frame, reference_.Frames(), frame == 0 ? fixtures::Fade::None : fixtures::Fade::In});
    EXPECT_EQ(SeekMismatch(pieces), "");
    EXPECT_EQ(device_.Position(), length);
  }
}

// Seeks in a burst (ten FF clicks in a second): each replaces the one before, the last one
// counts, and what plays then is the file from its target, as after a single seek.
TEST_P(MediaSound, TheLastOfManySeeksCounts) {
  device_.Play();
  out_.Advance(700);
  std::int32_t ms = 100;
  for (int i = 0; i < 10; ++i, ms += 150) ASSERT_EQ(device_.Seek(ms), 0);
  ms -= 150;
  EXPECT_EQ(device_.Position(), ms);
  out_.Clear();
  device_.Play();
  PlayToTheEnd();
  std::vector<fixtures::Piece> pieces = HaltAt(700);
  pieces.push_back(
      {(std::int64_t{ms} * reference_.rate + 999) / 1000, reference_.Frames(), fixtures::Fade::In});
  EXPECT_EQ(SeekMismatch(pieces), "");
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

// A seek in a WMA starts decoding a few packets before its target, wherever that lies, not
// at the file's start: Seek(n) then reading to the end gives exactly as many frames as the
// play from the start has from n on, and its frames in place and level from right after the
// landing (the second that follows it; from there on, packets are placed as in any play).
// Only the noise the decoder fills quiet bands with may differ: low bit rates, where it
// does, and one where it does not.
class MediaWmaLanding : public testing::TestWithParam<SoundCase> {
 protected:
  static void SetUpTestSuite() { dir_ = fixtures::MakeTempDir(); }
  static void TearDownTestSuite() { fixtures::RemoveTree(dir_); }
  static inline std::string dir_;
};

TEST_P(MediaWmaLanding, ReadsThePlayFromTheStartInPlaceAndLevel) {
  const SoundCase& c = GetParam();
  const std::string path = fixtures::WriteSound(
      dir_, SoundName({c, 0}) + ".wma",
      {c.kind, c.rate, c.channels, fixtures::FramesFor(c.rate, 20000), c.bitRate});
  const fixtures::Decoded reference = fixtures::DecodeAll(path);
  TSoundOpener opener;
  const std::unique_ptr<TSoundReader> reader = opener.Open(path);
  ASSERT_NE(reader, nullptr) << opener.Failure().Text();
  const std::int64_t end = reader->FrameCount();
  ASSERT_EQ(end, reference.Frames());
  // Back and forth: the middle, just past where a seek still decodes from the first packet,
  // near the end, and in the last packet.
  for (const std::int64_t frame :
       {end / 2, std::int64_t{c.rate} / 2, end - c.rate / 4, end - 100}) {
    SCOPED_TRACE(frame);
    ASSERT_TRUE(reader->Seek(frame));
    std::vector<std::int16_t> heard;
    std::vector<std::int16_t> part(4096 * static_cast<std::size_t>(reference.channels));
    while (const std::size_t got = reader->Read(part.data(), 4096)) {
      heard.insert(heard.end(), part.begin(),
                   part.begin() + static_cast<std::ptrdiff_t>(got) * reference.channels);
    }
    ASSERT_EQ(static_cast<std::int64_t>(heard.size()) / reference.channels, end - frame);
    const std::int64_t second = std::min(end - frame, std::int64_t{c.rate});
    heard.resize(static_cast<std::size_t>(second * reference.channels));
    EXPECT_EQ(fixtures::PlaceOrLevelMismatch(heard, reference, {{frame, frame + second}}, 0), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Files, MediaWmaLanding,
                         testing::Values(SoundCase{Kind::Wma, 44100, 2, 32000},
                                         SoundCase{Kind::Wma, 22050, 1, 24000},
                                         SoundCase{Kind::WmaV1, 32000, 1, 48000},
                                         SoundCase{Kind::Wma, 44100, 2, 128000}),
                         SoundName);

// A landing near the end of a long WMA reads the file around its target, not the file up to
// it as decoding from the start would: a small part of its bytes.
TEST(MediaWmaLongLanding, ReadsOnlyAroundItsTarget) {
  const TTempDir temp;
  const std::string& dir = temp.Path();
  const std::string path = fixtures::WriteSound(
      dir, "long.wma", {Kind::Wma, 22050, 1, fixtures::FramesFor(22050, 5 * 60 * 1000)});
  const auto size = static_cast<std::uint64_t>(fixtures::ReadBytes(path).size());
  std::atomic<std::uint64_t> bytes{0};
  TSoundOpener opener(&bytes);
  const std::unique_ptr<TSoundReader> reader = opener.Open(path);
  ASSERT_NE(reader, nullptr) << opener.Failure().Text();
  std::vector<std::int16_t> period(2048);
  for (const std::int64_t fromEnd : {22050 * 20, 22050, 2048}) {
    SCOPED_TRACE(fromEnd);
    const std::uint64_t start = bytes.load();
    ASSERT_TRUE(reader->Seek(reader->FrameCount() - fromEnd));
    ASSERT_EQ(reader->Read(period.data(), 2048), 2048u);
    EXPECT_LT(bytes.load() - start, size / 4) << "of " << size << " bytes";
  }
}

}  // namespace

// An MP3 whose channel mode changes mid-stream, two encoded streams at one rate joined byte
// for byte: every frame counts toward the length and plays, in order, in stereo (a mono
// frame on both channels), exactly as an independent decode gives them; a seek into the
// last part lands exactly too.
TEST(MediaChannelChange, EveryFramePlaysInStereo) {
  const TTempDir temp;
  const std::string& dir = temp.Path();
  const struct {
    const char* name;
    int parts[3];  // channels of each part
  } cases[] = {{"mono-stereo-mono", {1, 2, 1}}, {"stereo-mono-stereo", {2, 1, 2}}};
  const std::int64_t frames[3] = {11520, 115200, 20736};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<fixtures::Sound> parts;
    for (int i = 0; i < 3; ++i)
      parts.push_back({Kind::Mp3CbrNoHeader, 44100, c.parts[i], frames[i]});
    const std::string path = fixtures::WriteJoinedMp3(dir, std::string(c.name) + ".mp3", parts);
    const fixtures::Decoded reference = fixtures::DecodeAll(path, fixtures::Layouts::EveryFrame);
    ASSERT_GT(reference.Frames(), frames[0] + frames[1] + frames[2]);

    TManualAudioOutput out;
    TMediaDevice device(out.Factory());
    ASSERT_EQ(device.Open(path), 0) << device.ErrorText();
    EXPECT_EQ(device.Length(), reference.Frames() * 1000 / 44100);
    device.Play();
    out.Advance(static_cast<std::size_t>(reference.Frames()) + 4096);
    EXPECT_EQ(out.Channels(), 2);
    const auto firstDifference = std::mismatch(out.Heard().begin(), out.Heard().end(),
                                               reference.samples.begin(), reference.samples.end())
                                     .first -
                                 out.Heard().begin();
    EXPECT_TRUE(out.Heard() == reference.samples)
        << "heard " << out.Heard().size() / 2 << " frames of " << reference.Frames()
        << ", first difference at frame " << firstDifference / 2;

    TManualAudioOutput again;
    TMediaDevice seeking(again.Factory());
    ASSERT_EQ(seeking.Open(path), 0);
    const std::int32_t target = seeking.Length() - 300;
    ASSERT_EQ(seeking.Seek(target), 0);
    seeking.Play();
    again.Advance(static_cast<std::size_t>(reference.Frames()));
    const std::int64_t from = (std::int64_t{target} * 44100 + 999) / 1000;
    EXPECT_EQ(fixtures::Mismatch(again.Heard(), reference,
                                 {{from, reference.Frames(), fixtures::Fade::In}},
                                 44100 * TMediaDevice::kFadeMs / 1000),
              "")
        << "the seek into the last part";
  }
}

// An MP3 whose rate changes mid-stream (44.1 kHz, then 48 kHz, then 44.1 kHz again) plays
// at the rate that holds most of its time: the stretch at the other rate counts toward the
// length and plays as silence of its own length, and the device says so once it has opened.
TEST(MediaRateChange, TheOtherRatePlaysAsSilenceAndIsNamed) {
  const TTempDir temp;
  const std::string& dir = temp.Path();
  const std::vector<fixtures::Sound> parts = {
      {Kind::Mp3CbrNoHeader, 44100, 2, 11520},
      {Kind::Mp3CbrNoHeader, 48000, 2, 24000},
      {Kind::Mp3CbrNoHeader, 44100, 2, 20736},
  };
  const std::string path = fixtures::WriteJoinedMp3(dir, "rates.mp3", parts);
  std::int64_t own[3] = {};  // each part's decoded frames
  for (std::size_t i = 0; i < 3; ++i) {
    own[i] = fixtures::DecodeAll(dir + "/rates.mp3.part" + std::to_string(i) + ".mp3").Frames();
  }
  const std::int64_t silent = own[1] * 44100 / 48000;
  const std::int64_t total = own[0] + silent + own[2];

  TManualAudioOutput out;
  TMediaDevice device(out.Factory());
  ASSERT_EQ(device.Open(path), 0) << device.ErrorText();
  EXPECT_EQ(device.Notice(), TMediaError::Text(TMediaError::kOtherRate));
  EXPECT_LE(std::llabs(device.Length() - total * 1000 / 44100), 1);
  EXPECT_EQ(out.Rate(), 44100);
  device.Play();
  out.Advance(static_cast<std::size_t>(total) + 4096);
  EXPECT_EQ(device.CurrentMode(), TMPModes::mpStopped);
  const std::vector<std::int16_t>& heard = out.Heard();
  ASSERT_LE(std::llabs(static_cast<std::int64_t>(heard.size() / 2) - total), 1);
  const std::vector<std::int16_t> first = fixtures::DecodeAll(dir + "/rates.mp3.part0.mp3").samples;
  EXPECT_TRUE(std::equal(first.begin(), first.end(), heard.begin())) << "the first part";
  const auto silence = heard.begin() + static_cast<std::ptrdiff_t>(own[0] * 2);
  const auto loud = std::find_if(silence, silence + static_cast<std::ptrdiff_t>(silent * 2),
                                 [](std::int16_t s) { return s != 0; });
  EXPECT_EQ(loud - silence, silent * 2) << "the other rate";
  // The last part, past its first frame (which overlaps what the decoder held before).
  const std::vector<std::int16_t> last = fixtures::DecodeAll(dir + "/rates.mp3.part2.mp3").samples;
  EXPECT_GE(fixtures::FindBlock(
                heard, std::vector<std::int16_t>(last.begin() + 2304 * 2, last.begin() + 4608 * 2)),
            0)
      << "the last part";

  const std::string plain = fixtures::WriteSound(dir, "plain.mp3", {Kind::Mp3Cbr, 44100, 2, 44100});
  ASSERT_EQ(device.Open(plain), 0) << device.ErrorText();
  EXPECT_EQ(device.Notice(), "") << "a plain file after it";
}

// A steady tone through every transition the buttons make: no step from one sample to the
// next is more than twice the tone's own largest, and every fade is short.
TEST(MediaFades, NoTransitionClicks) {
  const TTempDir temp;
  const std::string& dir = temp.Path();
  constexpr int kRate = 44100;
  constexpr std::int64_t kFrames = kRate * 3;
  // A 440 Hz tone near full scale, stereo, written as plain PCM.
  std::vector<std::int16_t> tone(static_cast<std::size_t>(kFrames) * 2);
  for (std::int64_t i = 0; i < kFrames; ++i) {
    const auto v = static_cast<std::int16_t>(std::lround(
        28000.0 * std::sin(2 * std::numbers::pi * 440.0 * static_cast<double>(i) / kRate)));
    tone[static_cast<std::size_t>(i) * 2] = tone[static_cast<std::size_t>(i) * 2 + 1] = v;
  }
  const std::string path = fixtures::WriteWav(
      dir, "tone.wav", {kRate, 2, 4, 16, static_cast<std::uint32_t>(tone.size() * 2)}, tone);

  TManualAudioOutput out;
  TMediaDevice device(out.Factory());
  ASSERT_EQ(device.Open(path), 0) << device.ErrorText();
  const std::size_t longest = kRate * 30 / 1000;  // frames a fade may take
  const std::size_t window = kRate * 5 / 1000;    // holds at least one of the tone's peaks
  struct Step {
    const char* name;
    std::function<void()> act;
    bool halts;  // otherwise it starts the sound
  };
  const Step steps[] = {
      {"play", [&] { device.Play(); }, false},
      {"pause", [&] { device.Pause(); }, true},
      {"resume", [&] { device.Resume(); }, false},
      {"stop", [&] { device.Stop(); }, true},
      {"play after stop", [&] { device.Play(); }, false},
      {"jump while playing", [&] { device.Seek(1234), device.Play(); }, false},
      {"stop", [&] { device.Stop(); }, true},
  };
  // What is heard in time: the output's silence where the device gave nothing counts too.
  std::vector<std::int16_t> heard;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    const std::size_t period = kRate / 5;
    out.Clear();
    const std::size_t got = out.Advance(period);
    std::vector<std::int16_t> part = out.Heard();
    part.resize(period * 2, 0);
    if (step.halts) {
      EXPECT_GT(got, 0u) << "no fade";
      EXPECT_LE(got, longest) << "the fade-out";
    } else {
      // Past the fade-in every few milliseconds reach the tone's full height.
      for (std::size_t from = longest; from + window <= period; from += window) {
        int peak = 0;
        for (std::size_t i = from * 2; i < (from + window) * 2; ++i)
          peak = std::max(peak, std::abs(int{part[i]}));
        ASSERT_GE(peak, 27900) << "still fading " << from << " frames after the start";
      }
    }
    heard.insert(heard.end(), part.begin(), part.end());
  }
  // The tone's own largest step from one sample to the next, against every transition's.
  const auto largestStep = [](const std::vector<std::int16_t>& s) {
    int largest = 0;
    for (std::size_t i = 2; i < s.size(); ++i)
      largest = std::max(largest, std::abs(int{s[i]} - int{s[i - 2]}));
    return largest;
  };
  EXPECT_LE(largestStep(heard), 2 * largestStep(tone));
}
