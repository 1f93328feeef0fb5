// The media module's one entry point, looked up by TMediaModule after loading the module.
#include "TLoadedMediaDevice.h"
#include "TMediaModule.h"

extern "C" __attribute__((visibility("default"))) TMediaBackend* brookwave_media_create(
    const TAudioOutputFactory* outputs) noexcept {
  try {
    return TLoadedMediaDevice::Create(outputs != nullptr ? *outputs : TAudioOutputFactory{})
        .release();
  } catch (...) {
    return nullptr;
  }
}
