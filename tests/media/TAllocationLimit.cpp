#include "TAllocationLimit.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <type_traits>

namespace {

std::atomic<std::size_t> limit{0};  // 0: none

using NewFunction = void* (*)(std::size_t);

// The operator new this one stands in front of: the C++ library's, or a sanitizer's, which
// then also frees what it gave.
NewFunction Next() {
  static const auto next = reinterpret_cast<NewFunction>(::dlsym(RTLD_NEXT, "_Znwm"));
  return next;
}

}  // namespace

TAllocationLimit::TAllocationLimit(std::size_t bytes) {
  limit = bytes;
}

TAllocationLimit::~TAllocationLimit() {
  limit = 0;
}

static_assert(std::is_same_v<std::size_t, unsigned long>, "operator new is _Znwm");

void* operator new(std::size_t bytes) {
  const std::size_t most = limit.load(std::memory_order_relaxed);
  if (most != 0 && bytes >= most) throw std::bad_alloc();
  if (NewFunction next = Next()) return next(bytes);
  void* p = std::malloc(bytes == 0 ? 1 : bytes);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}
