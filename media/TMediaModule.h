#pragma once

#include <string>

#include "TMediaBackend.h"

// Loads the media module (FFmpeg, PipeWire, SDL, ALSA and the device layer), which is most of the
// program's libraries and memory, only when sound is first needed: StartLoading begins on a
// worker thread (the program calls it as the open dialog comes up, so the load overlaps the
// user's choice), CreateDevice waits for it. The module is looked up beside the executable
// (the build tree) and in ../lib/brookwave/ from it (an installed program).
class TMediaModule {
 public:
  static constexpr const char* kFileName = "libbrookwave-media.so";
  static constexpr const char* kEntry = "brookwave_media_create";

  static void StartLoading();
  // A device, or null with `error` saying why the module could not be had.
  static std::unique_ptr<TMediaBackend> CreateDevice(TAudioOutputFactory outputs,
                                                     std::string& error);
  // Makes devices with `factory` instead of the module: for programs that link the device
  // layer in, tests among them.
  static void UseLinkedDevices(TMediaBackendFactory factory);
};
