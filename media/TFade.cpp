/*
 * Applies linear gain ramps to interleaved 16-bit samples. FadeIn scales frames in place, with
 * fadedIn_ carrying the ramp from one buffer to the next; FadeOut builds a separate tail from
 * peeked frames, which GiveTail hands out piecemeal.
 */
#include "TFade.h"

#include <algorithm>
#include <cmath>

namespace {

// Scales frame i of `count` by gain(i), on every channel.
template <class Gain>
void Scale(std::int16_t* frames, std::size_t count, int channels, Gain gain) {
  const auto ch = static_cast<std::size_t>(channels);
  for (std::size_t i = 0; i < count; ++i) {
    const double g = gain(i);
    for (std::size_t c = 0; c < ch; ++c) {
      std::int16_t& v = frames[i * ch + c];
      v = static_cast<std::int16_t>(std::lround(v * g));
    }
  }
}

}  // namespace

void TFade::Reset(int rate, int channels) {
  channels_ = channels;
  // At 44100 Hz this is 220 frames; the floor of 1 keeps the gains from dividing by zero at very
  // low rates.
  frames_ = std::max<std::int64_t>(std::int64_t{rate} * kFadeMs / 1000, 1);
  fadedIn_ = 0;
  DropTail();
}

void TFade::FadeIn(std::int16_t* frames, std::size_t count) {
  const auto n =
      std::min(count, static_cast<std::size_t>(std::max<std::int64_t>(frames_ - fadedIn_, 0)));
  const std::int64_t from = fadedIn_;
  Scale(frames, n, channels_, [&](std::size_t i) {
    return static_cast<double>(from + static_cast<std::int64_t>(i) + 1) /
           static_cast<double>(frames_);
  });
  fadedIn_ += static_cast<std::int64_t>(n);
}

void TFade::FadeOut(std::size_t available, const Peek& peek) {
  const std::size_t want = std::min(Frames(), available);
  const auto ch = static_cast<std::size_t>(channels_);
  tail_.resize(want * ch);
  const std::size_t got = peek(tail_.data(), want);
  tail_.resize(got * ch);
  tailFrom_ = 0;
  // Down from wherever a fade-in had got to.
  const double level =
      std::min(1.0, static_cast<double>(fadedIn_ + 1) / static_cast<double>(frames_));
  // Halted 109 frames into a 220-frame fade-in, level is 110/220, so the tail opens just under
  // half volume instead of jumping up; a full-length tail ends on gain 0.
  Scale(tail_.data(), got, channels_, [&](std::size_t i) {
    return level * static_cast<double>(frames_ - 1 - static_cast<std::int64_t>(i)) /
           static_cast<double>(frames_);
  });
}

std::size_t TFade::GiveTail(std::int16_t* dst, std::size_t frames) {
  const auto ch = static_cast<std::size_t>(channels_);
  const std::size_t n = std::min(frames, tail_.size() / ch - tailFrom_);
  if (n == 0) return 0;
  std::copy_n(tail_.data() + tailFrom_ * ch, n * ch, dst);
  tailFrom_ += n;
  // Clearing a spent tail turns HasTail() false, which lets a later halt build a new one.
  if (tailFrom_ * ch == tail_.size()) DropTail();
  return n;
}

void TFade::DropTail() {
  tail_.clear();
  tailFrom_ = 0;
}
