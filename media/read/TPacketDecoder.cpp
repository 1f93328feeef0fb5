/*
 * Drives one FFmpeg decoder by handing it a packet, then taking frames until it has no more, with
 * a single AVFrame reused for them all. Open has to succeed before the other calls, which use its
 * context, and Keep sets the rate and channels that Decode and Count filter by. Decode passes what
 * it keeps to the converter, while Count only adds up lengths.
 */
#include "TPacketDecoder.h"

TPacketDecoder::TPacketDecoder(const AVCodec* codec, const AVStream* stream)
    : codec_(codec), stream_(stream), frame_(av_frame_alloc()) {}

int TPacketDecoder::Open() {
  context_.reset();
  converter_.Reset();
  if (frame_ == nullptr) return AVERROR(ENOMEM);
  context_.reset(avcodec_alloc_context3(codec_));
  if (context_ == nullptr) return AVERROR(ENOMEM);
  const int ret = avcodec_parameters_to_context(context_.get(), stream_->codecpar);
  if (ret < 0) return ret;
  // Copying the stream's parameters does not bring its time base along, so it is set by hand
  // before the decoder opens.
  context_->pkt_timebase = stream_->time_base;
  return avcodec_open2(context_.get(), codec_, nullptr);
}

void TPacketDecoder::Flush() {
  avcodec_flush_buffers(context_.get());
}

void TPacketDecoder::Keep(int rate, int channels, int outChannels, bool modeChanges) {
  rate_ = rate;
  channels_ = channels;
  outChannels_ = outChannels;
  modeChanges_ = modeChanges;
}

void TPacketDecoder::Decode(const AVPacket* packet, std::vector<std::int16_t>* to) {
  // After a null packet the decoder is draining and refuses further packets until Flush or Open.
  if (avcodec_send_packet(context_.get(), packet) < 0) return;
  while (avcodec_receive_frame(context_.get(), frame_.get()) >= 0) {
    const int channels = frame_->ch_layout.nb_channels;
    // After Keep(44100, 2, 2, true) a mono frame at 44100 is kept and one at 48000 dropped; with
    // modeChanges false the mono frame is dropped too.
    const bool kept = frame_->sample_rate == rate_ &&
                      (channels == channels_ || (modeChanges_ && channels <= outChannels_));
    if (kept) converter_.Append(frame_.get(), outChannels_, to);
    av_frame_unref(frame_.get());
  }
}

std::int64_t TPacketDecoder::Count(const AVPacket* packet) {
  std::int64_t count = 0;
  if (avcodec_send_packet(context_.get(), packet) < 0) return count;
  while (avcodec_receive_frame(context_.get(), frame_.get()) >= 0) {
    // Stricter than Decode, since modeChanges_ plays no part here.
    if (frame_->sample_rate == rate_ && frame_->ch_layout.nb_channels == channels_) {
      count += frame_->nb_samples;
    }
    av_frame_unref(frame_.get());
  }
  return count;
}

bool TPacketDecoder::Decodes(const AVPacket* packet) {
  const bool decodes = avcodec_send_packet(context_.get(), packet) >= 0 &&
                       avcodec_receive_frame(context_.get(), frame_.get()) >= 0;
  av_frame_unref(frame_.get());
  return decodes;
}
