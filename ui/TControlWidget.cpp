/*
 * Translates Qt's events for one window into calls on its control, with positions rounded to whole
 * pixels in the widget's coordinates. Events for the control do nothing once Detach has cleared
 * the pointer, and the calls run inside Guarded. Presses are also recorded in two variables shared
 * by all these widgets, before the control hears of them.
 */
#include "TControlWidget.h"

#include <QMouseEvent>
#include <QPainter>

#include "TGuard.h"
#include "TWinControl.h"

namespace {

TMouseButton ButtonOf(Qt::MouseButton button) {
  switch (button) {
    case Qt::RightButton:
      return TMouseButton::mbRight;
    case Qt::MiddleButton:
      return TMouseButton::mbMiddle;
    // Callers let only left, right and middle through Routed, so this case stands for left.
    default:
      return TMouseButton::mbLeft;
  }
}

TShiftState ShiftOf(const QMouseEvent* event) {
  TShiftState s;
  const Qt::KeyboardModifiers mods = event->modifiers();
  s.shift = mods.testFlag(Qt::ShiftModifier);
  s.ctrl = mods.testFlag(Qt::ControlModifier);
  s.alt = mods.testFlag(Qt::AltModifier);
  // These are the buttons held after the event: a press includes its own button, while a release
  // no longer does.
  const Qt::MouseButtons buttons = event->buttons();
  s.left = buttons.testFlag(Qt::LeftButton);
  s.right = buttons.testFlag(Qt::RightButton);
  s.middle = buttons.testFlag(Qt::MiddleButton);
  return s;
}

// Other buttons, such as back and forward, are dropped here; ButtonOf would otherwise report them
// as left.
bool Routed(Qt::MouseButton button) {
  return button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton;
}

Qt::MouseButton lastPressButton = Qt::NoButton;
QPoint lastPressGlobal;

void RecordPress(const QMouseEvent* event) {
  lastPressButton = event->button();
  lastPressGlobal = event->globalPosition().toPoint();
}

}  // namespace

TControlWidget::TControlWidget(TWinControl* control, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), control_(control) {
  // Without tracking, Qt reports moves only while a button is held, and hovering would go
  // unnoticed.
  setMouseTracking(true);
  // Qt then skips clearing the background, so PaintWindow has to cover the whole area it is given.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TControlWidget::paintEvent(QPaintEvent* event) {
  if (control_ == nullptr) return;
  QPainter painter(this);
  Guarded([&] { control_->PaintWindow(painter, event->rect()); });
}

Qt::MouseButton TControlWidget::LastPressButton() {
  return lastPressButton;
}

QPoint TControlWidget::LastPressGlobal() {
  return lastPressGlobal;
}

void TControlWidget::mousePressEvent(QMouseEvent* event) {
  if (control_ == nullptr || !Routed(event->button())) return;
  // Recorded before the control is called, because a handler that starts a move reads the button
  // and point during that call.
  RecordPress(event);
  const QPoint p = event->position().toPoint();
  Guarded(
      [&] { control_->WidgetMousePress(ButtonOf(event->button()), ShiftOf(event), p.x(), p.y()); });
}

void TControlWidget::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double click is a press like any other.
  if (control_ == nullptr || !Routed(event->button())) return;
  // Qt sends this event in place of the second press, so it has to be recorded here too.
  RecordPress(event);
  const QPoint p = event->position().toPoint();
  TShiftState shift = ShiftOf(event);
  shift.doubleClick = true;
  Guarded([&] { control_->WidgetMousePress(ButtonOf(event->button()), shift, p.x(), p.y()); });
}

void TControlWidget::mouseMoveEvent(QMouseEvent* event) {
  if (control_ == nullptr) return;
  const QPoint p = event->position().toPoint();
  Guarded([&] { control_->WidgetMouseMove(ShiftOf(event), p.x(), p.y()); });
}

void TControlWidget::mouseReleaseEvent(QMouseEvent* event) {
  if (control_ == nullptr || !Routed(event->button())) return;
  const QPoint p = event->position().toPoint();
  Guarded([&] {
    control_->WidgetMouseRelease(ButtonOf(event->button()), ShiftOf(event), p.x(), p.y());
  });
}

void TControlWidget::enterEvent(QEnterEvent*) {
  // Qt tells a window nothing when the pointer goes on into one of its child windows: the
  // parent's controls lose the pointer here, or a button would keep its hover edge.
  auto* parent = dynamic_cast<TControlWidget*>(parentWidget());
  // A top-level window, or one inside some other kind of widget, has no control above it to tell.
  if (parent == nullptr || parent->control_ == nullptr) return;
  Guarded([&] { parent->control_->WidgetMouseLeave(); });
}

void TControlWidget::leaveEvent(QEvent*) {
  if (control_ == nullptr) return;
  Guarded([&] { control_->WidgetMouseLeave(); });
}

void TControlWidget::changeEvent(QEvent* event) {
  // Colours are looked up while painting, so a repaint is enough to pick up the new palette.
  if (event->type() == QEvent::PaletteChange) update();
  QWidget::changeEvent(event);
}
