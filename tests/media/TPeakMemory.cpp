/*
 * Restarts the kernel's peak counter when made, reads VmHWM from /proc/self/status, and reads it
 * again at each query, so the answer is a difference in kB.
 */
#include "TPeakMemory.h"

#include <fstream>
#include <string>

namespace {

std::int64_t PeakKb() {
  std::ifstream status("/proc/self/status");
  const std::string key = "VmHWM:";
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(key, 0) == 0) return std::stoll(line.substr(key.size()));
  }
  // Without such a line both readings are 0.
  return 0;
}

}  // namespace

TPeakMemory::TPeakMemory() {
  // "5" sets the peak to what is resident now.
  std::ofstream("/proc/self/clear_refs") << "5";
  startKb_ = PeakKb();
}

std::int64_t TPeakMemory::RiseKb() const {
  return PeakKb() - startKb_;
}
