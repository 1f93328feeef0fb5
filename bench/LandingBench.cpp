// How long a landing in a WMA takes: a seek and the first read of one output period, as the
// decoding thread does them after a click on FF or RW, at places spread over 1-, 10- and
// 60-minute files, near the start and the end included. Prints figures only.
//
// MEDIA_BENCH_DIR=DIR keeps the fixtures in DIR and reuses them (an hour of WMA takes a
// while to write), so an older build's landing_bench can be run in turn on the same files.

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "TAudioOutput.h"
#include "TSoundOpener.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main() {
  const char* keptDir = std::getenv("MEDIA_BENCH_DIR");
  const bool keep = keptDir != nullptr && *keptDir != 0;
  const std::string dir = keep ? keptDir : fixtures::MakeTempDir();
  if (keep) ::mkdir(dir.c_str(), 0700);
  constexpr int kRate = 44100;
  std::printf("fixtures in %s (writing the hour of WMA takes a while)...\n", dir.c_str());
  struct File {
    int minutes;
    std::string path;
  };
  std::vector<File> files;
  for (const int minutes : {1, 10, 60}) {
    files.push_back(
        {minutes,
         fixtures::KeptSound(dir, keep, "landing" + std::to_string(minutes) + ".wma",
                             {fixtures::Kind::Wma, kRate, 2, std::int64_t{kRate} * 60 * minutes})});
  }

  // Places as parts of the length, in an order that jumps back and forth; the last ones lie
  // a second after the start and two seconds before the end.
  const double parts[] = {0.5, 0.05, 0.95, 0.2, 0.8, 0.35, 0.65};
  std::printf("\n%-8s %9s %11s %17s %13s %13s\n", "file", "open ms", "landing ms", "(low-high)",
              "after start", "before end");
  for (const File& f : files) {
    TSoundOpener opener;
    const auto opening = Clock::now();
    const std::unique_ptr<TSoundReader> reader = opener.Open(f.path);
    const double openMs = Ms(Clock::now() - opening);
    if (reader == nullptr) {
      std::printf("%d min: open failed: %s\n", f.minutes, opener.Failure().Text().c_str());
      continue;
    }
    const std::int64_t length = reader->FrameCount();
    const auto period = static_cast<std::size_t>(TAudioOutput::PeriodFrames(reader->Rate()));
    std::vector<std::int16_t> buffer(period * static_cast<std::size_t>(reader->Channels()));
    std::vector<std::int64_t> targets;
    for (const double p : parts)
      targets.push_back(static_cast<std::int64_t>(p * static_cast<double>(length)));
    targets.push_back(reader->Rate());
    targets.push_back(length - 2 * reader->Rate());
    std::vector<double> times;
    for (const std::int64_t target : targets) {
      const auto start = Clock::now();
      reader->Seek(target);
      const std::size_t got = reader->Read(buffer.data(), period);
      times.push_back(Ms(Clock::now() - start));
      if (got != period)
        std::printf("  short read at frame %lld\n", static_cast<long long>(target));
    }
    const double afterStart = times[times.size() - 2];
    const double beforeEnd = times.back();
    std::sort(times.begin(), times.end());
    char spread[40];
    std::snprintf(spread, sizeof spread, "(%.2f-%.2f)", times.front(), times.back());
    char label[16];
    std::snprintf(label, sizeof label, "%d min", f.minutes);
    std::printf("%-8s %9.1f %11.2f %17s %13.2f %13.2f\n", label, openMs, times[times.size() / 2],
                spread, afterStart, beforeEnd);
  }
  std::printf("(landing: a seek and the first read of one %d-frame period, median of %zu places)\n",
              TAudioOutput::PeriodFrames(kRate), std::size(parts) + 2);
  if (!keep) fixtures::RemoveTree(dir);
  return 0;
}
