#include "TDecodingReader.h"

#include <algorithm>
#include <climits>
#include <utility>

TDecodingReader::TDecodingReader(std::unique_ptr<TSoundFile> file, TDemuxer demux,
                                 TPacketDecoder decoder)
    : TQueuedReader(std::move(file), std::move(demux), std::move(decoder)) {
  const AVCodecContext& codec = decoder_.Context();
  decoder_.Keep(rate_, codec.ch_layout.nb_channels, outChannels_, false);
  // A fresh WMA decoder gives nothing for its first two frames (as at the file's start), and
  // in files whose frames run across packets (the bit reservoir) it makes a wrong frame of a
  // first packet that ends only one: three packets before the preroll cover both, however
  // short the packets are. Its quiet bands are filled with noise from a generator that runs
  // from where decoding began, so after a seek they hold other noise than a play from the
  // start gives there: noise all the same, at the same level.
  if (codec.codec_id == AV_CODEC_ID_WMAV1 || codec.codec_id == AV_CODEC_ID_WMAV2) {
    landingPackets_ = 3;
  }
  byteSeek_ = demux_.Is("wav");
}

bool TDecodingReader::Measure() {
  AVPacket* packet = demux_.Packet();
  std::int64_t decoded = 0;
  while (!file_->Expired() && av_read_frame(demux_.Format(), packet) >= 0) {
    if (packet->stream_index == demux_.StreamIndex()) {
      timeline_.Add(packet->pos, decoded,
                    packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts);
      decoded += decoder_.Count(packet);
    }
    av_packet_unref(packet);
  }
  if (file_->TimedOut()) return false;
  timeline_.SetDrainFirst(decoded);
  decoded += decoder_.Count(nullptr);
  frameCount_ = decoded;
  // A WAV's `fact` chunk names the true sample count of block-coded sound (ADPCM); the last
  // block is padded past it. FFmpeg reads it as the stream's duration but decodes the
  // padding too.
  const AVStream* stream = demux_.Stream();
  if (demux_.Is("wav") && stream->duration > 0 && !timeline_.Empty()) {
    const std::int64_t fact = av_rescale_q(stream->duration, stream->time_base, {1, rate_});
    const std::int64_t lastBlock = decoded - timeline_.Back().first;
    if (fact < decoded && decoded - fact < lastBlock) frameCount_ = fact;
  }
  if (timeline_.Empty()) return true;
  return decoded > 0;
}

bool TDecodingReader::Seek(std::int64_t frame) {
  landing_ = true;
  if (!Restart(frame, !timeline_.Empty())) return true;
  const std::size_t m = timeline_.LandingMark(frame, rate_, landingPackets_);
  fromStart_ = m == 0;
  return SeekToMark(m);
}

bool TDecodingReader::SeekToMark(std::size_t m) {
  int ret = -1;
  if (byteSeek_) {
    // WAV keeps no state between packets: a jump to the packet's bytes is exact.
    ret = demux_.SeekToByte(timeline_[m].pos);
  } else if (timeline_.PtsOf(m) != AV_NOPTS_VALUE) {
    ret = demux_.SeekToTime(timeline_.PtsOf(m));
  }
  // A fresh decoder, as for the first play: a flush leaves some decoders (WMA's overlap
  // buffer) holding the end of what they decoded last, and the landing may be the start.
  if (decoder_.Open() < 0) ret = -1;
  cursor_ = m;
  return ret >= 0 || CannotPosition();
}

bool TDecodingReader::Refill() {
  queue_.StartRefill();
  AVPacket* packet = demux_.Packet();
  while (!ended_) {
    if (!demux_.Next()) {
      queue_.Decoded()->clear();
      decoder_.Decode(nullptr, queue_.Decoded());
      const std::int64_t drainFirst = timeline_.DrainFirst();
      if (!landing_ && (queue_.NextIndex() >= drainFirst || !file_->Cut())) {
        queue_.Place(drainFirst, 0, frameCount_ - drainFirst);
      }
      ended_ = true;
      break;
    }
    // Containers put several packets at one position (an ASF packet holds several
    // payloads): their timestamps tell them apart.
    const std::size_t m = timeline_.Find(
        packet->pos, packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts, cursor_);
    if (m == timeline_.Size() && landing_ && !fromStart_) {
      // Landed on a packet the timeline does not know: start again from the first one.
      av_packet_unref(packet);
      fromStart_ = true;
      SeekToMark(0);
      continue;
    }
    if (m == timeline_.Size()) {  // not in the timeline: not sound
      av_packet_unref(packet);
      continue;
    }
    if (landing_) {
      landing_ = false;
      if (timeline_[m].first > queue_.DiscardBefore() && !fromStart_) {
        // Landed past the target: start again from the first packet, which is exact.
        av_packet_unref(packet);
        fromStart_ = true;
        landing_ = true;
        SeekToMark(0);
        continue;
      }
      queue_.SetNextIndex(timeline_[m].first);
    }
    queue_.Decoded()->clear();
    decoder_.Decode(packet, queue_.Decoded());
    av_packet_unref(packet);
    queue_.Place(timeline_[m].first, timeline_.SkipOf(m), timeline_.CountOf(m, frameCount_));
    cursor_ = m + 1;
    if (queue_.HasPlaced()) return true;
  }
  return queue_.Finish(*file_, &frameCount_);
}
