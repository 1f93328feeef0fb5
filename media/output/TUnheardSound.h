#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>

// What of the sound handed to a sound server has not been heard yet, from the server's own
// account of its queue. The stream is written in periods of sound or of silence (while the
// file is slow to read, or after a stop, until the stream closes); the server says how many
// frames are still ahead of the speaker; the sound among those last frames is what is still
// to be heard.
//
// The device keeps the same account of what it hands to its output (THeardClock): there,
// what does not count toward the position (a fade-out, what was handed over before a halt)
// is the silence.
class TUnheardSound {
 public:
  // The server's account, as PipeWire gives it for a stream (pw_time): at `nowNs` (monotonic
  // clock), `queued` frames waited in the stream's buffers and `buffered` in its converter,
  // both at the stream's rate, and the graph needed `delay` ticks of its own clock, which runs
  // at rateDenom / rateNum ticks a second, to bring the next frame to the device.
  struct ServerTime {
    std::int64_t nowNs = 0;
    std::uint32_t rateNum = 0;
    std::uint32_t rateDenom = 0;
    std::int64_t delay = 0;
    std::uint64_t queued = 0;
    std::uint64_t buffered = 0;
  };

  // Frames at `streamRate` still ahead of the speaker at `atNs`: what the server holds, less
  // the part of the graph's delay that has passed since its account.
  static std::int64_t Pending(const ServerTime& time, int streamRate, std::int64_t atNs);

  // `frames` more written to the stream: sound from the file, or silence.
  void Wrote(std::size_t frames, bool sound);
  // The last `frames` written count as silence from now on, whatever they were.
  void Silence(std::int64_t frames);
  // Frames of sound among the last `pending` frames written.
  std::size_t Sound(std::int64_t pending) const;
  // Everything written counts as heard (the stream is gone).
  void Forget();

 private:
  std::int64_t written_ = 0;
  // The stretches [from, to) of the frames written that were silence, oldest first; those
  // certainly heard are dropped as more is written.
  std::deque<std::pair<std::int64_t, std::int64_t>> silences_;
};
