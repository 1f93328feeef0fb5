#pragma once

#include <cstdint>

#include "FFmpegPtr.h"

// FFmpeg's reader of the file's container, open at the sound's stream: the packets of that
// stream in file order, and seeks among them.
class TDemuxer {
 public:
  // Reads `format`, an open container, at its stream number `stream`.
  TDemuxer(TFormatPtr format, int stream);

  AVFormatContext* Format() const { return format_.get(); }
  AVStream* Stream() const { return format_->streams[stream_]; }
  int StreamIndex() const { return stream_; }
  // Whether the container is the one FFmpeg calls `name`.
  bool Is(const char* name) const;

  // The packet the reads fill.
  AVPacket* Packet() const { return packet_.get(); }
  // Reads the next packet of the sound into Packet(); false at the end of the file.
  bool Next();

  // Goes to the packet at byte `pos`, or to timestamp `ts` of the stream; FFmpeg's result.
  int SeekToByte(std::int64_t pos);
  int SeekToTime(std::int64_t ts);

 private:
  TFormatPtr format_;
  int stream_;
  TPacketPtr packet_;
};
