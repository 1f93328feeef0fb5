#include "TWavReader.h"

extern "C" {
#include <libavutil/intreadwrite.h>
}

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

TWavReader::TWavReader(std::unique_ptr<TSoundFile> file, TDemuxer demux, TPacketDecoder decoder)
    : TQueuedReader(std::move(file), std::move(demux), std::move(decoder)) {
  decoder_.Keep(rate_, decoder_.Context().ch_layout.nb_channels, outChannels_, false);
}

bool TWavReader::Measure() {
  const AVStream* stream = demux_.Stream();
  const std::int64_t declared = av_rescale_q(stream->duration, stream->time_base, {1, rate_});
  // The first packet says where the samples start, and its timestamp is frame 0.
  AVPacket* packet = demux_.Packet();
  std::int64_t start = -1;
  while (start < 0 && av_read_frame(demux_.Format(), packet) >= 0) {
    if (packet->stream_index == demux_.StreamIndex()) {
      start = packet->pos;
      zeroPts_ = packet->pts;
      haveZeroPts_ = zeroPts_ != AV_NOPTS_VALUE;
    }
    av_packet_unref(packet);
  }
  if (start < 0) {
    frameCount_ = 0;
    return true;  // a header that announces samples the file does not have: length 0
  }
  // A data size larger than the file (cut short, or a size field left at its maximum)
  // counts only the frames that are there.
  const int blockAlign = stream->codecpar->block_align;
  const std::int64_t size = avio_size(demux_.Format()->pb);
  const std::int64_t present = size > start ? (size - start) / blockAlign : 0;
  frameCount_ = std::max<std::int64_t>(std::min({declared, present, ChunkFrames(start)}), 0);
  return true;
}

std::int64_t TWavReader::ChunkFrames(std::int64_t start) {
  // FFmpeg stops its packets at the chunk's end, but when the size holds less than a frame
  // it gives a length estimated from the file's size instead: the chunk's own size field
  // says how much is sound, and what follows it is not.
  std::uint8_t riff[4];
  std::uint8_t chunk[8];
  if (start < 8 || file_->ReadAt(riff, sizeof riff, 0) != sizeof riff ||
      file_->ReadAt(chunk, sizeof chunk, start - 8) != sizeof chunk ||
      std::memcmp(chunk, "data", 4) != 0) {
    return INT64_MAX;
  }
  const std::uint32_t bytes =
      std::memcmp(riff, "RIFX", 4) == 0 ? AV_RB32(chunk + 4) : AV_RL32(chunk + 4);
  // What a writer leaves there while it streams the file or when it was cut off: the
  // samples go on to the file's end.
  if (bytes == 0 || bytes == 0xFFFFFFFFU) return INT64_MAX;
  return bytes / demux_.Stream()->codecpar->block_align;
}

bool TWavReader::Seek(std::int64_t frame) {
  if (!Restart(frame)) return true;
  needSync_ = true;
  const AVStream* stream = demux_.Stream();
  const std::int64_t ts =
      (haveZeroPts_ ? zeroPts_ : 0) + av_rescale_q(frame, AVRational{1, rate_}, stream->time_base);
  const int ret = demux_.SeekToTime(ts);
  decoder_.Flush();
  return ret >= 0 || CannotPosition();
}

bool TWavReader::Refill() {
  queue_.StartRefill();
  AVPacket* packet = demux_.Packet();
  while (!ended_) {
    if (!demux_.Next()) {
      ended_ = true;
      break;
    }
    queue_.Decoded()->clear();
    decoder_.Decode(packet, queue_.Decoded());
    std::int64_t first = queue_.NextIndex();
    if (needSync_) {
      const std::int64_t pts = packet->pts;
      if (pts != AV_NOPTS_VALUE) {
        first = av_rescale_q_rnd(pts - (haveZeroPts_ ? zeroPts_ : 0), demux_.Stream()->time_base,
                                 AVRational{1, rate_}, static_cast<AVRounding>(AV_ROUND_NEAR_INF));
      }
      needSync_ = false;
      queue_.SetNextIndex(first);
    }
    av_packet_unref(packet);
    queue_.Place(first, 0, std::min(queue_.DecodedFrames(), frameCount_ - first));
    if (queue_.HasPlaced()) return true;
    if (queue_.NextIndex() >= frameCount_) ended_ = true;
  }
  return queue_.Finish(*file_, &frameCount_);
}
