/*
 * Finds the media library, loads it once and makes devices through its single entry function. The
 * load's result travels in a shared future: StartLoading fills it from a worker thread, or
 * CreateDevice fills it itself when no load was begun, and later calls reuse it. A linked factory,
 * once set, takes precedence over the library.
 */
#include "TMediaModule.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <future>
#include <mutex>
#include <vector>

namespace {

using Entry = TMediaBackend* (*)(const TAudioOutputFactory*) noexcept;

struct Loaded {
  Entry entry = nullptr;
  std::string error;
};

struct State {
  std::mutex lock;
  // Not valid until a load has begun; afterwards it keeps that load's result, a failure included,
  // so the library is not tried again.
  std::shared_future<Loaded> loading;
  TMediaBackendFactory linked;
};

// Made on first use: test programs register their linked devices from static initialisers.
State& Shared() {
  static State state;
  return state;
}

std::string ExecutableDir() {
  std::vector<char> path(PATH_MAX + 1);
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), PATH_MAX);
  if (n <= 0) return ".";
  // readlink adds no terminating zero, so the length comes from n. For /opt/app/bin/player the
  // function returns /opt/app/bin.
  std::string exe(path.data(), static_cast<std::size_t>(n));
  return exe.substr(0, exe.rfind('/'));
}

// The one place that knows where the module lives.
Loaded Load() {
  const std::string dir = ExecutableDir();
  std::string error;
  for (const std::string& candidate : {dir + "/" + TMediaModule::kFileName,
                                       dir + "/../lib/brookwave/" + TMediaModule::kFileName}) {
    if (::access(candidate.c_str(), F_OK) != 0) continue;
    // Kept loaded for the rest of the run: PipeWire, SDL and FFmpeg keep threads and state.
    void* handle = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
      const char* text = ::dlerror();
      error = text != nullptr ? text : candidate;
      continue;
    }
    if (auto entry = reinterpret_cast<Entry>(::dlsym(handle, TMediaModule::kEntry))) {
      return {entry, {}};
    }
    error = candidate + " has no entry point";
  }
  // The error is still empty here only when neither candidate passed the check for existence;
  // otherwise the last failure met is the one reported.
  if (error.empty()) error = std::string(TMediaModule::kFileName) + " was not found in " + dir;
  return {nullptr, error};
}

}  // namespace

void TMediaModule::StartLoading() {
  State& s = Shared();
  std::lock_guard<std::mutex> guard(s.lock);
  if (s.linked || s.loading.valid()) return;
  try {
    s.loading = std::async(std::launch::async, &Load).share();
  } catch (...) {
    // No thread to be had: CreateDevice loads on the caller's thread.
  }
}

std::unique_ptr<TMediaBackend> TMediaModule::CreateDevice(TAudioOutputFactory outputs,
                                                          std::string& error) {
  State& s = Shared();
  std::shared_future<Loaded> pending;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.linked) return s.linked(std::move(outputs));
    if (!s.loading.valid()) {
      std::promise<Loaded> now;
      now.set_value(Load());
      s.loading = now.get_future().share();
    }
    pending = s.loading;
  }
  // Waits outside the lock for a load still running on the worker. The reference stays good
  // because pending holds the shared state until return.
  const Loaded& loaded = pending.get();
  if (loaded.entry == nullptr) {
    error = "The sound module could not be loaded (" + loaded.error + ")";
    return nullptr;
  }
  std::unique_ptr<TMediaBackend> device(loaded.entry(&outputs));
  if (!device) error = "The sound module could not make a device";
  return device;
}

void TMediaModule::UseLinkedDevices(TMediaBackendFactory factory) {
  State& s = Shared();
  std::lock_guard<std::mutex> guard(s.lock);
  s.linked = std::move(factory);
}
