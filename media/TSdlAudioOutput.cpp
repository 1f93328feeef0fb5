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

int TSdlAudioOutput::PeriodFrames(int rate) {
  // The longest power of two that is no longer than kLongestPeriod at this rate: what a
  // stop still plays out, and the fewest wake-ups that allows.
  int frames = 64;
  while (frames < 32768 &&
         std::int64_t{frames} * 2 * 1000 <= std::int64_t{rate} * kLongestPeriod.count()) {
    frames *= 2;
  }
  return frames;
}

TSdlAudioOutput::~TSdlAudioOutput() {
  Close();
}

std::string TSdlAudioOutput::Open(int rate, int channels, Pull pull) {
  Close();
  rate_ = rate;
  channels_ = channels;
  std::string text = OpenDevice(false);
  CloseDevice();
  if (text.empty()) pull_ = std::move(pull);
  return text;
}

void TSdlAudioOutput::Close() {
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    running_ = false;
    closeSoon_ = false;
  }
  CloseDevice();
  pull_ = nullptr;
}

std::string TSdlAudioOutput::OpenDevice(bool start) {
  if (device_ != 0) return {};
  QuietAlsa();
  // SDL's audio brings its event part, which would otherwise take SIGINT and SIGTERM for
  // itself while sound plays and turn them into events nobody reads: the player could not be
  // ended that way.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    return "No audio output is available on this system (" + SdlError() + ")";
  }
  SDL_AudioSpec want;
  std::memset(&want, 0, sizeof want);
  want.freq = rate_;
  want.format = AUDIO_S16SYS;
  want.channels = static_cast<Uint8>(channels_);
  want.samples = static_cast<Uint16>(PeriodFrames(rate_));
  want.callback = &TSdlAudioOutput::Callback;
  want.userdata = this;
  SDL_AudioSpec have;
  // No allowed changes: SDL converts our format to the device's, so frame counts stay ours.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    const char* driver = SDL_GetCurrentAudioDriver();
    std::string reason = SdlError();
    if (driver != nullptr) reason = std::string(driver) + ": " + reason;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return "No audio output device could be opened (" + reason + ")";
  }
  // The disk driver writes each period to its file as soon as we have filled it: the file
  // is what is heard, so nothing counts as buffered there.
  const char* driver = SDL_GetCurrentAudioDriver();
  writesAtOnce_ = driver != nullptr && std::strcmp(driver, "disk") == 0;
  // Unpaused from the start and never paused again: pausing takes SDL's lock, which its
  // thread holds while it waits for ours in the callback. running_ decides what is played.
  if (start) SDL_PauseAudioDevice(device_, 0);
  return {};
}

void TSdlAudioOutput::CloseDevice() {
  if (device_ == 0) return;
  SDL_CloseAudioDevice(device_);  // joins SDL's audio thread
  device_ = 0;
  // Shutting the audio part down drops the connection to the sound server and its threads.
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  std::lock_guard<std::recursive_mutex> guard(lock_);
  queuedAtWake_ = 0;
}

std::string TSdlAudioOutput::SetRunning(bool running) {
  if (!running) {
    // Closing now would not take back what SDL and the sound server hold: some drivers play
    // it out while they close, others drop it. Ask for no more, let it be heard, and close
    // once it has been (Unlock).
    running_ = false;
    return {};
  }
  if (!pull_) return "The output is not open";
  closeSoon_ = false;
  if (device_ == 0) {
    std::string text = OpenDevice(true);
    if (!text.empty()) return text;
  }
  running_ = true;
  return {};
}

void TSdlAudioOutput::Drop() {
  running_ = false;
  closeSoon_ = device_ != 0;
}

bool TSdlAudioOutput::HeardAllBy(Clock::time_point now) const {
  if (writesAtOnce_ || queuedAtWake_ == 0) return true;
  const auto left = std::chrono::microseconds(static_cast<std::int64_t>(queuedAtWake_) * 1000000 /
                                              std::max(rate_, 1));
  return now >= lastWake_ + left + kCloseMargin;
}

std::size_t TSdlAudioOutput::BufferedAt(Clock::time_point now) const {
  if (writesAtOnce_ || queuedAtWake_ == 0) return 0;
  const auto played = std::chrono::duration_cast<std::chrono::microseconds>(now - lastWake_);
  const auto playedFrames = static_cast<std::size_t>(played.count() * rate_ / 1000000);
  return queuedAtWake_ > playedFrames ? queuedAtWake_ - playedFrames : 0;
}

std::size_t TSdlAudioOutput::Buffered() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  return device_ == 0 ? 0 : BufferedAt(Clock::now());
}

void TSdlAudioOutput::Lock() {
  lock_.lock();
  ++depth_;
}

void TSdlAudioOutput::Unlock() {
  // The device is closed here rather than in SetRunning(false) or Drop(): closing waits for
  // SDL's thread, which may be waiting for this lock. A stopped device is closed once what
  // it held has been heard.
  const bool close =
      --depth_ == 0 && device_ != 0 && (closeSoon_ || (!running_ && HeardAllBy(Clock::now())));
  if (close) closeSoon_ = false;
  lock_.unlock();
  if (close) CloseDevice();
}

// Runs on SDL's audio thread, inside C frames: nothing may leave it as an exception. A pull
// that fails counts as the end of the sound.
void TSdlAudioOutput::Callback(void* self, Uint8* stream, int len) noexcept {
  auto* out = static_cast<TSdlAudioOutput*>(self);
  std::lock_guard<std::recursive_mutex> guard(out->lock_);
  const std::size_t frameBytes = sizeof(std::int16_t) * static_cast<std::size_t>(out->channels_);
  const std::size_t frames = static_cast<std::size_t>(len) / frameBytes;
  std::size_t got = 0;
  if (out->running_) {
    try {
      got = std::min(out->pull_(reinterpret_cast<std::int16_t*>(stream), frames), frames);
    } catch (...) {
      got = 0;
    }
    // Nothing left: stop asking. The device closes once what it holds has been heard.
    if (got == 0) out->running_ = false;
  }
  if (got < frames) {
    std::memset(stream + got * frameBytes, 0, static_cast<std::size_t>(len) - got * frameBytes);
  }
  if (got > 0) {
    const Clock::time_point now = Clock::now();
    out->queuedAtWake_ = out->BufferedAt(now) + got;
    out->lastWake_ = now;
  }
}
