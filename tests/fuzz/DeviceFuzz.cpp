// Fuzz target for the device layer: any bytes, under each name the player accepts, are
// opened, measured, played to the end and seeked into. Nothing may crash, hang or leak,
// and the device keeps its promises on whatever it opens: it plays exactly its length.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "Fixtures.h"
#include "TManualAudioOutput.h"
#include "TMediaDevice.h"

namespace {

const std::string& Dir() {
  static const std::string dir = fixtures::MakeTempDir();
  return dir;
}

void Check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "device broke a promise: %s\n", what);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  // The first byte picks the name (the extension chooses nothing but acceptance; the
  // content decides how it is read).
  static const char* const kNames[] = {"in.mp3", "in.wma", "in.wav", "in.mp2"};
  const std::string path = fixtures::WriteBytes(
      Dir(), kNames[data[0] % 4], std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  {
    TManualAudioOutput out;
    TMediaDevice device(out.Factory());
    if (device.Open(path) == 0) {
      const std::int32_t length = device.Length();
      Check(length >= 0, "length is not negative");
      device.Play();
      // Bounded: a tiny file can still be hours of sound at a low rate.
      const std::size_t cap = static_cast<std::size_t>(out.Rate()) * 30;
      out.Advance(cap);
      if (static_cast<std::size_t>(out.Heard().size() / out.Channels()) < cap) {
        Check(device.CurrentMode() == TMPModes::mpStopped, "stops at the end");
        Check(device.Position() == length, "ends at its length");
      }
      Check(device.Seek(length / 2) == 0, "seek inside the file");
      // On the first frame at or after the time asked, which reads back as that very time:
      // no rate that opens has frames longer than a millisecond.
      Check(device.Position() == length / 2, "seek lands on the time asked for");
      device.Play();
      out.Advance(static_cast<std::size_t>(out.Rate()));
    }
  }
  ::unlink(path.c_str());
  return 0;
}
