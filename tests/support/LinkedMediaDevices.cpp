// Test programs link the device layer in: their media players make devices from it rather
// than loading the program's media module.
#include "TLoadedMediaDevice.h"
#include "TMediaModule.h"

namespace {
const bool kLinked = [] {
  TMediaModule::UseLinkedDevices(&TLoadedMediaDevice::Create);
  return true;
}();
}  // namespace
