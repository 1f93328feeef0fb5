#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TMediaBackend.h"
#include "TMediaError.h"

class TMpegAudioScanner;

struct AVFormatContext;
struct AVCodec;
struct AVCodecContext;
struct AVIOContext;
struct AVPacket;
struct AVFrame;
struct SwrContext;

// Reads one sound file through FFmpeg as signed 16-bit interleaved frames at the file's own
// rate (mono stays mono; more than two channels are mixed down to stereo).
//
// The open measures the file once and keeps a timeline: every packet of the sound in file
// order with the number of its first frame. That timeline is the file's sound, and one rule
// holds everywhere: each packet plays as exactly the frames it was measured at. A packet that
// cannot be decoded then plays as silence of that length; what is not sound at all (junk
// between MPEG frames, a packet of another stream) has no place in the timeline and counts
// nowhere. So FrameCount() is what playing to the end gives, the frame number never jumps,
// and Seek(n) lands on frame n of that same play by construction: it finds the packet by
// its file position, decodes from a little before, and places what it decodes by the
// timeline rather than by timestamps.
//
// Not thread-safe: the device serialises all calls.
class TAudioDecoder {
 public:
  // An open that reads nothing for this long has stalled (a disk or share not answering)
  // and fails; one that goes on reading may take its time (an exact scan of a huge file).
  static constexpr std::chrono::seconds kStallLimit = TMediaBackend::kStallLimit;
  // A header that takes more than this much reading, or this many reads and seeks, is not
  // one (a reader walking gigabytes of nothing after the sound, in steps of a few bytes):
  // the open fails as damaged, however fast the reads come.
  static constexpr std::uint64_t kHeaderBytes = std::uint64_t{64} << 20;
  static constexpr std::uint64_t kHeaderCalls = 20000;

  // Counts the bytes it reads into `bytesRead` when given (from whatever thread it runs on),
  // so that a watcher can tell a slow open from a stalled one.
  explicit TAudioDecoder(std::atomic<std::uint64_t>* bytesRead = nullptr);
  // Stops counting: the counter may go before the decoder does.
  void StopCounting();
  ~TAudioDecoder();
  TAudioDecoder(const TAudioDecoder&) = delete;
  TAudioDecoder& operator=(const TAudioDecoder&) = delete;

  // Opens the file and measures its exact length; Failure() says why it could not.
  bool Open(const std::string& path);
  const TMediaError& Failure() const { return failure_; }

  int Rate() const { return rate_; }
  int Channels() const { return outChannels_; }
  std::int64_t FrameCount() const { return frameCount_; }
  // Whether part of the sound is at another sample rate and plays as silence.
  bool HasOtherRate() const { return !otherRate_.empty(); }

  // Positions the decoder so that the next Read starts with frame `frame`. Returns false when
  // the file cannot be positioned; Read then gives silence to the end.
  bool Seek(std::int64_t frame);

  // Writes up to `frames` frames to `dst`; returns how many. Fewer than asked only at
  // FrameCount(): damage plays as silence. A file cut short while open ends where its
  // sound now ends, and FrameCount() says so from then on.
  std::size_t Read(std::int16_t* dst, std::size_t frames);

 private:
  enum class Measure {
    Header,   // PCM: the header's data size, checked against the file's size
    Packets,  // raw MPEG audio: every frame header, walked over the raw bytes by us
    Decode,   // everything else: decoded once
  };
  struct Mark {
    std::int64_t pos;    // the packet's byte position
    std::int64_t first;  // number of its first frame in the timeline
  };
  struct FrontSkip {
    std::size_t mark;
    std::int64_t frames;  // decoded frames dropped before the packet's first (encoder delay)
  };

  bool Fail(int code, std::string detail = {});
  // Why FFmpeg's reader could not open the file, in our terms.
  bool FailOpen(int code, bool formatKnown);
  // Whether the file has tags and nothing between them but padding.
  bool HoldsOnlyTags(std::int64_t size);
  void Close();
  bool Expired();
  static int Interrupt(void* self);
  static int ReadIo(void* self, std::uint8_t* buffer, int size);
  static std::int64_t SeekIo(void* self, std::int64_t offset, int whence);

  int OpenCodec();  // a fresh decoder context; FFmpeg's result
  bool MeasureByHeader();
  bool MeasureByFrames(std::int64_t fileSize);
  bool MeasureByDecoding();
  // For raw MPEG audio: puts the bytes of frame `mark` in packet_; false when the file no
  // longer has them.
  bool ReadFrame(std::size_t mark);
  std::int64_t SkipOf(std::size_t mark) const;
  std::int64_t CountOf(std::size_t mark) const;
  bool AtOtherRate(std::size_t mark) const;
  std::size_t MarkAt(const AVPacket* packet) const;

  // Reads the next packet of the sound; false at the end of the file.
  bool NextPacket();
  // Decodes the packet in packet_ (nullptr: drains) and appends its frames to decoded_.
  void DecodePacket(const AVPacket* packet);
  bool ConvertFrame();
  bool SetUpConverter(const AVFrame* frame);
  // Moves `count` frames of decoded_ from `skip` on (silence where it runs short) to
  // pending_, as frames [first, first + count) of the timeline.
  void Place(std::int64_t first, std::int64_t skip, std::int64_t count);
  // Fills pending_ with the next stretch of sound; false at the end.
  bool Refill();
  bool RefillFrames();
  // After the last packet: where the sound ends, and silence up to there.
  bool Finish();
  // Whether the file was cut short since the open and now ends before byte `before`.
  bool Cut(std::int64_t before = INT64_MAX) const;
  bool RefillByTimestamps();
  bool SeekByTimestamps(std::int64_t frame);
  bool SeekToMark(std::size_t mark);
  // For layer 3: the frame decoding must start at for frame `first` to decode exactly.
  std::size_t ReservoirStart(std::size_t first) const;

  AVFormatContext* format_ = nullptr;
  const AVCodec* decoderDef_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVIOContext* io_ = nullptr;
  SwrContext* swr_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  std::atomic<std::uint64_t>* bytesRead_;
  int fd_ = -1;
  std::int64_t openSize_ = 0;
  int stream_ = -1;
  int rate_ = 0;
  int channels_ = 0;  // the stream's
  int outChannels_ = 0;
  int swrFormat_ = -1;
  int swrChannels_ = 0;
  int mpegLayer_ = 0;
  std::int64_t frameCount_ = 0;
  TMediaError failure_;
  Measure measure_ = Measure::Decode;

  bool deadlineSet_ = false;
  bool headerPhase_ = false;    // reading the header: kHeaderBytes holds
  bool headerTooLong_ = false;  // it ended the open
  std::uint64_t progressBytes_ = 0;
  std::uint64_t headerStartBytes_ = 0;
  std::uint64_t headerCalls_ = 0;
  std::chrono::steady_clock::time_point lastProgress_;
  std::atomic<std::uint64_t> ownBytes_{0};
  bool timedOut_ = false;

  std::vector<Mark> marks_;                    // the timeline (Packets and Decode)
  std::unique_ptr<TMpegAudioScanner> frames_;  // reads the frames' bytes (Packets)
  std::int64_t soundEnd_ = 0;                  // where the frames end (Packets)
  // Runs of marks [first, end) at another rate than the sound's (Packets).
  std::vector<std::pair<std::size_t, std::size_t>> otherRate_;
  std::vector<std::int64_t> markPts_;  // each mark's timestamp (Decode), for seeking
  std::vector<FrontSkip> frontSkips_;
  std::int64_t drainFirst_ = 0;  // the decoder's last frames, given after the last packet

  // Reading position.
  std::size_t cursor_ = 0;          // the mark the next packet should be
  bool landing_ = true;             // the next packet's place comes from its position
  bool fromStart_ = false;          // this seek decodes from the first packet
  bool byteSeek_ = false;           // the demuxer can start at any packet's bytes
  bool seekFromStart_ = false;      // no decoding begun later gives the same samples
  std::int64_t gap_ = 0;            // frames of silence to give before pending_
  bool ended_ = false;              // nothing more comes from the file
  std::int64_t nextIndex_ = 0;      // number of the next frame placed in pending_
  std::int64_t discardBefore_ = 0;  // frames before this one are decoder warm-up: dropped

  // For PCM (no timeline): timestamps place the first frame after a seek.
  std::int64_t zeroPts_ = 0;
  bool haveZeroPts_ = false;
  bool needSync_ = false;

  std::vector<std::int16_t> decoded_;  // one packet's frames, converted
  std::vector<std::int16_t> pending_;  // placed frames not yet read
  std::size_t pendingFrom_ = 0;        // first unread frame in pending_
};
