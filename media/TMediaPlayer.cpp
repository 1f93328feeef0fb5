/*
 * Forwards open, play, pause, seek and similar requests to one device made by TMediaModule, and
 * tells listeners what came of them. Most requests follow one path: CheckOpen throws when no file
 * is open, Keep stores the device's result in error_, and Announce compares the player's present
 * state with the last one announced and reports the differences. The end of the sound arrives on
 * the output's thread instead, and is carried through the poster to WatchEnd, which polls until
 * the device has stopped playing.
 */
#include "TMediaPlayer.h"

#include "EAbort.h"
#include "EMCIDeviceError.h"
#include "TMediaModule.h"
#include "TProperty.h"

namespace {
const char* const kNotOpen = "No MCI device open";
}

TMediaPlayer::TMediaPlayer(TComponent* owner) : TComponent(owner) {}

TMediaPlayer::~TMediaPlayer() {
  if (device_) device_->Close();  // result ignored
}

bool TMediaPlayer::SetProperty(const std::string& name, const TPropValue& value) {
  using C = TMediaPlayer;
  // The player is never shown: its place is only checked as a number, not kept.
  const auto place = [](C&, int) {};
  static const TProperty<C> kProperties[] = {
      {"FileName", [](C& c, const std::string& v) { c.fileName_ = v; }},
      {"AutoOpen", [](C& c, bool v) { c.autoOpen_ = v; }},
      {"AutoRewind", [](C& c, bool v) { c.autoRewind_ = v; }},
      {"Visible", [](C& c, bool v) { c.visible_ = v; }},
      {"Left", place},
      {"Top", place},
      {"Width", place},
      {"Height", place},
      {"TabOrder", place},
  };
  return SetFromTable(kProperties, *this, name, value) || TComponent::SetProperty(name, value);
}

void TMediaPlayer::Loaded() {
  if (autoOpen_) Open();
}

void TMediaPlayer::SetOutputFactory(TAudioOutputFactory factory) {
  outputFactory_ = std::move(factory);
  factoryChanged_ = true;  // the open file keeps its output; the next Open takes the new one
}

void TMediaPlayer::CheckOpen() const {
  if (!device_ || !device_->IsOpen()) throw EMCIDeviceError(kNotOpen);
}

std::unique_ptr<TMediaBackend> TMediaPlayer::MakeDevice() {
  std::string text;
  std::unique_ptr<TMediaBackend> device = TMediaModule::CreateDevice(outputFactory_, text);
  if (!device) throw EMCIDeviceError(text);
  // Runs on the output's thread: the rest happens on the window's.
  device->SetEndHandler([this] {
    if (!poster_) return;
    // The posted function may run after the player is destroyed, so it holds only a weak
    // reference; lock() then yields null and nothing is called.
    std::weak_ptr<TMediaPlayer*> self = self_;
    poster_(0, [self] {
      if (const auto player = self.lock()) (*player)->EndReached();
    });
  });
  return device;
}

void TMediaPlayer::ThrowOpenError(int result, const TMediaBackend& device) {
  if (result == TMediaBackend::kAborted) throw EAbort();
  const std::string text = device.ErrorText();
  throw EMCIDeviceError(text.empty() ? "Unknown error code" : text);
}

void TMediaPlayer::Open() {
  if (device_) device_->Close();
  if (!device_ || factoryChanged_) {
    // The old device goes before the new one is made, so the two never exist at once here. If
    // MakeDevice throws, device_ stays null and the listeners hear that the earlier file is gone.
    device_.reset();
    try {
      device_ = MakeDevice();
    } catch (...) {
      Announce();
      throw;
    }
    factoryChanged_ = false;
  }
  error_ = device_->Open(fileName_, waiter_);
  if (error_ != 0) {
    if (error_ != TMediaBackend::kAborted) Announce();
    ThrowOpenError(error_, *device_);
  }
  Announce(true);
}

void TMediaPlayer::OpenInstead(const std::string& path) {
  std::unique_ptr<TMediaBackend> next = MakeDevice();
  const int result = next->Open(path, waiter_);
  // Until this check has passed, only next has been touched; a throw destroys it and leaves
  // device_, fileName_ and error_ as they were.
  if (result != 0) ThrowOpenError(result, *next);
  if (device_) device_->Close();
  device_ = std::move(next);
  factoryChanged_ = false;
  fileName_ = path;
  error_ = 0;
  Announce(true);
}

void TMediaPlayer::Close() {
  if (device_) Keep(device_->Close());
  Announce();
}

void TMediaPlayer::Play() {
  CheckOpen();
  bool jumped = false;
  // Position equals Length, both in milliseconds, when the sound is at its end; playing from there
  // would have nothing left to play.
  if (autoRewind_ && Position() == Length()) {
    Keep(device_->SeekToStart());
    jumped = true;
  }
  Keep(device_->Play());
  Announce(jumped);
}

int TMediaPlayer::AddListener(Listener listener) {
  listeners_.emplace_back(nextListener_, std::move(listener));
  return nextListener_++;
}

void TMediaPlayer::RemoveListener(int id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

TMediaPlayer::Seen TMediaPlayer::Now() {
  const bool open = device_ && device_->IsOpen();
  return {Mode(), open ? device_->Length() : 0, open ? fileName_ : std::string()};
}

void TMediaPlayer::Announce(bool jumped) {
  const Seen now = Now();
  // seen_ is replaced before any listener runs, so a listener that issues a request of its own is
  // compared with the new state and the same change is not reported twice.
  const Seen before = std::exchange(seen_, now);
  std::vector<TMediaChange> changes;
  if (now.file != before.file) changes.push_back(TMediaChange::File);
  if (now.length != before.length) changes.push_back(TMediaChange::Length);
  if (now.mode != before.mode) changes.push_back(TMediaChange::Mode);
  if (jumped) changes.push_back(TMediaChange::Position);
  // A listener may add or remove listeners: the ones there now hear of it.
  const auto listeners = listeners_;
  for (const TMediaChange change : changes) {
    for (const auto& l : listeners) l.second(*this, change);
  }
}

void TMediaPlayer::EndReached() {
  // The output still plays what it holds (a few tens of milliseconds): the mode turns to
  // stopped once it has.
  WatchEnd(40);
}

void TMediaPlayer::WatchEnd(int triesLeft) {
  // Ends the polling when the mode has left playing or the tries are used up: 40 tries of 25 ms
  // give about one second.
  if (Mode() != TMPModes::mpPlaying || triesLeft == 0 || !poster_) {
    Announce();
    return;
  }
  std::weak_ptr<TMediaPlayer*> self = self_;
  poster_(25, [self, triesLeft] {
    if (const auto player = self.lock()) (*player)->WatchEnd(triesLeft - 1);
  });
}

void TMediaPlayer::Pause() {
  CheckOpen();
  switch (device_->CurrentMode()) {
    case TMPModes::mpPlaying:
      Keep(device_->Pause());
      break;
    case TMPModes::mpPaused:
      Keep(device_->Resume());
      // When resuming fails, Play takes over from the current position; it announces for itself,
      // hence the return.
      if (error_ != 0) {
        Play();
        return;
      }
      break;
    default:
      break;
  }
  Announce();
}

void TMediaPlayer::Resume() {
  CheckOpen();
  Keep(device_->Resume());
  Announce();
}

void TMediaPlayer::Stop() {
  CheckOpen();
  Keep(device_->Stop());
  Announce();
}

void TMediaPlayer::Rewind() {
  CheckOpen();
  Keep(device_->SeekToStart());
  Announce(true);
}

std::int32_t TMediaPlayer::Length() {
  CheckOpen();
  return device_->Length();
}

std::int32_t TMediaPlayer::Position() {
  return device_ ? device_->Position() : 0;
}

void TMediaPlayer::SetPosition(std::int32_t ms) {
  CheckOpen();
  Keep(device_->Seek(ms));
  // A refused seek, such as one past the length, sets error_ and must not be reported as a jump.
  Announce(error_ == 0);
}

TMPModes TMediaPlayer::Mode() {
  return device_ ? device_->CurrentMode() : TMPModes::mpNotReady;
}

std::string TMediaPlayer::TakeInterruption() {
  return device_ ? device_->TakeInterruption() : std::string();
}

std::string TMediaPlayer::Notice() const {
  return device_ && device_->IsOpen() ? device_->Notice() : std::string();
}

TSoundTags TMediaPlayer::Tags() const {
  return device_ && device_->IsOpen() ? device_->Tags() : TSoundTags();
}

std::string TMediaPlayer::ErrorMessage() const {
  if (error_ == 0) return "The operation completed successfully";
  // The device's text counts only while its last failure is still the one kept here; otherwise it
  // would describe a different error.
  if (device_ && device_->LastError() == error_ && !device_->ErrorText().empty()) {
    return device_->ErrorText();
  }
  return "Unknown error code";
}
