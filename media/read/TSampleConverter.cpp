/*
 * Converts frames through one swresample context, kept from frame to frame and built again when
 * the sample format or channel count changes. Append grows the caller's vector first, converts
 * straight into the new room, then trims it to what really came out, leaving earlier samples
 * alone.
 */
#include "TSampleConverter.h"

extern "C" {
#include <libavutil/channel_layout.h>
}

#include <algorithm>

void TSampleConverter::Reset() {
  swr_.reset();
  format_ = -1;
}

bool TSampleConverter::SetUp(const AVFrame* frame) {
  if (swr_ != nullptr && format_ == frame->format && channels_ == frame->ch_layout.nb_channels) {
    return true;
  }
  swr_.reset();
  AVChannelLayout in{};
  // A frame may give only a channel count without saying which channels they are; the default
  // layout for that count then stands in, stereo for two.
  if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
    av_channel_layout_default(&in, frame->ch_layout.nb_channels);
  } else if (av_channel_layout_copy(&in, &frame->ch_layout) < 0) {
    return false;
  }
  AVChannelLayout out{};
  av_channel_layout_default(&out, std::min(frame->ch_layout.nb_channels, 2));
  SwrContext* swr = nullptr;
  // The rate is the same on both sides, so nothing is resampled and room for the frame's own
  // sample count is enough.
  const int ret = swr_alloc_set_opts2(&swr, &out, AV_SAMPLE_FMT_S16, frame->sample_rate, &in,
                                      static_cast<AVSampleFormat>(frame->format),
                                      frame->sample_rate, 0, nullptr);
  // Owned before the result is checked, so that a failure below frees it too.
  swr_.reset(swr);
  av_channel_layout_uninit(&in);
  av_channel_layout_uninit(&out);
  if (ret < 0 || swr_init(swr_.get()) < 0) {
    swr_.reset();
    return false;
  }
  format_ = frame->format;
  channels_ = frame->ch_layout.nb_channels;
  return true;
}

bool TSampleConverter::Append(const AVFrame* frame, int outChannels,
                              std::vector<std::int16_t>* to) {
  if (!SetUp(frame)) return false;
  // The converter keeps the frame's own channels (more than two mixed down to two); a mono
  // frame of a stereo sound then takes its sample on both channels.
  const auto own = static_cast<std::size_t>(std::min(frame->ch_layout.nb_channels, 2));
  const auto out = static_cast<std::size_t>(outChannels);
  const int count = frame->nb_samples;
  const std::size_t at = to->size();
  to->resize(at + static_cast<std::size_t>(count) * out);
  auto* dst = reinterpret_cast<std::uint8_t*>(to->data() + at);
  const int done = swr_convert(swr_.get(), &dst, count,
                               const_cast<const std::uint8_t**>(frame->extended_data), count);
  const auto n = static_cast<std::size_t>(std::max(done, 0));
  if (own < out) {
    std::int16_t* samples = to->data() + at;
    // Spreads mono samples in place, from the last to the first. With n = 3 and two channels,
    // sample 2 goes to slots 4 and 5, then sample 1 to slots 2 and 3. Going forwards, sample 0
    // would overwrite sample 1 before it was read.
    for (std::size_t i = n; i-- > 0;) {
      for (std::size_t c = 0; c < out; ++c) samples[i * out + c] = samples[i];
    }
  }
  // A failed conversion has n = 0, which puts the vector back to its old length.
  to->resize(at + n * out);
  return done >= 0;
}
