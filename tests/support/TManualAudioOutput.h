#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "TAudioOutput.h"

// An audio output whose clock the test drives: nothing plays until Advance() is called, and
// then exactly that many frames are pulled from the device, on the test's own thread. What
// the device handed over is kept in Heard(), so a test can compare it with the file.
//
// The device owns the outputs it opens; they are thin proxies onto this object, which the
// test owns and must keep alive as long as the device. The output opened last is the one
// the clock drives: one opened before and not closed yet (a file handed over opens before
// the one it replaces closes) is silent.
class TManualAudioOutput {
 public:
  TManualAudioOutput() = default;
  TManualAudioOutput(const TManualAudioOutput&) = delete;
  TManualAudioOutput& operator=(const TManualAudioOutput&) = delete;

  // For TMediaPlayer::SetOutputFactory or TMediaDevice's constructor.
  TAudioOutputFactory Factory();

  // How many frames the output holds before they are heard, as a sound card's buffer does:
  // Buffered() reports them, stopping lets them play out, and Drop() takes them back out of
  // Heard().
  void SetDelay(std::size_t frames) { delay_ = frames; }

  // The next opens fail with this text (empty: they succeed again).
  void FailOpens(std::string text) { failText_ = std::move(text); }

  // The sound server goes away: the device hears of it, what the output held is never
  // heard, and it asks for nothing until the device runs it again.
  void LoseServer();

  // Lets `frames` frames of time pass: pulls them in periods of Period() frames while the
  // device keeps the output running. Returns how many frames the device supplied.
  std::size_t Advance(std::size_t frames);

  bool IsOpen() const { return open_; }
  bool Running() const { return running_; }
  int Rate() const { return rate_; }
  int Channels() const { return channels_; }
  int Opens() const { return opens_; }
  std::size_t Period() const { return 512; }

  // Interleaved samples handed over since the output was opened or Clear() was called.
  const std::vector<std::int16_t>& Heard() const { return heard_; }
  void Clear() { heard_.clear(); }

 private:
  friend class TManualAudioOutputProxy;
  void DropQueued();

  std::recursive_mutex lock_;
  TAudioOutput::Pull pull_;
  const void* driven_ = nullptr;  // the proxy opened last
  TAudioOutput::Lost lost_;
  std::string failText_;
  bool open_ = false;
  bool running_ = false;
  int rate_ = 0;
  int channels_ = 0;
  int opens_ = 0;
  std::vector<std::int16_t> heard_;
  std::size_t delay_ = 0;
  std::size_t queued_ = 0;
};
