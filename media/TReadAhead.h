#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>

#include "TMediaError.h"

class TSoundReader;

// Reads and decodes the open file on a thread of its own, about a second ahead of the
// output, so that nothing the output or the window does waits on the disk or the decoder:
// the output's pull only copies from the buffer here, and a seek only asks for one.
//
// The thread and the buffer share their state with this object through a shared pointer: a
// thread stuck in a read that never returns is left behind when this object goes, and ends
// whenever the read does.
class TReadAhead {
 public:
  // Starts reading from the reader's current place (frame 0 after its open).
  explicit TReadAhead(std::unique_ptr<TSoundReader> reader);
  // Stops the thread: waits briefly for it, never for a read stuck in the kernel.
  ~TReadAhead();
  TReadAhead(const TReadAhead&) = delete;
  TReadAhead& operator=(const TReadAhead&) = delete;

  int Rate() const { return rate_; }
  int Channels() const { return channels_; }
  // The sound's length in frames, as measured at the open.
  std::int64_t FrameCount() const { return frameCount_; }

  // Throws away what is buffered and has the thread go on from `frame`. A seek asked for
  // while the thread is still busy with an earlier one replaces it.
  void Seek(std::int64_t frame);

  // Copies `frames` buffered frames to `dst` and returns how many: all of them, or fewer
  // only at the end of the sound, or none while they are not all there yet. With `wait`,
  // waits until they are (an output whose clock is not real time: a test's). Never throws.
  std::size_t Take(std::int16_t* dst, std::size_t frames, bool wait) noexcept;
  // Copies up to `frames` buffered frames to `dst` without taking them: the next Take
  // starts with the same frames. Returns how many there were; with `wait`, as Take.
  std::size_t Peek(std::int16_t* dst, std::size_t frames, bool wait) noexcept;
  // Whether the sound is over: everything up to its end has been taken. Its end, then, is
  // EndFrame(): FrameCount(), or less for a file cut short while it plays.
  bool Ended() const;
  std::int64_t EndFrame() const;
  // Why the sound ended before its length, when its reads failed for good.
  TMediaError Failure() const;

 private:
  struct State;
  static void Run(std::shared_ptr<State> state);
  std::size_t Copy(std::int16_t* dst, std::size_t frames, bool wait, bool take) noexcept;

  std::shared_ptr<State> state_;
  std::thread thread_;
  int rate_ = 0;
  int channels_ = 0;
  std::int64_t frameCount_ = 0;
};
