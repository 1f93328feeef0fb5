/*
 * Builds the device behind its interface and keeps both abort codes equal.
 */
#include "TLoadedMediaDevice.h"

static_assert(TMediaBackend::kAborted == TMediaError::kAborted);

std::unique_ptr<TMediaBackend> TLoadedMediaDevice::Create(TAudioOutputFactory outputs) {
  return std::make_unique<TLoadedMediaDevice>(std::move(outputs));
}
