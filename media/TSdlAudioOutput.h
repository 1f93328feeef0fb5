#pragma once

#include <SDL2/SDL.h>

#include "TAudioOutput.h"

// The real output: one SDL audio device, opened for the file's rate and channels (SDL
// converts to whatever the sound server wants). While not running the device is paused, so
// our callback is not called at all.
class TSdlAudioOutput : public TAudioOutput {
 public:
  TSdlAudioOutput() = default;
  ~TSdlAudioOutput() override;

  std::string Open(int rate, int channels, Pull pull) override;
  void Close() override;
  void SetRunning(bool running) override;
  void Lock() override;
  void Unlock() override;

 private:
  static void Callback(void* self, Uint8* stream, int len) noexcept;

  Pull pull_;
  SDL_AudioDeviceID device_ = 0;
  int channels_ = 0;
  bool initialised_ = false;
};
