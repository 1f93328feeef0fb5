#include "TSdlAudioOutput.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstring>

namespace {

// With no sound server running, SDL falls back to ALSA, whose library prints several lines
// to stderr on every failed open before SDL reports the failure. The user sees our own error
// text instead, so libasound's printer is replaced by one that drops the lines. We link
// libasound for this one call: SDL loads the same shared library at run time, so the handler
// applies to it. Redirecting stderr would also hide messages that are not ours to hide.
void DropAlsaMessage(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa() {
  static const bool done = [] {
    snd_lib_error_set_handler(&DropAlsaMessage);
    return true;
  }();
  (void)done;
}

std::string SdlError() {
  const char* text = SDL_GetError();
  return (text != nullptr && *text != '\0') ? std::string(text) : std::string("no reason given");
}

}  // namespace

TSdlAudioOutput::~TSdlAudioOutput() {
  Close();
}

std::string TSdlAudioOutput::Open(int rate, int channels, Pull pull) {
  Close();
  QuietAlsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    return "No audio output is available on this system (" + SdlError() + ")";
  }
  initialised_ = true;
  pull_ = std::move(pull);
  channels_ = channels;

  SDL_AudioSpec want;
  std::memset(&want, 0, sizeof want);
  want.freq = rate;
  want.format = AUDIO_S16SYS;
  want.channels = static_cast<Uint8>(channels);
  // About 20 ms at 48 kHz: small enough that the position follows what is heard.
  want.samples = 1024;
  want.callback = &TSdlAudioOutput::Callback;
  want.userdata = this;
  SDL_AudioSpec have;
  // No allowed changes: SDL converts our format to the device's, so frame counts stay ours.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    const char* driver = SDL_GetCurrentAudioDriver();
    std::string reason = SdlError();
    if (driver != nullptr) reason = std::string(driver) + ": " + reason;
    Close();
    return "No audio output device could be opened (" + reason + ")";
  }
  return {};
}

void TSdlAudioOutput::Close() {
  if (device_ != 0) {
    SDL_CloseAudioDevice(device_);  // joins SDL's audio thread
    device_ = 0;
  }
  if (initialised_) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    initialised_ = false;
  }
  pull_ = nullptr;
}

void TSdlAudioOutput::SetRunning(bool running) {
  if (device_ != 0) SDL_PauseAudioDevice(device_, running ? 0 : 1);
}

void TSdlAudioOutput::Lock() {
  if (device_ != 0) SDL_LockAudioDevice(device_);
}

void TSdlAudioOutput::Unlock() {
  if (device_ != 0) SDL_UnlockAudioDevice(device_);
}

// Runs on SDL's audio thread, inside C frames: nothing may leave it as an exception. A pull
// that fails counts as the end of the sound.
void TSdlAudioOutput::Callback(void* self, Uint8* stream, int len) noexcept {
  auto* out = static_cast<TSdlAudioOutput*>(self);
  const std::size_t frameBytes = sizeof(std::int16_t) * static_cast<std::size_t>(out->channels_);
  const std::size_t frames = static_cast<std::size_t>(len) / frameBytes;
  auto* dst = reinterpret_cast<std::int16_t*>(stream);
  std::size_t got = 0;
  try {
    got = out->pull_ ? std::min(out->pull_(dst, frames), frames) : 0;
  } catch (...) {
    got = 0;
  }
  if (got < frames) {
    std::memset(stream + got * frameBytes, 0, static_cast<std::size_t>(len) - got * frameBytes);
  }
  // Nothing left: pause so SDL stops calling us (SDL's device lock is recursive, and we are
  // inside it here).
  if (got == 0) SDL_PauseAudioDevice(out->device_, 1);
}
