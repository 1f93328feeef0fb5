#include "TMediaPlayer.h"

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

void TMediaPlayer::Open() {
  if (device_) device_->Close();
  if (!device_ || factoryChanged_) {
    std::string text;
    device_ = TMediaModule::CreateDevice(outputFactory_, text);
    if (!device_) throw EMCIDeviceError(text);
    factoryChanged_ = false;
  }
  error_ = device_->Open(fileName_);
  if (error_ != 0) {
    const std::string& text = device_->ErrorText();
    throw EMCIDeviceError(text.empty() ? "Unknown error code" : text);
  }
}

void TMediaPlayer::Close() {
  if (device_) Keep(device_->Close());
}

void TMediaPlayer::Play() {
  CheckOpen();
  if (autoRewind_ && Position() == Length()) Rewind();
  Keep(device_->Play());
}

void TMediaPlayer::Pause() {
  CheckOpen();
  switch (device_->CurrentMode()) {
    case TMediaBackend::Mode::Playing:
      Keep(device_->Pause());
      break;
    case TMediaBackend::Mode::Paused:
      Keep(device_->Resume());
      if (error_ != 0) Play();
      break;
    default:
      break;
  }
}

void TMediaPlayer::Resume() {
  CheckOpen();
  Keep(device_->Resume());
}

void TMediaPlayer::Stop() {
  CheckOpen();
  Keep(device_->Stop());
}

void TMediaPlayer::Rewind() {
  CheckOpen();
  Keep(device_->SeekToStart());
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
}

TMPModes TMediaPlayer::Mode() {
  if (!device_) return TMPModes::mpNotReady;
  switch (device_->CurrentMode()) {
    case TMediaBackend::Mode::Stopped:
      return TMPModes::mpStopped;
    case TMediaBackend::Mode::Playing:
      return TMPModes::mpPlaying;
    case TMediaBackend::Mode::Paused:
      return TMPModes::mpPaused;
    case TMediaBackend::Mode::NotReady:
      break;
  }
  return TMPModes::mpNotReady;
}

std::string TMediaPlayer::Notice() const {
  return device_ && device_->IsOpen() ? device_->Notice() : std::string();
}

std::string TMediaPlayer::ErrorMessage() const {
  if (error_ == 0) return "The operation completed successfully";
  if (device_ && device_->LastError() == error_ && !device_->ErrorText().empty()) {
    return device_->ErrorText();
  }
  return "Unknown error code";
}
