#include "TLoadedMediaDevice.h"

static_assert(TMediaBackend::kAborted == TMediaDevice::kAborted);

TMediaBackend::Mode TLoadedMediaDevice::CurrentMode() {
  switch (device_.CurrentMode()) {
    case TMediaDevice::Mode::Stopped:
      return Mode::Stopped;
    case TMediaDevice::Mode::Playing:
      return Mode::Playing;
    case TMediaDevice::Mode::Paused:
      return Mode::Paused;
    case TMediaDevice::Mode::NotReady:
      break;
  }
  return Mode::NotReady;
}

std::unique_ptr<TMediaBackend> TLoadedMediaDevice::Create(TAudioOutputFactory outputs) {
  return std::make_unique<TLoadedMediaDevice>(std::move(outputs));
}
