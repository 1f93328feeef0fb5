#pragma once

#include <SDL2/SDL.h>

#include <chrono>
#include <mutex>

#include "TAudioOutput.h"

// The real output: one SDL audio device for the file's rate and channels (SDL converts to
// whatever the sound server wants). The device exists only while sound plays: once a stop's
// last sound has been heard it is closed and SDL's audio shut down, so no thread runs and no
// stream stays connected to a sound server while nothing plays; starting opens it again. Open only
// checks, by opening and closing once, that a device can be had.
class TSdlAudioOutput : public TAudioOutput {
 public:
  TSdlAudioOutput() = default;
  ~TSdlAudioOutput() override;
  TSdlAudioOutput(const TSdlAudioOutput&) = delete;
  TSdlAudioOutput& operator=(const TSdlAudioOutput&) = delete;

  std::string Open(int rate, int channels, Pull pull) override;
  void Close() override;
  std::string SetRunning(bool running) override;
  std::size_t Buffered() override;
  void Lock() override;
  void Unlock() override;

  void Drop() override;

  // Frames SDL asks for at each wake-up of its audio thread, at this rate.
  static int PeriodFrames(int rate);
  static constexpr std::chrono::milliseconds kLongestPeriod{50};
  // How long a stopped device stays open after the last sound handed over should have been
  // heard: the estimate of what is heard can run a little ahead of the sound server.
  static constexpr std::chrono::milliseconds kCloseMargin{30};

 private:
  using Clock = std::chrono::steady_clock;

  static void Callback(void* self, Uint8* stream, int len) noexcept;
  std::string OpenDevice(bool start);
  void CloseDevice();
  std::size_t BufferedAt(Clock::time_point now) const;
  bool HeardAllBy(Clock::time_point now) const;

  Pull pull_;
  int rate_ = 0;
  int channels_ = 0;
  SDL_AudioDeviceID device_ = 0;  // only touched on the caller's thread

  // The hand-off with SDL's thread. Recursive: the device nests requests.
  std::recursive_mutex lock_;
  int depth_ = 0;              // how deep the caller's thread holds lock_
  bool running_ = false;       // pull is called
  bool closeSoon_ = false;     // stopped: close the device once the lock is released
  bool writesAtOnce_ = false;  // the driver hands each period on before the next wake-up
  // The sound handed over is heard at the sample rate from the first wake-up on; what is
  // still queued is the queue at the last wake-up minus the time passed since.
  Clock::time_point lastWake_{};
  std::size_t queuedAtWake_ = 0;
};
