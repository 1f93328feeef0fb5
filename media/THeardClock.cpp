/*
 * Derives the heard position by subtracting from next_ the frames still held that handed_ recorded
 * as sound, not as silence.
 */
#include "THeardClock.h"

#include <algorithm>

void THeardClock::Reset() {
  next_ = 0;
  handed_.Forget();
}

void THeardClock::Handed(std::size_t frames) {
  handed_.Wrote(frames, true);
  next_ += static_cast<std::int64_t>(frames);
}

void THeardClock::HandedFade(std::size_t frames) {
  handed_.Wrote(frames, false);
}

void THeardClock::Halt(std::size_t held) {
  handed_.Silence(static_cast<std::int64_t>(held));
}

std::int64_t THeardClock::Heard(std::size_t held) const {
  const auto unheard = static_cast<std::int64_t>(handed_.Sound(static_cast<std::int64_t>(held)));
  // The clamp keeps the position between 0 and next_.
  return next_ - std::clamp<std::int64_t>(unheard, 0, next_);
}
