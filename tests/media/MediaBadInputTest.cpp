// Bad input never crashes or hangs: each file either fails to open with a clear text (and
// the device is left closed and ready for the next file) or opens and plays what decodes.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "Fixtures.h"
#include "TManualAudioOutput.h"
#include "TMediaDevice.h"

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

class MediaBadInput : public testing::TestWithParam<BadCase> {
 protected:
  static void SetUpTestSuite() {
    dir_ = fixtures::MakeTempDir();
    good_ = fixtures::WriteSound(dir_, "good.wav", {Kind::Wav, 8000, 1, 4000});
  }
  static void TearDownTestSuite() { fixtures::RemoveTree(dir_); }

  static inline std::string dir_;
  static inline std::string good_;
};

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
  const std::string dir = fixtures::MakeTempDir();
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
  fixtures::RemoveTree(dir);
}

// On Linux a deleted file lives on while it is open: the device must keep reading the file
// it opened (not reopen the path), so the sound plays on whole, and again after a rewind.
TEST(MediaBadInputWhilePlaying, DeletedFilePlaysOnWhole) {
  const std::string dir = fixtures::MakeTempDir();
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
  fixtures::RemoveTree(dir);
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
  const std::string dir = fixtures::MakeTempDir();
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
  fixtures::RemoveTree(dir);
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
