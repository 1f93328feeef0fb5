#include "TSdlAudioOutput.h"

#include <alsa/asoundlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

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

// Who the sound server is told plays, for its volume controls and its rules: the
// application's name, its desktop entry (whose id names its icon too), and that it plays
// music. SDL 2 has hints for the name and the role, but its PulseAudio driver passes on no
// role; the rest reaches SDL's PipeWire driver through PIPEWIRE_PROPS and its PulseAudio one
// through PULSE_PROP_*, which the sound libraries read as a stream connects. What the user
// has set in the environment stands.
void TellTheSoundServerWhoPlays() {
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, "Brookwave");
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_ROLE, "Music");
  static const bool once = [] {
    // Under SdlAudioCalls(), before the first sound library is loaded.
    setenv("PIPEWIRE_PROPS",
           "{ application.icon-name = \"" BROOKWAVE_APP_ID "\" application.id = \"" BROOKWAVE_APP_ID
           "\" }",
           0);
    setenv("PULSE_PROP_application.icon_name", BROOKWAVE_APP_ID, 0);
    setenv("PULSE_PROP_application.id", BROOKWAVE_APP_ID, 0);
    setenv("PULSE_PROP_media.role", "music", 0);
    return true;
  }();
  (void)once;
}

// Every SDL audio call of the process: SDL's audio part keeps its devices and its start-up
// count in plain variables.
std::mutex& SdlAudioCalls() {
  static std::mutex calls;
  return calls;
}

}  // namespace

TSdlAudioOutput::~TSdlAudioOutput() {
  Close();
}

std::string TSdlAudioOutput::Open(int rate, int channels, Pull pull) {
  Close();
  rate_ = rate;
  channels_ = channels;
  std::string text = OpenDevice(false);
  if (!text.empty()) return text;
  pull_ = std::move(pull);
  // Only a check: the device goes again at once (on the closing thread).
  Lock();
  closeSoon_ = true;
  Unlock();
  return {};
}

void TSdlAudioOutput::SetSourceFile(const std::string& path) {
  streamName_ = std::filesystem::path(path).filename().string();
}

void TSdlAudioOutput::Close() {
  std::shared_ptr<Link> link;
  Lock();
  running_ = false;
  closeSoon_ = false;
  SDL_AudioDeviceID closing = 0;
  {
    std::lock_guard<std::mutex> guard(state_);
    closing = Retire(link);
  }
  Unlock();
  if (closing != 0) CloseLater(closing, std::move(link));
  // After this no callback runs any more, and none refers to this output.
  WaitForClosing();
  pull_ = nullptr;
}

SDL_AudioDeviceID TSdlAudioOutput::Retire(std::shared_ptr<Link>& link) {
  const SDL_AudioDeviceID device = device_;
  if (device == 0) return 0;
  link_->retired = true;
  link = std::move(link_);
  device_ = 0;
  queuedAtWake_ = 0;
  return device;
}

std::string TSdlAudioOutput::OpenDevice(bool start) {
  if (device_ != 0) return {};
  // The last device closes first: the disk driver's file, or a sound server's stream, is
  // then handed on in order.
  WaitForClosing();
  QuietAlsa();
  std::lock_guard<std::mutex> calls(SdlAudioCalls());
  // SDL's audio brings its event part, which would otherwise take SIGINT and SIGTERM for
  // itself while sound plays and turn them into events nobody reads: the player could not be
  // ended that way.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  TellTheSoundServerWhoPlays();
  SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, streamName_.c_str());
  auto link = std::make_shared<Link>(Link{this});
  SDL_AudioSpec want;
  std::memset(&want, 0, sizeof want);
  want.freq = rate_;
  want.format = AUDIO_S16SYS;
  want.channels = static_cast<Uint8>(channels_);
  want.samples = static_cast<Uint16>(PeriodFrames(rate_));
  want.callback = &TSdlAudioOutput::Callback;
  want.userdata = link.get();
  // Opened with no allowed changes: SDL converts our format to the device's, so frame
  // counts stay ours.
  SDL_AudioSpec have;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    return "no sound system: " + SdlError();
  }
  SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    const char* driver = SDL_GetCurrentAudioDriver();
    std::string reason = SdlError();
    if (driver != nullptr) reason = std::string(driver) + ": " + reason;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return reason;
  }
  // The disk driver writes each period to its file as soon as we have filled it: the file
  // is what is heard, so nothing counts as buffered there.
  const char* driver = SDL_GetCurrentAudioDriver();
  {
    std::lock_guard<std::mutex> guard(state_);
    device_ = device;
    link_ = std::move(link);
    writesAtOnce_ = driver != nullptr && std::strcmp(driver, "disk") == 0;
    queuedAtWake_ = 0;
  }
  // Unpaused from the start and never paused again: pausing takes SDL's lock, which its
  // thread holds while it waits for ours in the callback. running_ decides what is played.
  if (start) SDL_PauseAudioDevice(device, 0);
  return {};
}

void TSdlAudioOutput::CloseLater(SDL_AudioDeviceID device, std::shared_ptr<Link> link) {
  WaitForClosing();
  auto close = [device, link] {
    std::lock_guard<std::mutex> calls(SdlAudioCalls());
    SDL_CloseAudioDevice(device);  // joins SDL's audio thread
    // Shutting the audio part down drops the connection to the sound server and its threads.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  };
  try {
    closer_ = std::thread(close);
  } catch (...) {
    close();  // no thread to be had: closed here, waiting as long as it takes
  }
}

void TSdlAudioOutput::WaitForClosing() {
  if (closer_.joinable()) closer_.join();
}

std::string TSdlAudioOutput::SetRunning(bool running) {
  if (!running) {
    // Closing now would not take back what SDL and the sound server hold: some drivers play
    // it out while they close, others drop it. Ask for no more, let it be heard, and close
    // once it has been (Unlock).
    running_ = false;
    return {};
  }
  if (!pull_) return "the output is not open";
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
  return device_ == 0 ? 0 : BufferedAt(Clock::now());
}

void TSdlAudioOutput::Lock() {
  std::unique_lock<std::mutex> guard(state_);
  const std::thread::id me = std::this_thread::get_id();
  if (depth_ > 0 && owner_ == me) {
    ++depth_;
    return;
  }
  released_.wait(guard, [this] { return depth_ == 0 && !inCallback_; });
  owner_ = me;
  depth_ = 1;
}

void TSdlAudioOutput::Unlock() {
  // The device is let go here rather than in SetRunning(false) or Drop(), once the caller is
  // done with it. A stopped device is let go once what it held has been heard.
  SDL_AudioDeviceID closing = 0;
  std::shared_ptr<Link> link;
  {
    std::lock_guard<std::mutex> guard(state_);
    if (depth_ == 1 && device_ != 0 && (closeSoon_ || (!running_ && HeardAllBy(Clock::now())))) {
      closeSoon_ = false;
      closing = Retire(link);
    }
    if (--depth_ == 0) owner_ = {};
  }
  released_.notify_all();
  if (closing != 0) CloseLater(closing, std::move(link));
}

// Runs on SDL's audio thread, inside C frames: nothing may leave it as an exception. A pull
// that fails counts as the end of the sound.
void TSdlAudioOutput::Callback(void* linkData, Uint8* stream, int len) noexcept {
  auto* link = static_cast<Link*>(linkData);
  TSdlAudioOutput* out = link->output;
  {
    std::unique_lock<std::mutex> guard(out->state_);
    out->released_.wait(guard,
                        [&] { return link->retired || (out->depth_ == 0 && !out->inCallback_); });
    if (link->retired) {
      guard.unlock();
      std::memset(stream, 0, static_cast<std::size_t>(len));
      return;
    }
    out->inCallback_ = true;
  }
  const std::size_t frameBytes = sizeof(std::int16_t) * static_cast<std::size_t>(out->channels_);
  const std::size_t frames = static_cast<std::size_t>(len) / frameBytes;
  // Nothing yet: a period of silence. Nothing left: no more asking, and the device closes
  // once what it holds has been heard.
  const std::size_t got =
      Take(out->pull_, reinterpret_cast<std::int16_t*>(stream), frames, out->running_);
  if (got < frames) {
    std::memset(stream + got * frameBytes, 0, static_cast<std::size_t>(len) - got * frameBytes);
  }
  if (got > 0) {
    const Clock::time_point now = Clock::now();
    out->queuedAtWake_ = out->BufferedAt(now) + got;
    out->lastWake_ = now;
  }
  {
    std::lock_guard<std::mutex> guard(out->state_);
    out->inCallback_ = false;
  }
  out->released_.notify_all();
}
