#include "TAudioDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/intreadwrite.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

std::string AvText(int code) {
  char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, buffer, sizeof buffer);
  return buffer;
}

// Codecs whose packets say exactly how many frames they hold, so the length is the sum
// over the packets without decoding. Everything else is decoded once to count.
bool PacketsGiveExactLength(AVCodecID id) {
  if (id == AV_CODEC_ID_MP1 || id == AV_CODEC_ID_MP2 || id == AV_CODEC_ID_MP3) return true;
  return id >= AV_CODEC_ID_PCM_S16LE && id < AV_CODEC_ID_ADPCM_IMA_QT;
}

// How far before a seek target decoding starts: MP3 frames lean on up to half a kilobyte of
// earlier data and WMA frames overlap their neighbours, so the first frames after a jump are
// wrong. 200 ms of decoding that we throw away makes the first frames we keep exact.
constexpr std::int64_t kPrerollDivisor = 5;

}  // namespace

TAudioDecoder::TAudioDecoder() = default;

TAudioDecoder::~TAudioDecoder() {
  Close();
}

void TAudioDecoder::Close() {
  swr_free(&swr_);
  av_frame_free(&frame_);
  av_packet_free(&packet_);
  avcodec_free_context(&codec_);
  avformat_close_input(&format_);
}

std::string TAudioDecoder::Open(const std::string& path) {
  Close();
  // FFmpeg logs to stderr by default; a player's terminal is not the place for a
  // demuxer's remarks, and every failure we care about comes back as an error code.
  av_log_set_level(AV_LOG_QUIET);
  const std::string notSound = "This is not a sound file this player can read";
  int ret = avformat_open_input(&format_, path.c_str(), nullptr, nullptr);
  if (ret < 0) return notSound + " (" + AvText(ret) + ")";
  ret = avformat_find_stream_info(format_, nullptr);
  if (ret < 0) return notSound + " (" + AvText(ret) + ")";
  const AVCodec* decoder = nullptr;
  stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
  if (stream_ == AVERROR_DECODER_NOT_FOUND) {
    return "The file's sound is in a format this player cannot decode";
  }
  if (stream_ < 0) return "The file contains no sound this player can read";
  // Only our stream is read; the others (cover pictures, say) are dropped by the demuxer.
  for (unsigned i = 0; i < format_->nb_streams; ++i) {
    if (static_cast<int>(i) != stream_) format_->streams[i]->discard = AVDISCARD_ALL;
  }
  AVStream* stream = format_->streams[stream_];
  codec_ = avcodec_alloc_context3(decoder);
  packet_ = av_packet_alloc();
  frame_ = av_frame_alloc();
  if (codec_ == nullptr || packet_ == nullptr || frame_ == nullptr) return "Out of memory";
  ret = avcodec_parameters_to_context(codec_, stream->codecpar);
  if (ret >= 0) {
    codec_->pkt_timebase = stream->time_base;
    ret = avcodec_open2(codec_, decoder, nullptr);
  }
  if (ret < 0) return "The file's sound cannot be decoded (" + AvText(ret) + ")";
  rate_ = codec_->sample_rate;
  const int channels = codec_->ch_layout.nb_channels;
  if (rate_ <= 0 || channels <= 0) return notSound + " (no sample rate or channel count)";
  outChannels_ = std::min(channels, 2);

  if (!MeasureLength()) return notSound + " (no sound could be decoded from it)";
  if (!Seek(0)) return notSound + " (it cannot be read from the start again)";
  return {};
}

bool TAudioDecoder::MeasureLength() {
  AVStream* stream = format_->streams[stream_];
  const bool byPackets = PacketsGiveExactLength(codec_->codec_id);
  const AVRational frameBase{1, rate_};
  std::int64_t packetFrames = 0;
  std::int64_t decodedFrames = 0;
  bool decodeFailed = false;
  bool sawFrame = false;
  std::int64_t packets = 0;
  std::int64_t rawFrames = 0;  // frames the packets hold before any are dropped
  std::int64_t startSkip = 0;
  marks_.clear();

  auto receive = [&] {
    while (true) {
      const int r = avcodec_receive_frame(codec_, frame_);
      if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
      if (r < 0) {
        decodeFailed = true;
        return;
      }
      if (!sawFrame) {
        sawFrame = true;
        zeroPts_ = frame_->best_effort_timestamp;
        haveZeroPts_ = zeroPts_ != AV_NOPTS_VALUE;
      }
      decodedFrames += frame_->nb_samples;
      av_frame_unref(frame_);
    }
  };

  while (av_read_frame(format_, packet_) >= 0) {
    if (packet_->stream_index == stream_) {
      if (packets++ == 0)
        firstPacketPts_ = packet_->pts != AV_NOPTS_VALUE ? packet_->pts : packet_->dts;
      if (byPackets) {
        std::int64_t n = packet_->duration > 0
                             ? av_rescale_q(packet_->duration, stream->time_base, frameBase)
                             : av_get_audio_frame_duration2(stream->codecpar, packet_->size);
        std::size_t sideSize = 0;
        const std::uint8_t* skip =
            av_packet_get_side_data(packet_, AV_PKT_DATA_SKIP_SAMPLES, &sideSize);
        if (skip != nullptr && sideSize >= 8) n -= std::int64_t{AV_RL32(skip)} + AV_RL32(skip + 4);
        // Where this packet's first frame lands: the delay the decoder drops from the start
        // counts before frame 0.
        if (skip != nullptr && sideSize >= 8 && packets == 1) startSkip = AV_RL32(skip);
        if (packet_->pos >= 0) marks_.push_back({packet_->pos, rawFrames - startSkip});
        rawFrames +=
            n + (skip != nullptr && sideSize >= 8 ? std::int64_t{AV_RL32(skip)} + AV_RL32(skip + 4)
                                                  : 0);
        // Not clamped per packet: at low rates the encoder delay spans more than one packet.
        packetFrames += n;
      }
      // By packets we decode only until the first frame (to place frame 0 and to learn that
      // the content decodes at all); otherwise every packet, stopping at the first error, which
      // is also where playback would end.
      if ((!byPackets || !sawFrame) && !decodeFailed) {
        if (avcodec_send_packet(codec_, packet_) < 0) {
          decodeFailed = true;
        } else {
          receive();
        }
      }
    }
    av_packet_unref(packet_);
    if (!byPackets && decodeFailed) break;
  }
  if (!decodeFailed && (!byPackets || !sawFrame)) {
    if (avcodec_send_packet(codec_, nullptr) >= 0) receive();
  }
  frameCount_ = std::max<std::int64_t>(byPackets ? packetFrames : decodedFrames, 0);
  // Only for files without a LAME header: their timestamps after a jump are estimates.
  // With one, the demuxer has a table of contents and exact timestamps, and after a jump by
  // bytes it would drop the encoder delay a second time.
  if (!byPackets || startSkip != 0 || static_cast<std::int64_t>(marks_.size()) != packets) {
    marks_.clear();
  }
  // A file that holds frames but none of them decodes is not sound; a header that announces
  // no frames at all (an empty WAV) is a valid file of length 0.
  if (!sawFrame) {
    frameCount_ = 0;
    return packets == 0;
  }
  return true;
}

bool TAudioDecoder::Seek(std::int64_t frame) {
  pending_.clear();
  pendingFrom_ = 0;
  draining_ = false;
  ended_ = false;
  discardBefore_ = frame;
  needSync_ = true;
  if (frameCount_ == 0) {
    ended_ = true;
    return true;
  }
  AVStream* stream = format_->streams[stream_];
  const std::int64_t start = frame - rate_ / kPrerollDivisor;
  int ret = -1;
  // Where the scan kept every packet's place, jump to the packet itself: its first frame
  // number is known exactly.
  const auto mark =
      std::upper_bound(marks_.begin(), marks_.end(), start,
                       [](std::int64_t f, const Mark& m) { return f < m.firstFrame; });
  if (start > 0 && mark - marks_.begin() >= 2) {
    const Mark& at = *(mark - 1);
    ret = av_seek_frame(format_, stream_, at.pos, AVSEEK_FLAG_BYTE);
    if (ret >= 0) {
      avcodec_flush_buffers(codec_);
      nextIndex_ = at.firstFrame;
      needSync_ = false;
      return true;
    }
  }
  if (start > 0 && haveZeroPts_) {
    const std::int64_t ts = zeroPts_ + av_rescale_q(start, AVRational{1, rate_}, stream->time_base);
    ret = avformat_seek_file(format_, stream_, INT64_MIN, ts, ts, 0);
    nextIndex_ = start;
  }
  if (ret < 0) {
    // From the very first packet: frame 0 may come from a later packet (the decoder drops
    // the encoder's delay), yet decoding must start where the sequential decode started.
    const std::int64_t ts = firstPacketPts_ != AV_NOPTS_VALUE ? firstPacketPts_ : 0;
    ret = avformat_seek_file(format_, stream_, INT64_MIN, ts, ts, 0);
    if (ret < 0) ret = av_seek_frame(format_, stream_, ts, AVSEEK_FLAG_BACKWARD);
    nextIndex_ = 0;
  }
  avcodec_flush_buffers(codec_);
  if (ret < 0) {
    ended_ = true;
    return false;
  }
  return true;
}

std::int64_t TAudioDecoder::FrameIndexOf(const AVFrame* frame) const {
  const std::int64_t pts = frame->best_effort_timestamp;
  if (!haveZeroPts_ || pts == AV_NOPTS_VALUE) return nextIndex_;
  const AVRational tb = format_->streams[stream_]->time_base;
  std::int64_t index = av_rescale_q_rnd(pts - zeroPts_, tb, AVRational{1, rate_},
                                        static_cast<AVRounding>(AV_ROUND_NEAR_INF));
  // Time bases coarser than one frame (WMA counts whole milliseconds) cannot name a frame
  // exactly; such codecs emit fixed-size blocks from frame 0 on, so snap to that grid.
  if (std::int64_t{tb.num} * rate_ > tb.den && frame->nb_samples > 0) {
    const double blocks = static_cast<double>(index) / frame->nb_samples;
    index = static_cast<std::int64_t>(std::llround(blocks)) * frame->nb_samples;
  }
  return index;
}

bool TAudioDecoder::DecodeFrame() {
  while (true) {
    int ret = avcodec_receive_frame(codec_, frame_);
    if (ret >= 0) return true;
    if (ret != AVERROR(EAGAIN)) return false;  // end of the stream, or a decode error
    if (draining_) return false;
    ret = av_read_frame(format_, packet_);
    if (ret < 0) {
      draining_ = true;
      if (avcodec_send_packet(codec_, nullptr) < 0) return false;
      continue;
    }
    if (packet_->stream_index == stream_) ret = avcodec_send_packet(codec_, packet_);
    av_packet_unref(packet_);
    if (ret < 0) return false;
  }
}

bool TAudioDecoder::SetUpConverter(const AVFrame* frame) {
  if (swr_ != nullptr && swrFormat_ == frame->format &&
      swrChannels_ == frame->ch_layout.nb_channels) {
    return true;
  }
  swr_free(&swr_);
  AVChannelLayout in{};
  if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
    av_channel_layout_default(&in, frame->ch_layout.nb_channels);
  } else if (av_channel_layout_copy(&in, &frame->ch_layout) < 0) {
    return false;
  }
  AVChannelLayout out{};
  av_channel_layout_default(&out, outChannels_);
  int ret = swr_alloc_set_opts2(&swr_, &out, AV_SAMPLE_FMT_S16, rate_, &in,
                                static_cast<AVSampleFormat>(frame->format), rate_, 0, nullptr);
  av_channel_layout_uninit(&in);
  av_channel_layout_uninit(&out);
  if (ret < 0 || swr_init(swr_) < 0) {
    swr_free(&swr_);
    return false;
  }
  swrFormat_ = frame->format;
  swrChannels_ = frame->ch_layout.nb_channels;
  return true;
}

bool TAudioDecoder::Convert() {
  const std::int64_t index = needSync_ ? FrameIndexOf(frame_) : nextIndex_;
  needSync_ = false;
  const int count = frame_->nb_samples;
  nextIndex_ = index + count;
  pending_.clear();
  pendingFrom_ = 0;
  const std::int64_t first = std::max<std::int64_t>(discardBefore_ - index, 0);
  if (first >= count) return true;  // warm-up: all of it is before the target
  if (frame_->sample_rate != rate_ || !SetUpConverter(frame_)) return false;
  pending_.resize(static_cast<std::size_t>(count) * static_cast<std::size_t>(outChannels_));
  auto* out = reinterpret_cast<std::uint8_t*>(pending_.data());
  const int done = swr_convert(swr_, &out, count,
                               const_cast<const std::uint8_t**>(frame_->extended_data), count);
  if (done < 0) return false;
  pending_.resize(static_cast<std::size_t>(done) * static_cast<std::size_t>(outChannels_));
  pendingFrom_ = static_cast<std::size_t>(std::min<std::int64_t>(first, done));
  return true;
}

std::size_t TAudioDecoder::Read(std::int16_t* dst, std::size_t frames) {
  std::size_t written = 0;
  const auto channels = static_cast<std::size_t>(outChannels_);
  while (written < frames) {
    const std::size_t available = pending_.size() / channels - pendingFrom_;
    if (available > 0) {
      const std::size_t n = std::min(available, frames - written);
      std::memcpy(dst + written * channels, pending_.data() + pendingFrom_ * channels,
                  n * channels * sizeof(std::int16_t));
      pendingFrom_ += n;
      written += n;
      continue;
    }
    if (ended_) break;
    const bool ok = DecodeFrame() && Convert();
    av_frame_unref(frame_);
    if (!ok) ended_ = true;
  }
  return written;
}
