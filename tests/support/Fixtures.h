#pragma once

// Test fixtures for sound files, written at run time through FFmpeg's own encoders so that
// nothing large is committed. Used by the media, UI and end-to-end tests.
//
// Every sound carries the same deterministic, never-silent signal (a rising tone per
// channel plus seeded noise), so any block of a few hundred frames occurs once in it and
// a test can find it again in an output stream (FindBlock). Lossy formats change the
// samples: compare what a player outputs with DecodeAll() of the same file, not with
// Signal().
//
// Every function throws std::runtime_error when it cannot write the file.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fixtures {

enum class Kind {
  Wav,             // 16-bit PCM; exact
  Mp3Cbr,          // 128 kbit/s with a LAME/Info header: encoder delay and padding trimmed
  Mp3CbrNoHeader,  // 128 kbit/s, no header: decodes with the encoder's delay and padding
  Mp3Vbr,          // VBR with a Xing/LAME header
  Mp3VbrNoHeader,  // VBR without any header: FFmpeg can only estimate its length
  Wma,             // Windows Media Audio 2 in ASF
  WmaV1,           // Windows Media Audio 1 in ASF
  Mp3InAsf,        // an MP3 stream wrapped in ASF, named .wma
  Mp2,             // MPEG layer 2, raw
  WavImaAdpcm,     // IMA ADPCM in WAV; its `fact` chunk names the source length
  WavMsAdpcm,      // Microsoft ADPCM in WAV; its `fact` chunk names the source length
};

const char* Extension(Kind kind);  // "wav", "mp3", "mp2" or "wma"
const char* Name(Kind kind);       // for test names: "Mp3VbrNoHeader"
// Whether a seek lands on the very samples a play from the start gives there. Not in WMA:
// its decoder fills quiet bands with noise from a generator that runs from where decoding
// began, so a landing is in place and level (PlaceOrLevelMismatch) with other noise there.
bool SeeksExactly(Kind kind);

struct Sound {
  Kind kind = Kind::Wav;
  int rate = 44100;
  int channels = 2;
  std::int64_t frames = 44100;  // source frames; see FramesFor()
  int bitRate = 0;              // lossy kinds: bits per second, 0 for the kind's default
  // Tags by FFmpeg's names ("title", "artist", "album"), as the muxer writes them: ID3v2 in
  // front of an MP3 (ID3v1 at its end with `id3v1`), the content description of a WMA, the
  // LIST INFO chunk of a WAV.
  std::vector<std::pair<std::string, std::string>> tags = {};
  bool id3v1 = false;
};

// Frames in `ms` milliseconds at `rate`, rounded down.
std::int64_t FramesFor(int rate, std::int64_t ms);

// The signal every sound is made of: frames * channels interleaved samples.
std::vector<std::int16_t> Signal(int rate, int channels, std::int64_t frames);

// A fresh empty directory under $TMPDIR (or /tmp), and its removal with all it holds.
std::string MakeTempDir();
void RemoveTree(const std::string& dir);

// Writes `sound` to dir/name (the name should carry the kind's extension, but need not:
// a WAV named .mp3 is a valid fixture). Returns the path.
std::string WriteSound(const std::string& dir, const std::string& name, const Sound& sound);
// The same, unless `keep` and a file of that name is there already (a benchmark's long
// fixtures take a while to write): then that file is used as it is.
std::string KeptSound(const std::string& dir, bool keep, const std::string& name,
                      const Sound& sound);

// Bad and odd inputs.
std::string ReadBytes(const std::string& path);
std::string WriteBytes(const std::string& dir, const std::string& name, const std::string& bytes);
std::string WriteRandomBytes(const std::string& dir, const std::string& name, std::size_t size,
                             std::uint32_t seed = 1);
// A valid WAV header whose data chunk is empty: length 0.
std::string WriteEmptyWav(const std::string& dir, const std::string& name, int rate = 44100,
                          int channels = 2);
// The fields of a PCM WAV's header as written, any of them damaged.
struct WavFields {
  std::uint32_t rate = 8000;
  std::uint16_t channels = 1;
  std::uint16_t blockAlign = 2;  // bytes per frame
  std::uint16_t bits = 16;
  std::uint32_t dataBytes = 0;  // the data chunk's size field
};
// A 44-byte PCM WAV header of `fields` (RIFF, a 16-byte fmt chunk, the data chunk's
// header) and then `samples` as 16-bit little-endian, whatever the header says of them.
std::string WriteWav(const std::string& dir, const std::string& name, const WavFields& fields,
                     const std::vector<std::int16_t>& samples = {});
// An MP3 (kind Mp3Cbr/Mp3Vbr/...) preceded by an ID3v2 tag holding a picture of
// `pictureBytes` random bytes.
std::string WriteMp3WithPicture(const std::string& dir, const std::string& name, const Sound& sound,
                                std::size_t pictureBytes);
// MP3 streams (Mp3CbrNoHeader) of these sounds joined byte for byte into one file, as a
// stream that changes its channel mode or rate mid-way; `parts` gives each part's rate,
// channels and frames (its kind is ignored).
std::string WriteJoinedMp3(const std::string& dir, const std::string& name,
                           const std::vector<Sound>& parts);
// A copy of `source` cut to its first `keepBytes` bytes.
std::string WriteTruncated(const std::string& dir, const std::string& name,
                           const std::string& source, std::size_t keepBytes);

// Damage done to an encoded file, the ways files are found damaged in the wild. Each
// touches the middle of the file (past its first half) unless it says otherwise.
enum class Damage {
  ByteFlips,          // a few bytes inverted
  ZeroedRange,        // two kilobytes set to zero
  DuplicatedRange,    // three kilobytes written twice
  InsertedJunk,       // a kilobyte and a half of random bytes inserted
  BrokenFrameHeader,  // one frame's (MPEG), packet's (ASF) or block's (WAV) header spoilt
  TrailingJunk,       // four kilobytes of random bytes after the end
  HugeChunkSize,      // the WAV data chunk, ASF header object or ID3v2 tag claims ~2 GB
};
const char* Name(Damage damage);
// A copy of `source` with `damage` done to it.
std::string WriteDamaged(const std::string& dir, const std::string& name, const std::string& source,
                         Damage damage);

// A plain front-to-back decode through FFmpeg, as signed 16-bit interleaved samples at the
// file's rate, with more than two channels mixed down to two. The reference for what a
// player should output. Like other players it goes on past frames that do not decode,
// dropping them: on a damaged file it is an independent count of the sound there is.
// Stream keeps the frames of the stream's own channel count (a stray header in damaged
// data may name another); EveryFrame keeps them all, in stereo, a mono frame's sample on
// both channels (a stream whose channel mode changes).
struct Decoded {
  int rate = 0;
  int channels = 0;
  std::vector<std::int16_t> samples;
  std::int64_t Frames() const {
    return channels == 0 ? 0 : static_cast<std::int64_t>(samples.size()) / channels;
  }
};
enum class Layouts { Stream, EveryFrame };
Decoded DecodeAll(const std::string& path, Layouts layouts = Layouts::Stream);

// Index (in samples) of the first place where `needle` occurs in `haystack`, or -1.
std::int64_t FindBlock(const std::vector<std::int16_t>& haystack,
                       const std::vector<std::int16_t>& needle);

// A stretch [from, to) of a decoded file as an output hears it: as it is, fading in over
// its first frames (a play that does not start at the file's start), or fading out over
// all of it (the sound after a pause, a stop or a jump while playing).
enum class Fade { None, In, Out };
struct Piece {
  std::int64_t from;
  std::int64_t to;
  Fade fade = Fade::None;
};
// Where `heard` differs from `reference` played as `pieces` (empty when it does not). A
// fade of `fadeFrames` may only take a sample toward zero, never past it; outside the fade
// windows every sample must be equal, and nothing may be missing or left over.
std::string Mismatch(const std::vector<std::int16_t>& heard, const Decoded& reference,
                     const std::vector<Piece>& pieces, std::int64_t fadeFrames);

// Where `heard` is not `reference` played as `pieces` in place and level (empty when it is),
// for a sound that may hold other noise than the file where a seek landed (WMA). Nothing may
// be missing or left over, as for Mismatch; past the fades, each stretch of a couple of
// thousand frames of it must match the file's same stretch best where it is (the peak of
// their cross-correlation at lag 0, among lags of a few dozen frames either way), and with
// the same RMS within a few percent. A tonal sound (the fixtures' rising tone) has a
// well-defined lag.
std::string PlaceOrLevelMismatch(const std::vector<std::int16_t>& heard, const Decoded& reference,
                                 const std::vector<Piece>& pieces, std::int64_t fadeFrames);

// Where `heard` differs from `reference` played with halts at frames not known in advance
// (empty when it does not), as a real output hears it. At each halt the sound fades out over
// the `fadeFrames` frames from where it stops, and the play after it fades in over those
// same frames; a halt during a fade-in fades out from there. So between two stretches of the
// exact sound lie only faded frames, none louder than the file there, a few fades' worth at
// most, and the next stretch goes on no more than those fades further into the file:
// nothing else lost, nothing repeated. Some faded frames may be missing, where they rounded
// to silence and went with silence the caller cut out. With `more`, `heard` may go on after
// the file's end.
std::string MismatchWithHalts(const std::vector<std::int16_t>& heard, const Decoded& reference,
                              std::int64_t fadeFrames, bool more = false);

}  // namespace fixtures
