#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

class TSoundFile;

// Finds the frames of raw MPEG audio (layers 1 to 3; MPEG 1, 2 and 2.5) in a file by their
// headers alone, with large reads and no decoding: an hour of MP3 is walked in a few tens
// of milliseconds where reading it packet by packet through the demuxer takes a second.
//
// It splits the bytes the way FFmpeg's MPEG audio parser does (from one frame's end, the
// first bytes that read as a frame header start the next frame, whatever its kind), and
// keeps a frame when it is of the stream's own layer, rate and channel count: junk between
// frames, and stray headers of another kind inside damaged stretches, are no frames. A
// frame of another channel mode, layer or rate is kept too when it is chained, right after
// the frame before it and right before the next frame's header: the stream changing its
// mode. The caller sees each frame's header and decides what a change of rate means. A frame cut by
// the end of the sound is kept as far as it goes when no junk comes right before it.
//
// Not thread-safe; reads the file at positions of its own, so FFmpeg's position does not matter.
class TMpegAudioScanner {
 public:
  // The largest frame there is (layer 2 at 160 kbit/s and 8 kHz).
  static constexpr std::int64_t kMaxFrameBytes = 2881;

  // One frame header, as a decoder reads it.
  struct Header {
    int layer = 0;
    int rate = 0;
    int channels = 0;
    int bytes = 0;    // the whole frame, header included
    int samples = 0;  // per channel
  };
  // Reads the four bytes at `p` as a frame header; false when they are not one (free-format
  // bit rates included: no decoder here plays them).
  static bool ParseHeader(const std::uint8_t* p, Header* h);

  // What the tag frame at the start of an encoded stream (Xing or Info, with the extension
  // LAME and FFmpeg write) says about the sound after it.
  struct EncoderTag {
    bool found = false;       // a tag frame with delay and padding
    std::int64_t at = 0;      // the tag frame's position
    int bytes = 0;            // its size
    std::int64_t frames = 0;  // audio frames after it; 0 when not given or not believable
    int delay = 0;            // samples the encoder put in front of the sound
    int padding = 0;          // samples it put after the sound
  };

  // Reads `file` through a buffer of `bufferBytes` (a few frames at least).
  TMpegAudioScanner(TSoundFile& file, std::size_t bufferBytes);

  // The size of an ID3v2 tag whose header is the 10 bytes at `h`, header and footer
  // included, as readers recognise one; 0 when they are no such header.
  static std::int64_t Id3v2Size(const std::uint8_t* h);

  // Where the sound may start: past every ID3v2 tag in a row at the file's start, as
  // readers skip them, in a file whose sound ends by `end`.
  std::int64_t SoundStart(std::int64_t end);
  // Where the sound may end: the file's `size` less an ID3v1 tag and an APEv2 tag at its end.
  std::int64_t SoundEnd(std::int64_t size);

  // The tag frame where a reader looks for it: the first frame, at SoundStart(), in a
  // stream that ends at `end`.
  EncoderTag ReadEncoderTag(std::int64_t end);

  // Walks the frames from byte `from` to byte `end`, keeping those of `stream` (see above),
  // and calls `frame` with each one's position and header. Calls
  // `expired` before each read and stops, returning false, when it says so. Pieces() then
  // counts what the parser would have handed out: every frame, kept or not, and the junk
  // after the last.
  bool Scan(std::int64_t from, std::int64_t end, const Header& stream,
            const std::function<void(std::int64_t, const Header&)>& frame,
            const std::function<bool()>& expired);

  // Points `bytes` at the file's bytes from `at` and returns how many of the `n` asked for
  // (at most the buffer's size) the file has.
  std::int64_t Read(std::int64_t at, std::int64_t n, const std::uint8_t** bytes);

  std::int64_t Pieces() const { return pieces_; }

 private:
  // Makes `n` bytes from `at` readable at Bytes(at) (fewer where the file ends), reading
  // when the buffer does not hold them; returns how many it holds from `at` on.
  std::int64_t Fill(std::int64_t at, std::int64_t n);
  const std::uint8_t* Bytes(std::int64_t at) const { return buffer_.data() + (at - bufferAt_); }
  bool Matches(std::int64_t at, const Header& stream, Header* h) const;
  // Whether the sound ends at `at` or a frame header of one of the two rates starts there.
  bool Chained(std::int64_t at, std::int64_t end, int rate, int otherRate);

  TSoundFile& file_;
  std::vector<std::uint8_t> buffer_;
  std::int64_t bufferAt_ = 0;
  std::int64_t bufferBytes_ = 0;
  int reads_ = 0;
  std::int64_t pieces_ = 0;
};
