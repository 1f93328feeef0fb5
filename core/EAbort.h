#pragma once

#include "Exception.h"

// A silent failure: the failure display drops it without a message.
class EAbort : public Exception {
 public:
  EAbort() : Exception("Operation aborted") {}
  explicit EAbort(std::string message) : Exception(std::move(message)) {}
};
