#pragma once

#include <string>

#include "Exception.h"

// A request to the media device failed: no file open, or the file could not be opened.
class EMCIDeviceError : public Exception {
 public:
  using Exception::Exception;
};
