#pragma once

#include <SDL2/SDL.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "TAudioOutput.h"

// The real output: one SDL audio device for the file's rate and channels (SDL converts to
// whatever the sound server wants). The device exists only while sound plays: once a stop's
// last sound has been heard it is closed and SDL's audio shut down, so no thread runs and no
// stream stays connected to a sound server while nothing plays; starting opens it again. Open only
// checks, by opening and closing once, that a device can be had.
//
// Closing a device waits for SDL's thread to end, which takes up to three periods (it sleeps
// through the one it is in, then two more to let the sound drain): devices are closed on a
// thread of their own, so that no command waits for that. Opening again waits for the closing
// to end; every SDL audio call of the process is made under one lock, as SDL's audio part is
// not safe to enter from two threads at once.
class TSdlAudioOutput : public TAudioOutput {
 public:
  TSdlAudioOutput() = default;
  ~TSdlAudioOutput() override;
  TSdlAudioOutput(const TSdlAudioOutput&) = delete;
  TSdlAudioOutput& operator=(const TSdlAudioOutput&) = delete;

  std::string Open(int rate, int channels, Pull pull) override;
  // The stream's name at the sound server: the file's name.
  void SetSourceFile(const std::string& path) override;
  void Close() override;
  std::string SetRunning(bool running) override;
  std::size_t Buffered() override;
  void Lock() override;
  void Unlock() override;

  void Drop() override;

  // How long a stopped device stays open, giving silence, after the last sound handed over
  // should have been heard. SDL's PipeWire driver drops what the server has not played when
  // the device closes, and the server's own latency (its quantum, up to about 170 ms on a
  // desktop that saves power) is not known here.
  static constexpr std::chrono::milliseconds kCloseMargin{200};

 private:
  using Clock = std::chrono::steady_clock;

  // What SDL's thread of one device is handed: the output, and whether the device has been
  // let go. A device let go is never handed the lock again: its thread, which the closing
  // waits for, must not wait for a lock that the caller's thread may hold meanwhile.
  struct Link {
    TSdlAudioOutput* output;
    bool retired = false;  // guarded by state_
  };

  static void Callback(void* link, Uint8* stream, int len) noexcept;
  std::string OpenDevice(bool start);
  // With state_ held: lets the device go, so that its callbacks return at once; returns it
  // (0 when none is open) and its link, to be closed.
  SDL_AudioDeviceID Retire(std::shared_ptr<Link>& link);
  // Closes a device on the closing thread (here when no thread can be had).
  void CloseLater(SDL_AudioDeviceID device, std::shared_ptr<Link> link);
  void WaitForClosing();
  std::size_t BufferedAt(Clock::time_point now) const;
  bool HeardAllBy(Clock::time_point now) const;

  Pull pull_;
  std::string streamName_;
  int rate_ = 0;
  int channels_ = 0;
  // Only touched on the caller's thread, with the lock held where the callback reads them.
  SDL_AudioDeviceID device_ = 0;
  std::shared_ptr<Link> link_;
  std::thread closer_;

  // The lock of TAudioOutput, held either by the caller's thread (nested depth_ deep) or by
  // SDL's thread during a callback. state_ guards these fields, not the whole hold, so that a
  // device's thread can be told it was let go while it waits.
  std::mutex state_;
  std::condition_variable released_;
  std::thread::id owner_;
  int depth_ = 0;
  bool inCallback_ = false;

  // Under the lock:
  bool running_ = false;       // pull is called
  bool closeSoon_ = false;     // stopped: close the device once the lock is released
  bool writesAtOnce_ = false;  // the driver hands each period on before the next wake-up
  // The sound handed over is heard at the sample rate from the first wake-up on; what is
  // still queued is the queue at the last wake-up minus the time passed since.
  Clock::time_point lastWake_{};
  std::size_t queuedAtWake_ = 0;
};
