#pragma once

#include <exception>
#include <utility>

// Runs f and hands any failure to the application's failure display, so that no exception
// crosses Qt code. Every entry from Qt into the library goes through here.
void HandleUncaughtException(std::exception_ptr failure);

template <class F>
void Guarded(F&& f) noexcept {
  try {
    std::forward<F>(f)();
  } catch (...) {
    HandleUncaughtException(std::current_exception());
  }
}
