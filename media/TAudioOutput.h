#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Where decoded sound goes: signed 16-bit interleaved frames at the file's own rate.
//
// Threading: the output calls `pull` from a thread of its own (or, for a test output, from
// whoever drives its clock), always while holding the output's lock. The device takes the
// same lock (Lock/Unlock) around every request, so that lock is the one hand-off between the
// caller's thread and the audio thread. Nothing is ever called back outside `pull` and
// `lost`, both under that lock.
class TAudioOutput {
 public:
  // Fills `dst` with up to `frames` frames and returns how many it wrote. Returning 0 means
  // nothing is left: the output stops calling until SetRunning(true) again. Returning
  // kWaiting means nothing is there yet (the file is slow to read): the output plays
  // silence for the period, which counts as nothing handed over, and asks again.
  using Pull = std::function<std::size_t(std::int16_t* dst, std::size_t frames)>;
  static constexpr std::size_t kWaiting = static_cast<std::size_t>(-1);
  // What an output does with `pull` at each wake-up, while `running`: the frames written to
  // `dst` (0 while nothing is there yet), and `running` cleared once nothing is left. A
  // failing `pull` counts as nothing left.
  static std::size_t Take(const Pull& pull, std::int16_t* dst, std::size_t frames, bool& running) {
    if (!running) return 0;
    std::size_t got = 0;
    try {
      got = pull(dst, frames);
    } catch (...) {
      got = 0;
    }
    if (got == kWaiting) return 0;
    if (got == 0) running = false;
    return std::min(got, frames);
  }
  // Called on the output's thread when it stopped playing for good on its own (its sound
  // server went away): what it held is lost, Buffered() counts it until the call returns and
  // is 0 after, and `pull` is not called again until SetRunning(true), which tries anew.
  using Lost = std::function<void()>;

  // Frames an output asks for at each wake-up, at this rate: the longest power of two that
  // is no longer than kLongestPeriod, which is what a stop still plays out, and the fewest
  // wake-ups that allows.
  static constexpr std::chrono::milliseconds kLongestPeriod{50};
  static constexpr int PeriodFrames(int rate) {
    int frames = 64;
    while (frames < 32768 &&
           std::int64_t{frames} * 2 * 1000 <= std::int64_t{rate} * kLongestPeriod.count()) {
      frames *= 2;
    }
    return frames;
  }

  virtual ~TAudioOutput() = default;

  // Checks that sound can be played at this rate and channel count and keeps `pull` for
  // later. Returns an empty string on success, else the reason no output could be opened, in
  // a few words (the device words the failure). An output may hold no system resources until it
  // runs.
  virtual std::string Open(int rate, int channels, Pull pull) = 0;
  // The file whose sound the output is to play, given before Open: a sound server lists
  // the stream under its name. An output with nowhere to show it ignores it.
  virtual void SetSourceFile(const std::string& path) { (void)path; }
  // Given before Open. An output that cannot lose its sound system ignores it.
  virtual void SetLostHandler(Lost lost) { (void)lost; }
  virtual void Close() = 0;
  // Starts or stops calling `pull`. Call with the lock held. Stopping stops asking at once;
  // what was handed over is still heard (Buffered() counts it down), since no sound system
  // lets every driver take it back. Starting returns an empty string, or the reason the
  // output could not be started again.
  virtual std::string SetRunning(bool running) = 0;
  // Stops calling `pull` and forgets what was handed over: Buffered() is 0 at once. Some
  // of it may still sound for a moment where the system cannot take it back.
  virtual void Drop() = 0;
  // Frames handed over by `pull` that have not been heard yet. Call with the lock held.
  virtual std::size_t Buffered() { return 0; }
  // Whether the output's clock is the real one. A test's output, whose clock the test
  // drives, is not: the device may then wait for the file rather than play silence.
  virtual bool RealTime() const { return true; }
  virtual void Lock() = 0;
  virtual void Unlock() = 0;
};

using TAudioOutputFactory = std::function<std::unique_ptr<TAudioOutput>()>;
