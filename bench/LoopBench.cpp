// Opens a file, plays it a moment, pauses and closes it, many times over, through the real
// SDL output (SDL_AUDIODRIVER chooses the driver). Prints resident memory and open file
// descriptors after the first 10 rounds and after the last: they should stay flat.
//
//   loop_bench FILE [ROUNDS]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "TMediaDevice.h"

namespace {

long RssKib() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

long OpenFds() {
  long n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    ++n;
  }
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: loop_bench FILE [ROUNDS]\n");
    return 2;
  }
  const int rounds = argc > 2 ? std::atoi(argv[2]) : 200;
  TMediaDevice device;
  long rss10 = 0, fds10 = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 1; i <= rounds; ++i) {
    if (device.Open(argv[1]) != 0) {
      std::printf("open failed: %s\n", device.ErrorText().c_str());
      return 0;
    }
    device.Play();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    device.Pause();
    device.Close();
    if (i == 10) {
      rss10 = RssKib();
      fds10 = OpenFds();
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "after 10 rounds: RSS %ld KiB, %ld fds; after %d: RSS %ld KiB (%+ld), %ld fds; %.1f ms a "
      "round\n",
      rss10, fds10, rounds, RssKib(), RssKib() - rss10, OpenFds(), seconds * 1000 / rounds);
  return 0;
}
