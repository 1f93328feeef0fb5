// Open latency per kind of file, CPU per second of sound against a decode-only run of the
// ffmpeg tool on the same file, peak memory, and CPU while paused. Prints figures only.
//
// MEDIA_BENCH_DIR=DIR keeps the fixtures in DIR and reuses them on the next run, so two
// builds can be timed in turn on the same files; MEDIA_BENCH_OPEN_ONLY=1 times the opens
// alone; OPEN_RUNS (default 5) is how many opens each median is taken from.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Fixtures.h"
#include "TManualAudioOutput.h"
#include "TMediaDevice.h"

namespace {

using fixtures::Kind;
using Clock = std::chrono::steady_clock;

// With RUSAGE_SELF this sums user and system time over all threads of the process, so decoding on
// another thread counts too. With RUSAGE_CHILDREN it covers only children that have ended and been
// waited for. The figure is a running total, so callers subtract two readings.
double CpuSeconds(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The high-water mark in KiB, as Linux reports it. It never falls, so a reading covers everything
// the process has done until then, writing fixtures included.
long PeakRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

struct File {
  const char* label;
  std::string path;
};

// The -1 values mean no measurement: OpenMs returns them when an open fails, and the table then
// prints them as they are.
struct Spread {
  double median = -1;
  double low = -1;
  double high = -1;
};

// `count` must be at least 1, since the median is read from the sorted runs; main clamps it. One
// failed open discards the runs before it.
Spread OpenMs(const std::string& path, int count) {
  std::vector<double> runs;
  for (int i = 0; i < count; ++i) {
    // A new output and device for each run, built before the clock starts, so only Open is timed
    // and no run reuses an opened device.
    TManualAudioOutput out;
    TMediaDevice device(out.Factory());
    const auto start = Clock::now();
    if (device.Open(path) != 0) {
      std::printf("  open failed: %s\n", device.ErrorText().c_str());
      return {};
    }
    runs.push_back(Ms(Clock::now() - start));
  }
  std::sort(runs.begin(), runs.end());
  // With 5 runs the median is index 2, the middle one; with 4 it is also index 2, the upper of the
  // middle two.
  return {runs[runs.size() / 2], runs.front(), runs.back()};
}

// CPU of the device decoding the whole file as fast as the output pulls, per second of sound.
double DeviceCpuPerSecond(const std::string& path, double& seconds) {
  TManualAudioOutput out;
  TMediaDevice device(out.Factory());
  device.Open(path);
  // Handed back to the caller as well, so the ffmpeg run is divided by the same length: 300000 ms
  // gives 300.0.
  seconds = device.Length() / 1000.0;
  device.Play();
  const double before = CpuSeconds(RUSAGE_SELF);
  // Nothing sleeps here, so the sound is pulled faster than real time; the loop ends when the
  // device itself leaves the playing mode.
  while (device.CurrentMode() == TMPModes::mpPlaying) {
    out.Advance(1 << 16);
    out.Clear();
  }
  return (CpuSeconds(RUSAGE_SELF) - before) / seconds;
}

double FfmpegCpuPerSecond(const std::string& path, double seconds) {
  // std::system waits for the shell it starts, so the time ffmpeg used is in the children's total
  // by the second reading.
  const double before = CpuSeconds(RUSAGE_CHILDREN);
  const std::string command = "ffmpeg -nostdin -v quiet -i '" + path + "' -f null - ";
  if (std::system(command.c_str()) != 0) return -1;
  return (CpuSeconds(RUSAGE_CHILDREN) - before) / seconds;
}

}  // namespace

int main(int argc, char** argv) {
  // The final 0 keeps a driver already chosen in the environment. Either way the variable is set
  // afterwards, which the printf of its value below relies on.
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  const int longSeconds = argc > 1 ? std::atoi(argv[1]) : 3600;
  const char* keptDir = std::getenv("MEDIA_BENCH_DIR");
  const bool keep = keptDir != nullptr && *keptDir != 0;
  const bool openOnly = std::getenv("MEDIA_BENCH_OPEN_ONLY") != nullptr;
  // Text that is not a number reads as 0 and is raised to 1.
  const int openRuns =
      std::max(1, std::getenv("OPEN_RUNS") != nullptr ? std::atoi(std::getenv("OPEN_RUNS")) : 5);
  std::string dir = keep ? keptDir : fixtures::MakeTempDir();
  if (keep) ::mkdir(dir.c_str(), 0700);
  std::printf("fixtures in %s (writing the %d s files takes a while)...\n", dir.c_str(),
              longSeconds);
  const int five = 300;
  // The long files carry their length in their names, so a kept file of another length is not
  // taken for this one. Their frame counts are computed in 64 bits because the length comes from
  // the command line.
  const std::vector<File> files = {
      {"5 min CBR MP3",
       fixtures::KeptSound(dir, keep, "cbr.mp3", {Kind::Mp3Cbr, 44100, 2, 44100 * five})},
      {"5 min VBR MP3 (Xing)",
       fixtures::KeptSound(dir, keep, "vbr.mp3", {Kind::Mp3Vbr, 44100, 2, 44100 * five})},
      {"5 min VBR MP3, no header",
       fixtures::KeptSound(dir, keep, "vbrnh.mp3", {Kind::Mp3VbrNoHeader, 44100, 2, 44100 * five})},
      {"long CBR MP3",
       fixtures::KeptSound(dir, keep, "long" + std::to_string(longSeconds) + ".mp3",
                           {Kind::Mp3Cbr, 44100, 2, std::int64_t{44100} * longSeconds})},
      {"long VBR MP3, no header",
       fixtures::KeptSound(dir, keep, "longvbrnh" + std::to_string(longSeconds) + ".mp3",
                           {Kind::Mp3VbrNoHeader, 44100, 2, std::int64_t{44100} * longSeconds})},
      {"5 min WMA",
       fixtures::KeptSound(dir, keep, "five.wma", {Kind::Wma, 44100, 2, 44100 * five})},
      {"5 min WAV",
       fixtures::KeptSound(dir, keep, "five.wav", {Kind::Wav, 44100, 2, 44100 * five})},
  };

  std::printf("\n%-28s %10s %15s %14s %14s %7s\n", "file", "open ms", "(low-high)", "device cpu/s",
              "ffmpeg cpu/s", "ratio");
  for (const File& f : files) {
    const Spread open = OpenMs(f.path, openRuns);
    char spread[32];
    std::snprintf(spread, sizeof spread, "(%.1f-%.1f)", open.low, open.high);
    if (openOnly) {
      std::printf("%-28s %10.1f %15s\n", f.label, open.median, spread);
      continue;
    }
    double seconds = 0;
    const double device = DeviceCpuPerSecond(f.path, seconds);
    const double ffmpeg = FfmpegCpuPerSecond(f.path, seconds);
    // A failed ffmpeg run gives -1, so the ratio is printed as 0.00 instead of a negative number.
    std::printf("%-28s %10.1f %15s %12.2fms %12.2fms %7.2f\n", f.label, open.median, spread,
                device * 1000, ffmpeg * 1000, ffmpeg > 0 ? device / ffmpeg : 0.0);
  }
  if (openOnly) return 0;

  // Real-time playback through SDL: CPU of the whole process per second played, then while
  // paused, and the peak memory.
  TMediaDevice device;
  if (device.Open(files[0].path) != 0) {
    std::printf("SDL open failed: %s\n", device.ErrorText().c_str());
  } else {
    double before = CpuSeconds(RUSAGE_SELF);
    auto start = Clock::now();
    device.Play();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    // The measured time is the divisor because a sleep may overrun: 0.05 s of CPU over 5 s comes
    // to 10 ms per second played.
    double wall = Ms(Clock::now() - start) / 1000;
    std::printf("\nSDL (%s) playing: %.2f ms CPU per second played\n",
                std::getenv("SDL_AUDIODRIVER"), (CpuSeconds(RUSAGE_SELF) - before) * 1000 / wall);
    device.Pause();
    // Both readings start again after Pause, which keeps the cost of playing and of pausing out of
    // the idle figure. For 0.0005 s of CPU over 5 s the line shows 0.100 ms and 0.010 %.
    before = CpuSeconds(RUSAGE_SELF);
    start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    wall = Ms(Clock::now() - start) / 1000;
    std::printf("SDL paused: %.3f ms CPU per second (%.3f %%)\n",
                (CpuSeconds(RUSAGE_SELF) - before) * 1000 / wall,
                (CpuSeconds(RUSAGE_SELF) - before) * 100 / wall);
  }
  std::printf("peak RSS: %.1f MB\n", static_cast<double>(PeakRssKb()) / 1024);
  if (!keep) fixtures::RemoveTree(dir);
  return 0;
}
