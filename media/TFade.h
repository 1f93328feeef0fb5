#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

// The short fades that keep a start or a halt from clicking: a cut at any sample is a
// click. Playing fades in over kFadeMs, except at the file's very start, which plays as the
// file begins. A halt fades out over as long, down from wherever a fade-in had got to; the
// fade-out is made of the frames that would have come next (the tail), so the sound goes
// on from the very frame where it began when it plays again.
//
// Not thread-safe: the device calls it under the output's lock.
class TFade {
 public:
  static constexpr int kFadeMs = 5;

  // Writes up to `frames` of the sound's next frames to `dst` without taking them; returns
  // how many.
  using Peek = std::function<std::size_t(std::int16_t* dst, std::size_t frames)>;

  // A new sound of `channels` interleaved samples a frame at `rate`: no tail.
  void Reset(int rate, int channels);
  // How many frames a fade lasts.
  std::size_t Frames() const { return static_cast<std::size_t>(frames_); }

  // Playing starts; at the file's start the sound comes in as it is.
  void Begin(bool atFileStart) { fadedIn_ = atFileStart ? frames_ : 0; }
  // Scales the next `count` frames handed over by the fade-in, as far as it has to go.
  void FadeIn(std::int16_t* frames, std::size_t count);

  // Makes the tail of up to `available` frames (what the sound has left), taken from
  // `peek` and faded out.
  void FadeOut(std::size_t available, const Peek& peek);
  bool HasTail() const { return !tail_.empty(); }
  // Hands over up to `frames` frames of the tail; returns how many.
  std::size_t GiveTail(std::int16_t* dst, std::size_t frames);
  void DropTail();

 private:
  int channels_ = 1;
  std::int64_t frames_ = 1;
  std::int64_t fadedIn_ = 0;        // frames of the fade-in given since the last start
  std::vector<std::int16_t> tail_;  // a fade-out not yet handed over
  std::size_t tailFrom_ = 0;        // in frames
};
