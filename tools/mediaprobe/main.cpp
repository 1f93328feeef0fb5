// Prints what the player makes of sound files: the refusal's text, or the length and how
// long the open took. For looking at real-world and damaged files by hand:
//   build/tools/mediaprobe/mediaprobe FILE...
#include <chrono>
#include <cstdio>
#include <memory>

#include "TMediaDevice.h"

namespace {

// Opens always and never plays: only the file is looked at.
class TSilentOutput : public TAudioOutput {
 public:
  std::string Open(int, int, Pull) override { return {}; }
  void Close() override {}
  std::string SetRunning(bool) override { return {}; }
  void Drop() override {}
  void Lock() override {}
  void Unlock() override {}
};

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    TMediaDevice device([] { return std::make_unique<TSilentOutput>(); });
    const auto start = std::chrono::steady_clock::now();
    const int code = device.Open(argv[i]);
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (code == TMediaError::kOk) {
      std::printf("%s: length %d ms, opened in %.1f ms\n", argv[i], device.Length(), ms);
    } else {
      std::printf("%s: %s [%d], after %.1f ms\n", argv[i], device.ErrorText().c_str(), code, ms);
    }
  }
  return 0;
}
