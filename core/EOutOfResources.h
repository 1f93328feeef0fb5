#pragma once

#include "Exception.h"

// The system refused a resource, e.g. a timer.
class EOutOfResources : public Exception {
 public:
  using Exception::Exception;
};
