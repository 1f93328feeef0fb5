#pragma once

#include <vector>

#include "TControl.h"

class QPainter;
class QWidget;
class TControlWidget;
class TGraphicControl;

// A control with a window of its own. It paints its background, then its graphic
// children in creation order (later on top), each clipped to its rectangle; its windowed
// children are windows stacked above all of that. The mouse reaches the topmost visible,
// enabled non-windowed child under the pointer, or else the control itself; the control that
// took a press keeps the mouse until the last button is released.
class TWinControl : public TControl {
 public:
  explicit TWinControl(TComponent* owner);
  ~TWinControl() override;

  QWidget* Widget() const;
  void SetParent(TWinControl* parent) override;

  const std::vector<TControl*>& Controls() const { return controls_; }
  // The topmost visible and enabled non-windowed child at (x, y), client coordinates.
  TControl* ControlAtPos(int x, int y) const;
  TControl* CaptureControl() const { return capture_; }
  // Ends the mouse capture, as a press handed over to the window manager does.
  void ReleaseCapture();

  void ScaleBy(int m, int d) override;
  void Invalidate() override;
  void InvalidateRect(const QRect& rect);

  // Called by the widget; not for other callers.
  void InsertControl(TControl* control);
  void RemoveControl(TControl* control);
  void PaintWindow(QPainter& painter, const QRect& clip);
  void WidgetMousePress(TMouseButton button, TShiftState shift, int x, int y);
  void WidgetMouseMove(TShiftState shift, int x, int y);
  void WidgetMouseRelease(TMouseButton button, TShiftState shift, int x, int y);
  void WidgetMouseLeave();

 protected:
  // Draws what the control itself shows, beneath its non-windowed children.
  virtual void PaintBackground(QPainter& painter);
  void BoundsChanged() override;
  void VisibleChanged() override;
  void EnabledChanged() override;
  // For a top-level window: the widget is made by the subclass.
  explicit TWinControl(TComponent* owner, TControlWidget* widget);

 private:
  void SetHover(TControl* control);

  TControlWidget* widget_;
  std::vector<TControl*> controls_;
  TControl* capture_ = nullptr;
  TControl* hover_ = nullptr;
  TControl* busyPress_ = nullptr;  // pressed while the program waited: clicks once it is done
};
