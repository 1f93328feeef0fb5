#include "TWinControl.h"

#include <utility>

#include <QPainter>

#include "TApplication.h"
#include "TControlWidget.h"
#include "TForm.h"
#include "TGraphicControl.h"
#include "TStyle.h"

TWinControl::TWinControl(TComponent* owner) : TWinControl(owner, new TControlWidget(this)) {}

TWinControl::TWinControl(TComponent* owner, TControlWidget* widget)
    : TControl(owner, true), widget_(widget) {
  widget_->hide();
}

TWinControl::~TWinControl() {
  // Owned components go first, while this window still exists for them to leave.
  DestroyComponents();
  const std::vector<TControl*> children = controls_;
  for (TControl* child : children) {
    // Children owned elsewhere outlive this window: cut them loose.
    child->SetParent(nullptr);
  }
  widget_->Detach();
  delete widget_;
}

QWidget* TWinControl::Widget() const {
  return widget_;
}

void TWinControl::SetParent(TWinControl* parent) {
  TControl::SetParent(parent);
  widget_->setParent(parent != nullptr ? parent->Widget() : nullptr);
  widget_->setGeometry(BoundsRect());
  widget_->setVisible(Visible() && parent != nullptr);
}

void TWinControl::InsertControl(TControl* control) {
  controls_.push_back(control);
}

void TWinControl::RemoveControl(TControl* control) {
  std::erase(controls_, control);
  if (capture_ == control) capture_ = nullptr;
  if (hover_ == control) hover_ = nullptr;
  if (!control->IsWindowed()) InvalidateRect(control->BoundsRect());
}

TControl* TWinControl::ControlAtPos(int x, int y) const {
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    TControl* c = *it;
    if (c->IsWindowed() || !c->Visible() || !c->Enabled()) continue;
    if (c->BoundsRect().contains(x, y)) return c;
  }
  return nullptr;
}

void TWinControl::ReleaseCapture() {
  capture_ = nullptr;
  widget_->releaseMouse();
}

void TWinControl::ScaleBy(int m, int d) {
  TControl::ScaleBy(m, d);
  for (TControl* child : std::vector<TControl*>(controls_)) child->ScaleBy(m, d);
}

void TWinControl::Invalidate() {
  widget_->update();
}

void TWinControl::InvalidateRect(const QRect& rect) {
  widget_->update(rect);
}

void TWinControl::BoundsChanged() {
  widget_->setGeometry(BoundsRect());
}

void TWinControl::VisibleChanged() {
  if (Parent() != nullptr) widget_->setVisible(Visible());
}

void TWinControl::EnabledChanged() {
  widget_->setEnabled(Enabled());
}

void TWinControl::PaintBackground(QPainter& painter) {
  // The whole window, not only the designed rectangle: a window manager that resizes a
  // fixed-size window all the same gets no unpainted area.
  painter.fillRect(widget_->rect(), ColorToQColor(Color()));
}

void TWinControl::PaintWindow(QPainter& painter, const QRect& clip) {
  painter.save();
  // Only what is repainted: a background painted in pieces leaves out the rest.
  painter.setClipRect(clip);
  PaintBackground(painter);
  painter.restore();
  const TForm* form = ParentForm();
  const TControl* focused =
      form != nullptr && form->ShowsFocus() ? form->FocusedControl() : nullptr;
  for (TControl* c : controls_) {
    // Only graphic controls paint; a plain control is an invisible mouse target.
    auto* graphic = dynamic_cast<TGraphicControl*>(c);
    if (graphic == nullptr || !c->Visible()) continue;
    const QRect r = c->BoundsRect();
    if (!r.intersects(clip)) continue;
    painter.save();
    painter.setClipRect(r);
    painter.translate(r.topLeft());
    graphic->Paint(painter);
    if (c == focused && c->CanFocus()) TStyle::DrawFocusRect(painter, c->FocusRect());
    painter.restore();
  }
}

namespace {

int HeldButtons(const TShiftState& shift) {
  return int(shift.left) + int(shift.right) + int(shift.middle);
}

}  // namespace

void TWinControl::WidgetMousePress(TMouseButton button, TShiftState shift, int x, int y) {
  // The mouse is in use again: the keyboard's focus mark goes until the next key.
  if (TForm* form = ParentForm()) form->MouseUsed();
  if (!Enabled()) return;
  // While the program waits (a file opening), only what moves, minimizes and closes the
  // window takes a press.
  if (Application != nullptr && Application->Busy() && capture_ == nullptr) {
    TControl* target = ControlAtPos(x, y);
    if (target == nullptr) target = this;
    if (!target->WorksWhileBusy()) {
      // The click counts once the wait is over, as if made then: see WidgetMouseRelease.
      if (button == TMouseButton::mbLeft && HeldButtons(shift) <= 1) busyPress_ = target;
      return;
    }
  }
  if (HeldButtons(shift) <= 1) {
    // The first button down starts a new capture. A capture still set lost its release to
    // a modal box or another window: end it, so the old control lets go of its press.
    if (capture_ != nullptr && capture_ != this) {
      TControl* stale = capture_;
      capture_ = nullptr;
      stale->MouseUp(button, TShiftState{}, -1, -1);
    }
    TControl* target = ControlAtPos(x, y);
    capture_ = target != nullptr ? target : this;
  } else if (capture_ == nullptr) {
    capture_ = this;
  }
  TControl* target = capture_;
  if (target == this) {
    MouseDown(button, shift, x, y);
  } else {
    SetHover(nullptr);
    target->MouseDown(button, shift, x - target->Left(), y - target->Top());
  }
}

void TWinControl::WidgetMouseMove(TShiftState shift, int x, int y) {
  if (capture_ != nullptr) {
    if (capture_ == this) {
      MouseMove(shift, x, y);
    } else {
      capture_->MouseMove(shift, x - capture_->Left(), y - capture_->Top());
    }
    return;
  }
  SetHover(ControlAtPos(x, y));
  MouseMove(shift, x, y);
}

void TWinControl::WidgetMouseRelease(TMouseButton button, TShiftState shift, int x, int y) {
  if (busyPress_ != nullptr && button == TMouseButton::mbLeft) {
    TControl* pressed = std::exchange(busyPress_, nullptr);
    TControl* under = ControlAtPos(x, y);
    if ((under != nullptr ? under : this) == pressed && Application != nullptr) {
      Application->AfterBusy([pressed] {
        if (pressed->CanFocus()) pressed->Click();
      });
    }
    return;
  }
  TControl* target = capture_;
  // The capture ends with the last button up.
  if (HeldButtons(shift) == 0) capture_ = nullptr;
  if (target == nullptr) return;
  if (target == this) {
    MouseUp(button, shift, x, y);
  } else {
    target->MouseUp(button, shift, x - target->Left(), y - target->Top());
  }
  if (capture_ == nullptr) SetHover(ControlAtPos(x, y));
}

void TWinControl::WidgetMouseLeave() {
  if (capture_ == nullptr) SetHover(nullptr);
}

void TWinControl::SetHover(TControl* control) {
  if (control == hover_) return;
  TControl* old = hover_;
  hover_ = control;
  if (old != nullptr) old->MouseLeave();
  if (hover_ != nullptr) hover_->MouseEnter();
}
