#include "TPipeWireOutput.h"

#include <pipewire/pipewire.h>
#include <pthread.h>
#include <spa/param/audio/format-utils.h>
#include <time.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {

std::int64_t MonotonicNs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);  // PipeWire's clock: its times compare with ours
  return std::int64_t{now.tv_sec} * 1000000000 + now.tv_nsec;
}

void InitPipeWire() {
  static std::once_flag once;
  std::call_once(once, [] { pw_init(nullptr, nullptr); });
}

// PipeWire's method macros are GNU statement expressions, which -Wpedantic names: the calls
// that use them are made here only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
spa_source* AddEvent(pw_loop* loop, spa_source_event_func_t run, void* data) {
  return pw_loop_add_event(loop, run, data);
}
void SignalEvent(pw_loop* loop, spa_source* event) {
  pw_loop_signal_event(loop, event);
}
spa_source* AddTimer(pw_loop* loop, spa_source_timer_func_t run, void* data) {
  return pw_loop_add_timer(loop, run, data);
}
void ArmTimer(pw_loop* loop, spa_source* timer, std::chrono::nanoseconds after) {
  timespec value{};
  value.tv_sec = static_cast<time_t>(after.count() / 1000000000);
  value.tv_nsec = static_cast<long>(after.count() % 1000000000);
  pw_loop_update_timer(loop, timer, &value, nullptr, false);
}
void DestroySource(pw_loop* loop, spa_source* source) {
  pw_loop_destroy_source(loop, source);
}
void AddCoreListener(pw_core* core, spa_hook* hook, const pw_core_events* events, void* data) {
  pw_core_add_listener(core, hook, events, data);
}
int SyncCore(pw_core* core) {
  return pw_core_sync(core, PW_ID_CORE, 0);
}
void AddRegistryListener(pw_registry* registry, spa_hook* hook, const pw_registry_events* events,
                         void* data) {
  pw_registry_add_listener(registry, hook, events, data);
}
#pragma GCC diagnostic pop

// Who plays, for the desktop's volume controls and the server's rules: the application's
// name, its desktop entry (whose id is also the icon's name), and that it plays music.
pw_properties* WhoPlays() {
  return pw_properties_new(PW_KEY_APP_NAME, "Brookwave", PW_KEY_APP_ID, BROOKWAVE_APP_ID,
                           PW_KEY_APP_ICON_NAME, BROOKWAVE_APP_ID, nullptr);
}

}  // namespace

struct TPipeWireOutput::Pw {
  pw_thread_loop* loop = nullptr;
  pw_context* context = nullptr;
  pw_core* core = nullptr;
  pw_stream* stream = nullptr;  // written under the output's lock
  spa_source* wake = nullptr;
  spa_source* retry = nullptr;  // a connection tried again
  spa_hook coreListener{};
  spa_hook streamListener{};
  // Open's question to the server, answered on the loop's thread.
  int syncSeq = -1;
  bool synced = false;
  bool sinkFound = false;

  pw_loop* Loop() const { return pw_thread_loop_get_loop(loop); }
};

struct TPipeWireOutput::Events {
  static void Process(void* self) { static_cast<TPipeWireOutput*>(self)->Process(); }

  static void StreamState(void* data, pw_stream_state, pw_stream_state state, const char*) {
    if (state != PW_STREAM_STATE_ERROR) return;
    auto* self = static_cast<TPipeWireOutput*>(data);
    std::lock_guard<std::recursive_mutex> guard(self->lock_);
    self->Lose();
  }

  static void CoreDone(void* data, std::uint32_t id, int seq) {
    auto* self = static_cast<TPipeWireOutput*>(data);
    if (id != PW_ID_CORE || seq != self->pw_->syncSeq) return;
    self->pw_->synced = true;
    pw_thread_loop_signal(self->pw_->loop, false);
  }

  static void CoreError(void* data, std::uint32_t id, int, int res, const char*) {
    // The connection itself failed: the server went away (or ended it).
    if (id != PW_ID_CORE || res != -EPIPE) return;
    auto* self = static_cast<TPipeWireOutput*>(data);
    {
      std::lock_guard<std::recursive_mutex> guard(self->lock_);
      self->Lose();
    }
    pw_thread_loop_signal(self->pw_->loop, false);  // an Open waiting for an answer
  }

  static void Global(void* data, std::uint32_t, std::uint32_t, const char* type, std::uint32_t,
                     const spa_dict* props) {
    if (std::strcmp(type, PW_TYPE_INTERFACE_Node) != 0 || props == nullptr) return;
    const char* kind = spa_dict_lookup(props, PW_KEY_MEDIA_CLASS);
    if (kind != nullptr && std::strcmp(kind, "Audio/Sink") == 0) {
      static_cast<TPipeWireOutput*>(data)->pw_->sinkFound = true;
    }
  }

  static void Wake(void* self, std::uint64_t) { static_cast<TPipeWireOutput*>(self)->Reconcile(); }

  static constexpr pw_core_events kCore = [] {
    pw_core_events e{};
    e.version = PW_VERSION_CORE_EVENTS;
    e.done = &CoreDone;
    e.error = &CoreError;
    return e;
  }();
  static constexpr pw_stream_events kStream = [] {
    pw_stream_events e{};
    e.version = PW_VERSION_STREAM_EVENTS;
    e.state_changed = &StreamState;
    e.process = &Process;
    return e;
  }();
  static constexpr pw_registry_events kRegistry = [] {
    pw_registry_events e{};
    e.version = PW_VERSION_REGISTRY_EVENTS;
    e.global = &Global;
    return e;
  }();
};

TPipeWireOutput::TPipeWireOutput() = default;

TPipeWireOutput::~TPipeWireOutput() {
  Close();
}

void TPipeWireOutput::SetSourceFile(const std::string& path) {
  streamName_ = std::filesystem::path(path).filename().string();
}

std::string TPipeWireOutput::Open(int rate, int channels, Pull pull) {
  Close();
  rate_ = rate;
  channels_ = channels;
  InitPipeWire();
  pw_ = std::make_unique<Pw>();
  pw_->loop = pw_thread_loop_new("pw-output", nullptr);
  if (pw_->loop == nullptr) {
    Close();
    return "PipeWire: no thread for its loop";
  }
  // client-rt.conf: the process callback runs on a thread with real-time priority where the
  // system grants it, so a busy machine does not make the sound skip.
  pw_properties* props = WhoPlays();
  pw_properties_set(props, PW_KEY_CONFIG_NAME, "client-rt.conf");
  pw_->context = pw_context_new(pw_->Loop(), props, 0);
  if (pw_->context == nullptr) {
    Close();
    return "PipeWire: " + std::string(std::strerror(errno));
  }
  pw_->wake = AddEvent(pw_->Loop(), &Events::Wake, this);
  pw_->retry = AddTimer(pw_->Loop(), &Events::Wake, this);
  if (pw_->wake == nullptr || pw_->retry == nullptr || !Connect()) {
    Close();
    return "no PipeWire server";
  }
  std::string reason = FindSink();
  if (!reason.empty()) {
    Close();
    return reason;
  }
  pull_ = std::move(pull);
  return {};
}

std::string TPipeWireOutput::FindSink() {
  pw_thread_loop_lock(pw_->loop);
  if (pw_thread_loop_start(pw_->loop) != 0) {
    pw_thread_loop_unlock(pw_->loop);
    return "PipeWire: its loop did not start";
  }
  pw_registry* registry = pw_core_get_registry(pw_->core, PW_VERSION_REGISTRY, 0);
  spa_hook listener{};
  if (registry != nullptr) {
    AddRegistryListener(registry, &listener, &Events::kRegistry, this);
    // The registry lists every object before the answer to a sync that follows it.
    pw_->syncSeq = SyncCore(pw_->core);
    while (!pw_->synced && !serverGone_) {
      if (pw_thread_loop_timed_wait(pw_->loop, kAnswerSeconds) != 0) break;
    }
    spa_hook_remove(&listener);
    pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry));
  }
  const bool answered = pw_->synced && !serverGone_;
  pw_thread_loop_unlock(pw_->loop);
  if (!answered) return "the PipeWire server did not answer";
  if (!pw_->sinkFound) return "the PipeWire server plays no sound";
  return {};
}

void TPipeWireOutput::Close() {
  if (!pw_) return;
  // Once the loop's thread has ended, this thread is the only one to touch the objects; the
  // real-time thread ends with the context.
  if (pw_->loop != nullptr) pw_thread_loop_stop(pw_->loop);
  if (pw_->stream != nullptr) DestroyStream();
  if (pw_->core != nullptr) Disconnect();
  if (pw_->wake != nullptr) DestroySource(pw_->Loop(), pw_->wake);
  if (pw_->retry != nullptr) DestroySource(pw_->Loop(), pw_->retry);
  if (pw_->context != nullptr) pw_context_destroy(pw_->context);
  if (pw_->loop != nullptr) pw_thread_loop_destroy(pw_->loop);
  pw_.reset();
  pull_ = nullptr;
  running_ = closing_ = closeAsked_ = serverGone_ = false;
  connectFailingSinceNs_ = -1;
  written_.Forget();
}

bool TPipeWireOutput::Connect() {
  pw_->core = pw_context_connect(pw_->context, WhoPlays(), 0);
  if (pw_->core == nullptr) return false;
  AddCoreListener(pw_->core, &pw_->coreListener, &Events::kCore, this);
  std::lock_guard<std::recursive_mutex> guard(lock_);
  serverGone_ = false;
  return true;
}

void TPipeWireOutput::Disconnect() {
  spa_hook_remove(&pw_->coreListener);
  pw_core_disconnect(pw_->core);
  pw_->core = nullptr;
}

bool TPipeWireOutput::CreateStream() {
  pw_properties* props = WhoPlays();
  pw_properties_set(props, PW_KEY_MEDIA_TYPE, "Audio");
  pw_properties_set(props, PW_KEY_MEDIA_CATEGORY, "Playback");
  pw_properties_set(props, PW_KEY_MEDIA_ROLE, "Music");
  pw_properties_set(props, PW_KEY_NODE_NAME, "Brookwave");
  // Quanta as long as the other outputs' periods, unless another stream needs them shorter.
  pw_properties_setf(props, PW_KEY_NODE_LATENCY, "%d/%d", PeriodFrames(rate_), rate_);
  pw_stream* stream = pw_stream_new(pw_->core, streamName_.c_str(), props);
  if (stream == nullptr) return false;
  pw_->streamListener = {};
  pw_stream_add_listener(stream, &pw_->streamListener, &Events::kStream, this);
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    pw_->stream = stream;
    closing_ = closeAsked_ = false;
    idleSinceNs_ = lastFilledNs_ = -1;
    written_.Forget();
    time_ = {};
  }
  spa_audio_info_raw info{};
  info.format = SPA_AUDIO_FORMAT_S16;
  info.rate = static_cast<std::uint32_t>(rate_);
  info.channels = static_cast<std::uint32_t>(channels_);
  if (channels_ == 1) {
    info.position[0] = SPA_AUDIO_CHANNEL_MONO;
  } else if (channels_ == 2) {
    info.position[0] = SPA_AUDIO_CHANNEL_FL;
    info.position[1] = SPA_AUDIO_CHANNEL_FR;
  } else {
    info.flags = SPA_AUDIO_FLAG_UNPOSITIONED;
  }
  std::uint8_t buffer[1024];
  spa_pod_builder builder{};
  spa_pod_builder_init(&builder, buffer, sizeof buffer);
  const spa_pod* params[] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
  // Process runs on PipeWire's real-time thread: the one wake-up per quantum.
  const auto flags = static_cast<pw_stream_flags>(
      PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS);
  if (pw_stream_connect(stream, PW_DIRECTION_OUTPUT, PW_ID_ANY, flags, params, 1) < 0) {
    DestroyStream();
    return false;
  }
  return true;
}

void TPipeWireOutput::DestroyStream() {
  {
    std::lock_guard<std::recursive_mutex> guard(lock_);
    closing_ = true;  // nothing more is pulled into it
  }
  // Waits for a process call under way on the real-time thread.
  spa_hook_remove(&pw_->streamListener);
  pw_stream_destroy(pw_->stream);
  std::lock_guard<std::recursive_mutex> guard(lock_);
  pw_->stream = nullptr;
  closing_ = closeAsked_ = false;
  idleSinceNs_ = -1;
  written_.Forget();
  time_ = {};
}

void TPipeWireOutput::Wake() {
  SignalEvent(pw_->Loop(), pw_->wake);
}

void TPipeWireOutput::Reconcile() noexcept {
  enum class Step { kNone, kTearDown, kEnd, kConnect, kStart };
  while (true) {
    Step step = Step::kNone;
    {
      std::lock_guard<std::recursive_mutex> guard(lock_);
      if (serverGone_ && (pw_->stream != nullptr || pw_->core != nullptr)) {
        step = Step::kTearDown;
      } else if (pw_->stream != nullptr && closeAsked_ && !running_) {
        step = Step::kEnd;
      } else if (pw_->stream == nullptr && running_) {
        step = pw_->core == nullptr ? Step::kConnect : Step::kStart;
      }
      // From this decision on nothing is pulled into a stream that is to end: a play that
      // comes meanwhile is made a new one.
      if (step == Step::kTearDown || step == Step::kEnd) closing_ = true;
    }
    bool failed = false;
    switch (step) {
      case Step::kNone:
        connectFailingSinceNs_ = -1;
        return;
      case Step::kTearDown:
        if (pw_->stream != nullptr) DestroyStream();
        if (pw_->core != nullptr) Disconnect();
        break;
      case Step::kEnd:
        DestroyStream();
        break;
      case Step::kConnect:
        if (Connect()) {
          connectFailingSinceNs_ = -1;
          break;
        }
        // A server being restarted is back within a moment: tried again for a while before
        // the play that asked for it fails.
        if (connectFailingSinceNs_ < 0) connectFailingSinceNs_ = MonotonicNs();
        if (MonotonicNs() - connectFailingSinceNs_ <
            std::chrono::duration_cast<std::chrono::nanoseconds>(kReconnectPatience).count()) {
          ArmTimer(pw_->Loop(), pw_->retry, kReconnectRetry);
          return;
        }
        connectFailingSinceNs_ = -1;
        failed = true;
        break;
      case Step::kStart:
        failed = !CreateStream();
        break;
    }
    if (failed) {
      // Still no server (or it refused the stream): the play that asked for it ends as if
      // the server had gone while playing.
      std::lock_guard<std::recursive_mutex> guard(lock_);
      serverGone_ = false;
      Lose();
    }
  }
}

void TPipeWireOutput::Lose() noexcept {
  if (serverGone_) return;
  serverGone_ = true;
  closing_ = true;
  running_ = false;
  // Buffered() still counts what was held while the device hears of it; an output still
  // opening has no device to tell.
  if (lost_ && pull_) {
    try {
      lost_();
    } catch (...) {
    }
  }
  written_.Forget();
  time_ = {};
  Wake();
}

std::string TPipeWireOutput::SetRunning(bool running) {
  if (!running) {
    // What was handed over plays out; the stream goes once it has been idle a while.
    running_ = false;
    return {};
  }
  if (!pull_ || !pw_) return "the output is not open";
  running_ = true;
  closeAsked_ = false;
  idleSinceNs_ = -1;
  if (pw_->stream == nullptr || closing_ || serverGone_) Wake();
  return {};
}

void TPipeWireOutput::Drop() {
  running_ = false;
  written_.Forget();
  if (pw_ && pw_->stream != nullptr && !closeAsked_) {
    closeAsked_ = true;
    Wake();
  }
}

std::size_t TPipeWireOutput::UnheardNow() const {
  return written_.Sound(TUnheardSound::Pending(time_, rate_, MonotonicNs()));
}

std::size_t TPipeWireOutput::Buffered() {
  return pw_ ? UnheardNow() : 0;
}

// On PipeWire's real-time thread, inside C frames: nothing may leave it as an exception. A
// pull that fails counts as the end of the sound.
void TPipeWireOutput::Process() noexcept {
  // PipeWire leaves its real-time thread unnamed: named for top and the benchmarks.
  static thread_local const bool named = pthread_setname_np(pthread_self(), "pw-data") == 0;
  (void)named;
  std::lock_guard<std::recursive_mutex> guard(lock_);
  pw_stream* stream = pw_->stream;
  if (stream == nullptr) return;
  // A server that was held up a moment (a busy machine) catches up by running its cycles
  // back to back, and may call twice in one cycle; PipeWire 0.3 then plays only the last
  // buffer filled in such a run, and the file would skip ahead unheard. So a call that comes
  // within a quarter of a quantum of the last one filled gets nothing: the server plays a
  // moment of silence, and the sound goes on where it was.
  const std::int64_t calledNs = MonotonicNs();
  const std::int64_t quarterNs = lastFilledFrames_ * 250000000 / rate_;
  if (lastFilledNs_ >= 0 && calledNs - lastFilledNs_ < quarterNs) return;
  pw_buffer* buffer = pw_stream_dequeue_buffer(stream);
  if (buffer == nullptr) return;
  spa_data& data = buffer->buffer->datas[0];
  const std::size_t stride = sizeof(std::int16_t) * static_cast<std::size_t>(channels_);
  if (data.data == nullptr || data.chunk == nullptr) {
    pw_stream_queue_buffer(stream, buffer);
    return;
  }
  std::size_t frames = data.maxsize / stride;
  if (buffer->requested > 0) frames = std::min<std::size_t>(frames, buffer->requested);
  auto* dst = static_cast<std::int16_t*>(data.data);
  // Nothing yet: a quantum of silence, and the next one asks again.
  const std::size_t got = closing_ ? 0 : Take(pull_, dst, frames, running_);
  std::memset(dst + got * static_cast<std::size_t>(channels_), 0, (frames - got) * stride);
  data.chunk->offset = 0;
  data.chunk->stride = static_cast<std::int32_t>(stride);
  data.chunk->size = static_cast<std::uint32_t>(frames * stride);
  buffer->size = frames;  // what the server counts as queued: frames
  lastFilledNs_ = calledNs;
  lastFilledFrames_ = static_cast<std::int64_t>(frames);
  written_.Wrote(got, true);
  written_.Wrote(frames - got, false);
  pw_stream_queue_buffer(stream, buffer);

  pw_time time{};
  if (pw_stream_get_time_n(stream, &time, sizeof time) == 0) {
    time_ = {time.now, time.rate.num, time.rate.denom, time.delay, time.queued, time.buffered};
  }
  // A stopped stream that has played everything out goes after a while.
  const std::int64_t now = calledNs;  // the clock read once per call, on the audio path
  if (running_ || closing_ || written_.Sound(TUnheardSound::Pending(time_, rate_, now)) > 0) {
    idleSinceNs_ = -1;
  } else if (idleSinceNs_ < 0) {
    idleSinceNs_ = now;
  } else if (!closeAsked_ &&
             now - idleSinceNs_ >=
                 std::chrono::duration_cast<std::chrono::nanoseconds>(kIdleHold).count()) {
    closeAsked_ = true;
    Wake();
  }
}
