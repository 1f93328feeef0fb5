// Bad input never crashes or hangs: each file either fails to open with a clear text (and
// the device is left closed and ready for the next file) or opens and plays what decodes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <new>
#include <ostream>
#include <set>
#include <thread>
#include <vector>

#include "Fixtures.h"
#include "TAllocationLimit.h"
#include "TManualAudioOutput.h"
#include "TMediaDevice.h"
#include "TPeakMemory.h"
#include "TTempDir.h"

namespace {

using fixtures::Kind;

struct BadCase {
  const char* name;
  std::function<std::string(const std::string& dir)> make;
  int code;              // the device's answer to the open
  const char* failText;  // part of the expected text, or nullptr: the file opens and plays
};

std::string BadName(const testing::TestParamInfo<BadCase>& param) {
  return param.param.name;
}

// A folder for the cases' files, and a good file the device opens first: a failed open
// must leave the device closed and ready for the next one.
template <class Case>
class AfterAGoodFile : public testing::TestWithParam<Case> {
 protected:
  static void SetUpTestSuite() {
    dir_ = fixtures::MakeTempDir();
    good_ = fixtures::WriteSound(dir_, "good.wav", {Kind::Wav, 8000, 1, 4000});
  }
  static void TearDownTestSuite() { fixtures::RemoveTree(dir_); }

  static inline std::string dir_;
  static inline std::string good_;
};

class MediaBadInput : public AfterAGoodFile<BadCase> {};

TEST_P(MediaBadInput, FailsClearlyOrPlaysWhatDecodes) {
  const BadCase& c = GetParam();
  const std::string path = c.make(dir_);
  TManualAudioOutput out;
  TMediaDevice device(out.Factory());
  ASSERT_EQ(device.Open(good_), 0);

  const int result = device.Open(path);
  EXPECT_EQ(result, c.code) << device.ErrorText();
  if (c.failText != nullptr) {
    // The failure's own text, with what it says in brackets.
    EXPECT_EQ(device.ErrorText().rfind(TMediaError::Text(c.code), 0), 0U) << device.ErrorText();
    EXPECT_NE(device.ErrorText().find(c.failText), std::string::npos) << device.ErrorText();
    EXPECT_FALSE(device.IsOpen());
    EXPECT_FALSE(out.IsOpen());
    EXPECT_EQ(device.Open(good_), 0) << "not ready for the next file";
    EXPECT_EQ(device.Length(), 500);
    return;
  }
  ASSERT_EQ(result, 0) << device.ErrorText();
  const std::int32_t length = device.Length();
  EXPECT_GE(length, 0);
  device.Play();
  out.Advance(static_cast<std::size_t>(out.Rate()) * (static_cast<std::size_t>(length) / 1000 + 2));
  EXPECT_EQ(device.CurrentMode(), TMPModes::mpStopped);
  EXPECT_EQ(device.Position(), length);
}

std::string ValidMp3(const std::string& dir, const std::string& name, Kind kind = Kind::Mp3Cbr) {
  return fixtures::WriteSound(dir, name, {kind, 44100, 2, 44100});
}

std::uintmax_t SizeOf(const std::string& path) {
  return std::filesystem::file_size(path);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MediaBadInput,
    testing::Values(
        BadCase{"MissingFile", [](const std::string& d) { return d + "/missing.mp3"; },
                TMediaError::kFileNotFound, "does not exist"},
        BadCase{"Folder",
                [](const std::string& d) {
                  std::filesystem::create_directory(d + "/folder.mp3");
                  return d + "/folder.mp3";
                },
                TMediaError::kIsFolder, "folder"},
        BadCase{"ZeroBytes",
                [](const std::string& d) { return fixtures::WriteBytes(d, "zero.mp3", ""); },
                TMediaError::kEmptyFile, "empty"},
        BadCase{
            "RandomBytesNamedMp3",
            [](const std::string& d) { return fixtures::WriteRandomBytes(d, "random.mp3", 20000); },
            TMediaError::kNotSound, "not a sound file"},
        BadCase{"TextNamedWav",
                [](const std::string& d) {
                  return fixtures::WriteBytes(d, "text.wav", "Just some words, no sound here.\n");
                },
                TMediaError::kNotSound, "not a sound file"},
        BadCase{"UnknownExtension",
                [](const std::string& d) {
                  return fixtures::WriteSound(d, "sound.xyz", {Kind::Wav, 8000, 1, 800});
                },
                TMediaError::kNoDeviceForType, "No media device plays this type of file"},
        BadCase{"NoExtension",
                [](const std::string& d) {
                  return fixtures::WriteSound(d, "sound", {Kind::Wav, 8000, 1, 800});
                },
                TMediaError::kNoDeviceForType, "No media device plays this type of file"},
        BadCase{"EmptyWavHeader",
                [](const std::string& d) { return fixtures::WriteEmptyWav(d, "empty.wav"); },
                TMediaError::kNoSound, "holds no sound"},
        // A data chunk of one byte, less than one sample frame, with that byte present.
        BadCase{"WavOfOneByte",
                [](const std::string& d) {
                  std::string b = fixtures::ReadBytes(fixtures::WriteEmptyWav(d, "one.wav"));
                  b[b.size() - 4] = '\1';
                  return fixtures::WriteBytes(d, "onebyte.wav", b + '\x7F');
                },
                TMediaError::kNoSound, "holds no sound"},
        // Less than a millisecond of sound is still sound: it opens, with length 0.
        BadCase{"WavOfFourFrames",
                [](const std::string& d) {
                  return fixtures::WriteSound(d, "tiny.wav", {Kind::Wav, 8000, 1, 4});
                },
                TMediaError::kOk, nullptr},
        BadCase{"WavContentNamedMp3",
                [](const std::string& d) {
                  return fixtures::WriteSound(d, "really-a-wav.mp3", {Kind::Wav, 22050, 2, 11025});
                },
                TMediaError::kOk, nullptr},
        BadCase{"Mp3ContentNamedWma",
                [](const std::string& d) { return ValidMp3(d, "really-an-mp3.wma"); },
                TMediaError::kOk, nullptr},
        BadCase{"TruncatedMp3",
                [](const std::string& d) {
                  const std::string full = ValidMp3(d, "full.mp3");
                  return fixtures::WriteTruncated(d, "cut.mp3", full, SizeOf(full) / 2 + 77);
                },
                TMediaError::kOk, nullptr},
        BadCase{"TruncatedHeaderlessVbrMp3",
                [](const std::string& d) {
                  const std::string full = ValidMp3(d, "fullvbr.mp3", Kind::Mp3VbrNoHeader);
                  return fixtures::WriteTruncated(d, "cutvbr.mp3", full, SizeOf(full) / 3 + 5);
                },
                TMediaError::kOk, nullptr},
        BadCase{"TruncatedWma",
                [](const std::string& d) {
                  const std::string full =
                      fixtures::WriteSound(d, "full.wma", {Kind::Wma, 44100, 2, 44100});
                  return fixtures::WriteTruncated(d, "cut.wma", full, SizeOf(full) / 2 + 33);
                },
                TMediaError::kOk, nullptr},
        BadCase{"TruncatedWav",
                [](const std::string& d) {
                  const std::string full =
                      fixtures::WriteSound(d, "full.wav", {Kind::Wav, 8000, 2, 8000});
                  return fixtures::WriteTruncated(d, "cut.wav", full, SizeOf(full) / 2 + 1);
                },
                TMediaError::kOk, nullptr},
        // Not regular files: refused before anything reads them (a FIFO would block the
        // open until a writer comes, a device never ends).
        BadCase{"Fifo",
                [](const std::string& d) {
                  const std::string path = d + "/pipe.mp3";
                  ::mkfifo(path.c_str(), 0600);
                  return path;
                },
                TMediaError::kNotRegular, "not a regular file"},
        BadCase{"CharacterDevice",
                [](const std::string& d) {
                  const std::string path = d + "/urandom.wav";
                  std::filesystem::create_symlink("/dev/urandom", path);
                  return path;
                },
                TMediaError::kNotRegular, "not a regular file"},
        // A WAV whose data chunk ends long before the (sparse, 5 GB) file does: FFmpeg walks
        // the rest looking for more chunks. A header needs no such reading: after 64 MB it is
        // taken for damaged, however fast the reads come.
        BadCase{"SparseHugeWav",
                [](const std::string& d) {
                  const std::string path =
                      fixtures::WriteSound(d, "sparse.wav", {Kind::Wav, 8000, 1, 8000});
                  std::filesystem::resize_file(path, std::uintmax_t{5} << 30);
                  return path;
                },
                TMediaError::kDamaged, "header is damaged"},
        BadCase{"TagsOnlyMp3",
                [](const std::string& d) {
                  std::string tag = std::string("ID3\3\0\0\0\0\0\x20") + "TIT2" +
                                    std::string("\0\0\0\x06\0\0\0Title") +
                                    std::string(0x20 - 16, '\0');
                  return fixtures::WriteBytes(d, "tags.mp3", tag);
                },
                TMediaError::kTagsOnly, "tags but no sound"},
        // Tags at both ends with the padding tag writers leave between them.
        BadCase{"TagsAndPaddingMp3",
                [](const std::string& d) {
                  std::string tag = std::string("ID3\3\0\0\0\0\0\x20") + "TIT2" +
                                    std::string("\0\0\0\x06\0\0\0Title") +
                                    std::string(0x20 - 16, '\0');
                  std::string v1 = "TAG" + std::string(125, ' ');
                  return fixtures::WriteBytes(d, "padded.mp3", tag + std::string(4096, '\0') + v1);
                },
                TMediaError::kTagsOnly, "tags but no sound"},
        BadCase{"WavWithHugeFmtChunk",
                [](const std::string& d) {
                  std::string b = fixtures::ReadBytes(
                      fixtures::WriteSound(d, "fmt.wav", {Kind::Wav, 8000, 1, 800}));
                  b[16] = b[17] = b[18] = '\xF0';
                  b[19] = '\x7F';
                  return fixtures::WriteBytes(d, "hugefmt.wav", b);
                },
                TMediaError::kDamaged, "header is damaged"},
        BadCase{"WavOfUnknownCodec",
                [](const std::string& d) {
                  std::string b = fixtures::ReadBytes(
                      fixtures::WriteSound(d, "codec.wav", {Kind::Wav, 8000, 1, 800}));
                  b[20] = '\x34';
                  b[21] = '\x12';
                  return fixtures::WriteBytes(d, "unknown.wav", b);
                },
                TMediaError::kNoCodec, "cannot decode (unknown format 0x1234)"},
        // PCM whose bits per sample say 51: the format is known, its header is damaged.
        BadCase{"WavOfImpossibleSampleSize",
                [](const std::string& d) {
                  std::string b = fixtures::ReadBytes(
                      fixtures::WriteSound(d, "bits.wav", {Kind::Wav, 8000, 1, 800}));
                  b[34] = '\x33';
                  return fixtures::WriteBytes(d, "bits51.wav", b);
                },
                TMediaError::kDamaged, "header is damaged (its format fields are impossible)"},
        BadCase{"Mp3WithLargePicture",
                [](const std::string& d) {
                  return fixtures::WriteMp3WithPicture(d, "picture.mp3",
                                                       {Kind::Mp3Vbr, 44100, 2, 22050}, 3 << 20);
                },
                TMediaError::kOk, nullptr}),
    BadName);

// A WAV header's fields as damage leaves them. A rate no sound card plays, or no channels,
// is a damaged header, refused before anything is sized by it; whatever the header says,
// the open costs a few megabytes at most. The data chunk's size says how much is sound,
// whatever follows it, unless it is 0 or 0xFFFFFFFF (a file streamed, or cut off while
// written): then the sound goes on to the file's end, and never past it.
struct HeaderCase {
  const char* name;
  fixtures::WavFields fields;  // before 1600 frames of 16-bit mono, 3200 bytes
  int code;
  const char* failText;          // part of the expected text, or nullptr: it opens
  std::int64_t frames;           // what it plays when it opens
  std::uint64_t sparseSize = 0;  // when not 0, the file goes on to this size: holes, silence
};

constexpr std::int64_t kSoundFrames = 1600;
constexpr std::uint32_t kSoundBytes = 2 * kSoundFrames;

std::string HeaderName(const testing::TestParamInfo<HeaderCase>& param) {
  return param.param.name;
}

void PrintTo(const HeaderCase& c, std::ostream* os) {
  *os << c.name;
}

class MediaWavHeader : public testing::TestWithParam<HeaderCase> {
 protected:
  static void SetUpTestSuite() { dir_ = fixtures::MakeTempDir(); }
  static void TearDownTestSuite() { fixtures::RemoveTree(dir_); }
  static inline std::string dir_;
};

TEST_P(MediaWavHeader, RefusedOrPlaysItsDataChunkAtLittleCost) {
  const HeaderCase& c = GetParam();
  const std::vector<std::int16_t> samples = fixtures::Signal(8000, 1, kSoundFrames);
  const std::string path =
      fixtures::WriteWav(dir_, std::string(c.name) + ".wav", c.fields, samples);
  if (c.sparseSize != 0) std::filesystem::resize_file(path, c.sparseSize);
  TManualAudioOutput out;
  TMediaDevice device(out.Factory());
  const TPeakMemory peak;

  const int result = device.Open(path);
  EXPECT_EQ(result, c.code) << device.ErrorText();
  if (c.failText != nullptr) {
    EXPECT_EQ(device.ErrorText().rfind(TMediaError::Text(c.code), 0), 0U) << device.ErrorText();
    EXPECT_NE(device.ErrorText().find(c.failText), std::string::npos) << device.ErrorText();
    EXPECT_FALSE(device.IsOpen());
  } else if (result == 0) {
    const std::int64_t rate = c.fields.rate;
    EXPECT_EQ(device.Length(), c.frames * 1000 / rate);
    // Its first frames are the file's, and a short one ends after its last.
    const std::int64_t heard = std::min(c.frames, kSoundFrames);
    device.Play();
    out.Advance(static_cast<std::size_t>(heard) + (c.frames > heard ? 0 : 4 * out.Period()));
    ASSERT_EQ(static_cast<std::int64_t>(out.Heard().size()) / out.Channels(), heard);
    if (out.Channels() == 1) {
      EXPECT_TRUE(std::equal(out.Heard().begin(), out.Heard().end(), samples.begin()));
    }
    if (c.frames == heard) {
      EXPECT_EQ(device.CurrentMode(), TMPModes::mpStopped);
    }
  }
  EXPECT_LT(peak.RiseKb(), 48 * 1024) << "kB to open it";
}

INSTANTIATE_TEST_SUITE_P(
    Table, MediaWavHeader,
    testing::Values(
        HeaderCase{"RateZero",
                   {.rate = 0, .dataBytes = kSoundBytes},
                   TMediaError::kDamaged,
                   "header is damaged",
                   0},
        HeaderCase{"RateOne",
                   {.rate = 1, .dataBytes = kSoundBytes},
                   TMediaError::kDamaged,
                   "sample rate of 1 Hz",
                   0},
        HeaderCase{"Rate999",
                   {.rate = 999, .dataBytes = kSoundBytes},
                   TMediaError::kDamaged,
                   "sample rate of 999 Hz",
                   0},
        HeaderCase{"Rate1000",
                   {.rate = 1000, .dataBytes = kSoundBytes},
                   TMediaError::kOk,
                   nullptr,
                   kSoundFrames},
        HeaderCase{"Rate768000",
                   {.rate = 768000, .dataBytes = kSoundBytes},
                   TMediaError::kOk,
                   nullptr,
                   kSoundFrames},
        HeaderCase{"Rate768001",
                   {.rate = 768001, .dataBytes = kSoundBytes},
                   TMediaError::kDamaged,
                   "sample rate of 768001 Hz",
                   0},
        HeaderCase{"RateIntMax",
                   {.rate = 2147483647, .dataBytes = kSoundBytes},
                   TMediaError::kDamaged,
                   "sample rate of 2147483647 Hz",
                   0},
        HeaderCase{"RateAllOnes",
                   {.rate = 0xFFFFFFFF, .dataBytes = kSoundBytes},
                   TMediaError::kDamaged,
                   "header is damaged",
                   0},
        HeaderCase{"NoChannels",
                   {.channels = 0, .dataBytes = kSoundBytes},
                   TMediaError::kDamaged,
                   "no sample rate or channel count",
                   0},
        // Mixed down to stereo: six whole frames of 510 bytes, under a millisecond.
        HeaderCase{"Channels255",
                   {.channels = 255, .blockAlign = 510, .dataBytes = kSoundBytes},
                   TMediaError::kOk,
                   nullptr,
                   kSoundBytes / 510},
        HeaderCase{"Channels65535",
                   {.channels = 65535, .blockAlign = 65534, .dataBytes = kSoundBytes},
                   TMediaError::kDamaged,
                   "cannot be set up",
                   0},
        // The block size of plain samples follows from the rest: a wrong one changes nothing.
        HeaderCase{"BlockSizeZero",
                   {.blockAlign = 0, .dataBytes = kSoundBytes},
                   TMediaError::kOk,
                   nullptr,
                   kSoundFrames},
        HeaderCase{"BlockSizeOne",
                   {.blockAlign = 1, .dataBytes = kSoundBytes},
                   TMediaError::kOk,
                   nullptr,
                   kSoundFrames},
        HeaderCase{"BlockSizeHuge",
                   {.blockAlign = 65535, .dataBytes = kSoundBytes},
                   TMediaError::kOk,
                   nullptr,
                   kSoundFrames},
        // What a program streaming the file, or stopped while writing it, leaves: to the end.
        HeaderCase{"DataSizeZero", {.dataBytes = 0}, TMediaError::kOk, nullptr, kSoundFrames},
        HeaderCase{
            "DataSizeAllOnes", {.dataBytes = 0xFFFFFFFF}, TMediaError::kOk, nullptr, kSoundFrames},
        // Less than one sample: no sound, as an empty data chunk, whatever follows it.
        HeaderCase{"DataSizeOneByte", {.dataBytes = 1}, TMediaError::kNoSound, "holds no sound", 0},
        HeaderCase{"DataSizeOneFrameAndAByte", {.dataBytes = 3}, TMediaError::kOk, nullptr, 1},
        HeaderCase{"DataSizeHalfTheFile",
                   {.dataBytes = kSoundBytes / 2},
                   TMediaError::kOk,
                   nullptr,
                   kSoundFrames / 2},
        HeaderCase{
            "DataSizePastTheEnd", {.dataBytes = 100000}, TMediaError::kOk, nullptr, kSoundFrames},
        // Over 4 GB of file (sparse) after a data chunk of nearly 4 GB: the chunk plays.
        HeaderCase{"DataSizeNearTheLimitInALongerFile",
                   {.dataBytes = 0xFFFFFFFE},
                   TMediaError::kOk,
                   nullptr,
                   0x7FFFFFFF,
                   44 + std::uint64_t{0xFFFFFFFE} + kSoundBytes}),
    HeaderName);

// Memory running out in an open, wherever it does: in the reader's buffers, made while the
// open reads the file (on the caller's thread, or on the open's own), or in the output's.
// The open fails with the memory text, nothing escapes, and the device is ready for the
// next file.
struct ShortageCase {
  const char* name;
  bool ownThread;  // the open runs on a thread of its own, with a waiter
  bool output;     // the output runs out; otherwise every buffer of 4 kB or more does
};

void PrintTo(const ShortageCase& c, std::ostream* os) {
  *os << c.name;
}

class MediaOutOfMemory : public AfterAGoodFile<ShortageCase> {};

TEST_P(MediaOutOfMemory, FailsTheOpenWithTheMemoryText) {
  const ShortageCase& c = GetParam();
  const std::string path =
      fixtures::WriteSound(dir_, std::string(c.name) + ".wav", {Kind::Wav, 44100, 2, 44100});
  TManualAudioOutput out;
  bool outputShort = false;
  TMediaDevice device([&]() -> std::unique_ptr<TAudioOutput> {
    if (outputShort) throw std::bad_alloc();
    return out.Factory()();
  });
  ASSERT_EQ(device.Open(good_), 0);
  const TMediaDevice::Waiter waitUntilDone = [](const std::function<bool()>& done,
                                                const std::function<std::uint64_t()>&) {
    while (!done()) std::this_thread::yield();
    return true;
  };

  int result = 0;
  if (c.output) {
    outputShort = true;
    result = device.Open(path, c.ownThread ? waitUntilDone : TMediaDevice::Waiter());
    outputShort = false;
  } else {
    const TAllocationLimit limit(4096);
    result = device.Open(path, c.ownThread ? waitUntilDone : TMediaDevice::Waiter());
  }
  EXPECT_EQ(result, TMediaError::kNoMemory) << device.ErrorText();
  EXPECT_EQ(device.ErrorText(), TMediaError::Text(TMediaError::kNoMemory));
  EXPECT_FALSE(device.IsOpen());
  EXPECT_FALSE(out.IsOpen());
  EXPECT_EQ(device.Open(path), 0) << "not ready for the next file";
  EXPECT_EQ(device.Length(), 1000);
}

INSTANTIATE_TEST_SUITE_P(Table, MediaOutOfMemory,
                         testing::Values(ShortageCase{"ReaderBuffers", false, false},
                                         ShortageCase{"ReaderBuffersOnTheOpensThread", true, false},
                                         ShortageCase{"Output", false, true}),
                         [](const testing::TestParamInfo<ShortageCase>& p) {
                           return std::string(p.param.name);
                         });

// Every failure has a text of its own: a code added without one would show as unknown, and
// two failures sharing a text could not be told apart.
TEST(FailureTexts, EachFailureHasItsOwn) {
  const std::string unknown = TMediaError::Text(-1);
  std::set<std::string> seen;
  for (int code = TMediaError::kNoDeviceForType; code <= TMediaError::kNoMemory; ++code) {
    const std::string text = TMediaError::Text(code);
    EXPECT_NE(text, unknown) << code;
    EXPECT_TRUE(seen.insert(text).second) << code << ": " << text;
  }
  EXPECT_EQ(TMediaError::Text(TMediaError::kCannotRead, "Input/output error"),
            "The file cannot be read (Input/output error)");
}

// An open that runs on a thread of its own ends as its waiter says: done, it is the open
// as ever; waited for no longer (nothing read for the stall limit), it fails with the stall
// text; given up (the program closing), it fails silently, and the device is ready for the
// next file either way.
TEST(MediaOpenWaiter, EndsAsTheWaiterSays) {
  const TTempDir temp;
  const std::string& dir = temp.Path();
  const std::string path = fixtures::WriteSound(dir, "w.wav", {Kind::Wav, 8000, 1, 4000});
  TManualAudioOutput out;
  TMediaDevice device(out.Factory());
  std::uint64_t seen = 0;
  const auto waitUntilDone = [&](const std::function<bool()>& done,
                                 const std::function<std::uint64_t()>& progress) {
    while (!done()) std::this_thread::yield();
    seen = progress();
    return true;
  };
  ASSERT_EQ(device.Open(path, waitUntilDone), 0) << device.ErrorText();
  EXPECT_EQ(device.Length(), 500);
  EXPECT_GT(seen, 0U) << "the bytes read are counted for the waiter";

  const auto stalled = [](const std::function<bool()>&, const std::function<std::uint64_t()>&) {
    return true;  // stopped waiting, the open not done
  };
  const auto closing = [](const std::function<bool()>&, const std::function<std::uint64_t()>&) {
    return false;
  };
  EXPECT_EQ(device.Open(path, stalled), TMediaError::kTooSlow);
  EXPECT_EQ(device.ErrorText(), TMediaError::Text(TMediaError::kTooSlow));
  EXPECT_FALSE(device.IsOpen());
  EXPECT_EQ(device.Open(path, closing), TMediaError::kAborted);
  EXPECT_EQ(device.Open(path), 0) << "ready for the next file";
}

// On Linux a deleted file lives on while it is open: the device must keep reading the file
// it opened (not reopen the path), so the sound plays on whole, and again after a rewind.
TEST(MediaBadInputWhilePlaying, DeletedFilePlaysOnWhole) {
  const TTempDir temp;
  const std::string& dir = temp.Path();
  const std::string path =
      fixtures::WriteSound(dir, "going.mp3", {Kind::Mp3Cbr, 44100, 2, 44100 * 3});
  const fixtures::Decoded reference = fixtures::DecodeAll(path);
  TManualAudioOutput out;
  TMediaDevice device(out.Factory());
  ASSERT_EQ(device.Open(path), 0);
  device.Play();
  out.Advance(44100 / 2);
  std::filesystem::remove(path);
  out.Advance(44100 * 4);
  EXPECT_EQ(device.CurrentMode(), TMPModes::mpStopped);
  EXPECT_TRUE(out.Heard() == reference.samples) << "heard " << out.Heard().size();
  EXPECT_EQ(device.SeekToStart(), 0);
  out.Clear();
  device.Play();
  out.Advance(44100 * 4);
  EXPECT_TRUE(out.Heard() == reference.samples) << "after rewind " << out.Heard().size();
  EXPECT_EQ(device.Position(), device.Length());
}

// Cut short while it plays: the sound ends where the file now ends, as at its end. The
// position moves with what is heard all the way (it never jumps), stops where the sound
// stopped, and reads as the length then.
struct CutCase {
  Kind kind;
  double keep;  // the part of the file left
};

class MediaCutWhilePlaying : public testing::TestWithParam<CutCase> {};

TEST_P(MediaCutWhilePlaying, EndsWhereTheFileNowEnds) {
  const CutCase& c = GetParam();
  const TTempDir temp;
  const std::string& dir = temp.Path();
  const std::string path = fixtures::WriteSound(
      dir, std::string("going.") + fixtures::Extension(c.kind), {c.kind, 44100, 2, 44100 * 20});
  const auto cutSize = static_cast<std::uintmax_t>(static_cast<double>(SizeOf(path)) * c.keep);
  const std::string copy = fixtures::WriteTruncated(
      dir, std::string("copy.") + fixtures::Extension(c.kind), path, cutSize);
  const auto left =
      c.keep > 0 ? static_cast<std::int64_t>(fixtures::DecodeAll(copy).samples.size() / 2) : 0;
  const std::vector<std::int16_t> reference = fixtures::DecodeAll(path).samples;
  TManualAudioOutput out;
  TMediaDevice device(out.Factory());
  ASSERT_EQ(device.Open(path), 0);
  device.Play();
  out.Advance(44100 / 2);
  const auto before = static_cast<std::int64_t>(out.Heard().size()) / 2;
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(cutSize)), 0);
  for (int i = 0; i < 300 && device.CurrentMode() == TMPModes::mpPlaying; ++i) {
    out.Advance(4410);
    const auto heard = static_cast<std::int64_t>(out.Heard().size()) / 2;
    ASSERT_EQ(device.Position(), heard * 1000 / 44100);
  }
  EXPECT_EQ(device.CurrentMode(), TMPModes::mpStopped);
  const auto heard = static_cast<std::int64_t>(out.Heard().size()) / 2;
  EXPECT_EQ(device.Position(), heard * 1000 / 44100);
  EXPECT_EQ(device.Length(), device.Position());
  if (c.keep > 0) {
    // Where the cut file's own sound ends, give or take the packet being read at the cut
    // (2048 frames of WMA).
    EXPECT_NEAR(static_cast<double>(heard), static_cast<double>(left), 2048.0);
  } else {
    // Soon after the cut: what the reader had read ahead before it still plays.
    EXPECT_LT(heard, before + 44100 * 5);
  }
  // What plays up to the cut is the file's own sound.
  const auto same = static_cast<std::size_t>(std::max<std::int64_t>(heard - 2048, 0)) * 2;
  ASSERT_GE(reference.size(), same);
  EXPECT_TRUE(std::equal(reference.begin(), reference.begin() + static_cast<std::ptrdiff_t>(same),
                         out.Heard().begin()));
}

INSTANTIATE_TEST_SUITE_P(Table, MediaCutWhilePlaying,
                         testing::Values(CutCase{Kind::Mp3Cbr, 0.5}, CutCase{Kind::Mp3Cbr, 0.0},
                                         CutCase{Kind::Wav, 0.5}, CutCase{Kind::Wav, 0.0},
                                         CutCase{Kind::Wma, 0.5}, CutCase{Kind::Wma, 0.0}),
                         [](const testing::TestParamInfo<CutCase>& p) {
                           return std::string(fixtures::Name(p.param.kind)) +
                                  (p.param.keep > 0 ? "Part" : "Whole");
                         });

}  // namespace
