#pragma once

#include <cstddef>
#include <cstdint>

#include "TUnheardSound.h"

// Which frame of the sound is being heard. The device hands frames to its output, which
// plays them a little later: the position is the next frame to be handed (Next()) less
// those the output still holds that count toward it. What does not count is a fade-out
// (those frames play again when the sound goes on) and, after a halt, whatever was handed
// before it, since the position is then where play goes on from. The account of what counts
// among the frames handed is the one an output keeps of its server's queue (TUnheardSound),
// with what does not count as its silence.
//
// Not thread-safe: the device calls it under the output's lock.
class THeardClock {
 public:
  // A new sound: nothing handed yet, frame 0 next.
  void Reset();
  std::int64_t Next() const { return next_; }
  // Frame `frame` is the next to be handed (a seek, the sound's end).
  void MoveTo(std::int64_t frame) { next_ = frame; }

  // `frames` of the sound handed over, from Next() on.
  void Handed(std::size_t frames);
  // `frames` of a fade-out handed over: they do not count.
  void HandedFade(std::size_t frames);
  // A halt: the `held` frames the output still holds play out, but no longer count.
  void Halt(std::size_t held);
  // The output lost everything it held.
  void Lost() { handed_.Forget(); }

  // The frame being heard while the output holds `held` frames.
  std::int64_t Heard(std::size_t held) const;

 private:
  std::int64_t next_ = 0;
  TUnheardSound handed_;
};
