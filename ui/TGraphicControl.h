#pragma once

#include "TControl.h"

class QPainter;

// A control without a window of its own: its parent paints it, in creation order, and
// routes the mouse to it.
class TGraphicControl : public TControl {
 public:
  explicit TGraphicControl(TComponent* owner) : TControl(owner) {}

  // Paints the control; the painter's origin is the control's top-left corner and it is
  // clipped to the control's rectangle.
  virtual void Paint(QPainter& painter) = 0;
};
