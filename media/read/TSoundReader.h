#pragma once

#include <cstddef>
#include <cstdint>

#include "TMediaError.h"

// Reads one sound file through FFmpeg as signed 16-bit interleaved frames at the file's own
// rate (mono stays mono; more than two channels are mixed down to stereo).
//
// The open measures the file once, and one rule holds everywhere: each packet plays as
// exactly the frames it was measured at. A packet that cannot be decoded then plays as
// silence of that length; what is not sound at all (junk between MPEG frames, a packet of
// another stream) counts nowhere. So FrameCount() is what playing to the end gives, the
// frame number never jumps, and Seek(n) lands on frame n of that same play. TSoundOpener
// opens a file with the reader its container needs.
//
// Not thread-safe: the device serialises all calls.
class TSoundReader {
 public:
  // The rates a sound may have: what sound cards play. A header that gives another is
  // damaged, and TSoundOpener refuses it; the buffers behind a reader are sized by its rate.
  static constexpr int kMinRate = 1000;
  static constexpr int kMaxRate = 768000;

  virtual ~TSoundReader() = default;

  virtual int Rate() const = 0;
  virtual int Channels() const = 0;
  virtual std::int64_t FrameCount() const = 0;
  // Whether part of the sound is at another sample rate and plays as silence.
  virtual bool HasOtherRate() const = 0;

  // Positions the reader so that the next Read starts with frame `frame`. Returns false when
  // the file cannot be positioned; Read then gives silence to the end.
  virtual bool Seek(std::int64_t frame) = 0;

  // Writes up to `frames` frames to `dst`; returns how many. Fewer than asked only at
  // FrameCount(): damage plays as silence. A file cut short while open ends where its
  // sound now ends, and FrameCount() says so from then on.
  virtual std::size_t Read(std::int16_t* dst, std::size_t frames) = 0;

  // Stops counting the bytes it reads into the open's counter: the counter may go before
  // the reader does.
  virtual void StopCounting() = 0;

  // Why the sound ended early: its reads failed for good while it played. No error
  // otherwise.
  virtual TMediaError ReadFailure() const = 0;
};
