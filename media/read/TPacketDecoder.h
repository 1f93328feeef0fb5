#pragma once

#include <cstdint>
#include <vector>

#include "FFmpegPtr.h"
#include "TSampleConverter.h"

// FFmpeg's decoder for the sound's stream, and what it decodes turned into signed 16-bit
// interleaved samples. Open() makes a fresh decoder each time: a flush leaves some decoders
// (WMA's overlap buffer) holding the end of what they decoded last.
class TPacketDecoder {
 public:
  // Decodes with `codec` the stream `stream`, which must outlive it. Not open yet.
  TPacketDecoder(const AVCodec* codec, const AVStream* stream);

  // A fresh decoder; FFmpeg's result.
  int Open();
  // The decoder open now: its rate, channels and format.
  const AVCodecContext& Context() const { return *context_; }
  void Flush();

  // The frames that are this sound: those at `rate` with the stream's `channels`, or with
  // `modeChanges` any number of channels up to `outChannels`. A stray header in damaged data
  // can name another rate or layout; raw MPEG audio, walked frame by frame, changes its
  // channel mode as part of the sound. Decode gives `outChannels` channels.
  void Keep(int rate, int channels, int outChannels, bool modeChanges);

  // Decodes `packet` (nullptr: drains) and appends the frames it keeps to `to`. A packet
  // the decoder refuses, or whose frame fails, gives nothing.
  void Decode(const AVPacket* packet, std::vector<std::int16_t>* to);
  // Decodes `packet` (nullptr: drains) and counts the frames at the kept rate with the
  // stream's own channels, without converting them.
  std::int64_t Count(const AVPacket* packet);
  // Whether `packet` decodes to a frame at all.
  bool Decodes(const AVPacket* packet);

 private:
  const AVCodec* codec_;
  const AVStream* stream_;
  TCodecPtr context_;
  TFramePtr frame_;
  TSampleConverter converter_;
  int rate_ = 0;
  int channels_ = 0;
  int outChannels_ = 0;
  bool modeChanges_ = false;
};
