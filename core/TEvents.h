#pragma once

#include <cstdint>
#include <functional>

#include "TObject.h"

enum class TMouseButton { mbLeft, mbRight, mbMiddle };

// Modifier keys and mouse buttons held at the time of a mouse event.
struct TShiftState {
  bool shift = false, alt = false, ctrl = false;
  bool left = false, right = false, middle = false;
  bool doubleClick = false;
};

using TMouseEvent =
    std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
