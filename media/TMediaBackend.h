#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "TAudioOutput.h"
#include "TMPModes.h"
#include "TSoundTags.h"

// The device layer as the media player sees it. The device itself (FFmpeg, the outputs) lives in a
// module that the program loads only when it is first needed (TMediaModule); this is the
// whole of what crosses into it. The commands are those of TMediaDevice.
class TMediaBackend {
 public:
  // See TMediaDevice::Waiter and Open.
  using Waiter = std::function<bool(const std::function<bool()>& done,
                                    const std::function<std::uint64_t()>& progress)>;
  // The error of an open given up because the program is closing.
  static constexpr int kAborted = 20;
  // How long an open may read nothing before the waiter stops waiting for it.
  static constexpr std::chrono::seconds kStallLimit{5};

  virtual ~TMediaBackend() = default;
  virtual int Open(const std::string& path, const Waiter& wait) = 0;
  virtual int Close() = 0;
  virtual int Play() = 0;
  virtual int Pause() = 0;
  virtual int Resume() = 0;
  virtual int Stop() = 0;
  virtual int SeekToStart() = 0;
  virtual int Seek(std::int32_t ms) = 0;
  virtual bool IsOpen() const = 0;
  virtual std::int32_t Length() = 0;
  virtual std::int32_t Position() = 0;
  virtual TMPModes CurrentMode() = 0;
  virtual int LastError() const = 0;
  virtual std::string ErrorText() const = 0;
  virtual std::string Notice() const = 0;
  virtual TSoundTags Tags() const = 0;
  virtual std::string TakeInterruption() = 0;
  // Called on the output's thread, under its lock, when the sound has been handed over to
  // its end: the mode turns to stopped once the output has played it out.
  virtual void SetEndHandler(std::function<void()> handler) = 0;
};

// Makes a device that plays through outputs from the given factory (the system's own when
// empty: TChosenAudioOutput).
using TMediaBackendFactory =
    std::function<std::unique_ptr<TMediaBackend>(TAudioOutputFactory outputs)>;
