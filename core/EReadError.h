#pragma once

#include <string>

#include "Exception.h"

// A window description could not be read: the fault and the line it is on.
class EReadError : public Exception {
 public:
  EReadError(int line, const std::string& fault)
      : Exception("line " + std::to_string(line) + ": " + fault), line_(line) {}
  // The same fault, its message led by what could not be read.
  EReadError(const std::string& what, const EReadError& fault)
      : Exception(what + ": " + fault.Message()), line_(fault.line_) {}

  int Line() const noexcept { return line_; }

 private:
  int line_;
};
