#pragma once

#include <cstdint>

// How far the process's peak resident memory (VmHWM) has risen since this was made: what
// the steps in between cost at their most, whatever they gave back. A bound on memory for a
// test to check, never a timing. Where the kernel cannot start the peak over (before Linux
// 4.0), it rises from the peak so far, and shows less.
class TPeakMemory {
 public:
  TPeakMemory();
  std::int64_t RiseKb() const;

 private:
  std::int64_t startKb_;
};
