// Opens a file, plays it a moment, pauses and closes it, many times over, through the
// player's own output (PipeWire's own stream where a server answers, else SDL;
// SDL_AUDIODRIVER chooses SDL's driver). Prints resident memory and open file descriptors
// after the first 10 rounds and after the last: they should stay flat. Then times the
// requests the window makes (the caller's thread waits that long): pause, resume, stop and
// play, and the position readings of its timer between them; and a resume once the paused
// output has closed its stream, which opens it again.
//
//   loop_bench FILE [ROUNDS]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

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

using Clock = std::chrono::steady_clock;

// Milliseconds the command took.
template <class F>
double Time(F command) {
  const auto start = Clock::now();
  command();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void PrintTimes(const char* name, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  std::printf("  %-28s median %6.2f ms, max %6.2f ms\n", name, ms[ms.size() / 2], ms.back());
}

// Each command's time on the caller's thread, with a file playing, paused and stopped, and
// the window's position reading between them (every 100 ms here), which is where a stopped
// device is let go once what it held has been heard.
void TimeCommands(const char* file, int rounds) {
  TMediaDevice device;
  if (device.Open(file) != 0) return;
  std::vector<double> pause, resume, stop, play, reading, reopen;
  const auto read = [&](int times) {
    for (int i = 0; i < times; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      reading.push_back(Time([&] { device.Position(); }));
    }
  };
  play.push_back(Time([&] { device.Play(); }));
  for (int i = 0; i < rounds; ++i) {
    read(3);
    pause.push_back(Time([&] { device.Pause(); }));
    read(3);
    resume.push_back(Time([&] { device.Resume(); }));
    read(3);
    stop.push_back(Time([&] { device.Stop(); }));
    read(3);
    play.push_back(Time([&] { device.Play(); }));
  }
  // Paused long enough for either output to have let its stream go.
  for (int i = 0; i < rounds / 2; ++i) {
    read(3);
    device.Pause();
    read(15);
    reopen.push_back(Time([&] { device.Resume(); }));
  }
  std::printf(
      "requests on the caller's thread, %d rounds of play, pause, resume, stop, 300 ms apart:\n",
      rounds);
  PrintTimes("Pause", pause);
  PrintTimes("Resume", resume);
  PrintTimes("Stop", stop);
  PrintTimes("Play", play);
  PrintTimes("Position (every 100 ms)", reading);
  PrintTimes("Resume after 1.5 s paused", reopen);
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
  std::vector<double> opens;
  for (int i = 1; i <= rounds; ++i) {
    int opened = 0;
    opens.push_back(Time([&] { opened = device.Open(argv[1]); }));
    if (opened != 0) {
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
  PrintTimes("Open (each round)", opens);
  std::fflush(stdout);
  TimeCommands(argv[1], 20);
  return 0;
}
