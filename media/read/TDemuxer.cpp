/*
 * Hands out one stream's packets through a single reused packet, and repositions the container by
 * byte or by timestamp.
 */
#include "TDemuxer.h"

#include <climits>
#include <cstring>
#include <utility>

TDemuxer::TDemuxer(TFormatPtr format, int stream)
    : format_(std::move(format)), stream_(stream), packet_(av_packet_alloc()) {}

bool TDemuxer::Is(const char* name) const {
  return std::strcmp(format_->iformat->name, name) == 0;
}

bool TDemuxer::Next() {
  while (av_read_frame(format_.get(), packet_.get()) >= 0) {
    if (packet_->stream_index == stream_) return true;
    // Releases the other stream's data before the next read overwrites the packet.
    av_packet_unref(packet_.get());
  }
  return false;
}

int TDemuxer::SeekToByte(std::int64_t pos) {
  return av_seek_frame(format_.get(), stream_, pos, AVSEEK_FLAG_BYTE);
}

int TDemuxer::SeekToTime(std::int64_t ts) {
  // Capping the range at `ts` asks for a landing at or before it, as the backward fallback does.
  const int ret = avformat_seek_file(format_.get(), stream_, INT64_MIN, ts, ts, 0);
  return ret >= 0 ? ret : av_seek_frame(format_.get(), stream_, ts, AVSEEK_FLAG_BACKWARD);
}
