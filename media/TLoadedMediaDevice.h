/*
 * Adapts TMediaDevice to the abstract TMediaBackend by plain forwarding. Callers hold only the
 * base pointer that Create returns, and each call goes straight to device_, which does its own
 * locking and keeps all state, so no rule about modes or errors belongs here.
 */
#pragma once

#include "TMediaBackend.h"
#include "TMediaDevice.h"

// TMediaDevice behind the media player's interface: what the media module hands out.
class TLoadedMediaDevice : public TMediaBackend {
 public:
  // An empty factory is allowed: TMediaDevice then falls back to TChosenAudioOutput.
  explicit TLoadedMediaDevice(TAudioOutputFactory outputs) : device_(std::move(outputs)) {}

  // With an empty wait the file is prepared on the caller's thread; otherwise a detached thread
  // does it while wait runs.
  int Open(const std::string& path, const Waiter& wait) override {
    return device_.Open(path, wait);
  }
  int Close() override { return device_.Close(); }
  int Play() override { return device_.Play(); }
  int Pause() override { return device_.Pause(); }
  int Resume() override { return device_.Resume(); }
  int Stop() override { return device_.Stop(); }
  int SeekToStart() override { return device_.SeekToStart(); }
  int Seek(std::int32_t ms) override { return device_.Seek(ms); }
  bool IsOpen() const override { return device_.IsOpen(); }
  std::int32_t Length() override { return device_.Length(); }
  std::int32_t Position() override { return device_.Position(); }
  TMPModes CurrentMode() override { return device_.CurrentMode(); }
  int LastError() const override { return device_.LastError(); }
  std::string ErrorText() const override { return device_.ErrorText(); }
  std::string Notice() const override { return device_.Notice(); }
  TSoundTags Tags() const override { return device_.Tags(); }
  std::string TakeInterruption() override { return device_.TakeInterruption(); }
  void SetEndHandler(std::function<void()> handler) override {
    device_.SetEndHandler(std::move(handler));
  }

  static std::unique_ptr<TMediaBackend> Create(TAudioOutputFactory outputs);

 private:
  TMediaDevice device_;
};
