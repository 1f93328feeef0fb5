#pragma once

#include <cstddef>

// Memory running out, for a test: while one of these exists, every request to the global
// operator new for `bytes` or more fails with std::bad_alloc, on every thread, as on a
// machine whose memory is nearly gone. Smaller requests, and every other, go on as ever.
// This test program's operator new is replaced for it (TAllocationLimit.cpp); one at a time.
class TAllocationLimit {
 public:
  explicit TAllocationLimit(std::size_t bytes);
  ~TAllocationLimit();
  TAllocationLimit(const TAllocationLimit&) = delete;
  TAllocationLimit& operator=(const TAllocationLimit&) = delete;
};
