#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVPacket;
struct AVFrame;
struct SwrContext;

// Reads one sound file through FFmpeg as signed 16-bit interleaved frames at the file's own
// rate (mono stays mono; more than two channels are mixed down to stereo).
//
// Frame numbers are exact: frame 0 is the first frame the decoder gives, FrameCount() is the
// number of frames a decode from the start gives, and Seek(n) makes the next Read start with
// frame n of that same decode. Not thread-safe: the device serialises all calls.
class TAudioDecoder {
 public:
  TAudioDecoder();
  ~TAudioDecoder();
  TAudioDecoder(const TAudioDecoder&) = delete;
  TAudioDecoder& operator=(const TAudioDecoder&) = delete;

  // Opens the file and measures its exact length. Returns an empty string on success, else
  // a text for the user (FFmpeg's own reason in brackets).
  std::string Open(const std::string& path);

  int Rate() const { return rate_; }
  int Channels() const { return outChannels_; }
  std::int64_t FrameCount() const { return frameCount_; }

  // Positions the decoder so that the next Read starts with frame `frame`. Returns false when
  // the file cannot be positioned; Read then gives nothing.
  bool Seek(std::int64_t frame);

  // Writes up to `frames` frames to `dst`; returns how many. Fewer than asked means the end
  // of the file, or a decode error, which ends the sound the same way.
  std::size_t Read(std::int16_t* dst, std::size_t frames);

 private:
  void Close();
  bool SetUpConverter(const AVFrame* frame);
  bool MeasureLength();
  // Decodes the next frame into frame_; false at the end or on an error.
  bool DecodeFrame();
  std::int64_t FrameIndexOf(const AVFrame* frame) const;
  bool Convert();

  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  SwrContext* swr_ = nullptr;
  AVPacket* packet_ = nullptr;
  AVFrame* frame_ = nullptr;
  int stream_ = -1;
  int rate_ = 0;
  int outChannels_ = 0;
  int swrFormat_ = -1;
  int swrChannels_ = 0;
  std::int64_t frameCount_ = 0;

  // Timestamp of frame 0, in the stream's time base; timestamps are trusted only to place
  // the first frame after a seek, and counted on from there.
  std::int64_t zeroPts_ = 0;
  std::int64_t firstPacketPts_ = 0;  // where a decode from the start begins
  bool haveZeroPts_ = false;
  bool draining_ = false;  // the demuxer is at its end; the decoder gives what it still holds
  bool ended_ = false;

  bool needSync_ = false;           // the next frame's number comes from its timestamp
  std::int64_t nextIndex_ = 0;      // number of the frame after the last one decoded
  std::int64_t discardBefore_ = 0;  // frames before this one are decoder warm-up: dropped

  // For codecs measured by their packets: each packet's byte position and the number of
  // its first frame (negative while inside the dropped encoder delay), in file order.
  struct Mark {
    std::int64_t pos;
    std::int64_t firstFrame;
  };
  std::vector<Mark> marks_;

  std::vector<std::int16_t> pending_;  // converted frames not yet read
  std::size_t pendingFrom_ = 0;        // first unread frame in pending_
};
