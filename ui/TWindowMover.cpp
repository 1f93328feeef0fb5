#include "TWindowMover.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

namespace {

TWindowMover* current = nullptr;

}  // namespace

TWindowMover::TWindowMover(QWidget* window, Qt::MouseButton button, QPoint pressGlobal)
    : QObject(window),
      window_(window),
      button_(button),
      pressGlobal_(pressGlobal),
      startPos_(window->pos()) {
  qApp->installEventFilter(this);
}

TWindowMover::~TWindowMover() {
  if (qApp != nullptr) qApp->removeEventFilter(this);
  if (current == this) current = nullptr;
}

void TWindowMover::Start(QWidget* window, Qt::MouseButton button, QPoint pressGlobal) {
  if (current != nullptr) current->Finish();
  if (window == nullptr || button == Qt::NoButton) return;
  current = new TWindowMover(window, button, pressGlobal);
}

bool TWindowMover::Moving() {
  return current != nullptr;
}

void TWindowMover::Finish() {
  qApp->removeEventFilter(this);
  if (current == this) current = nullptr;
  deleteLater();
}

bool TWindowMover::eventFilter(QObject* watched, QEvent* event) {
  if (current != this) return false;
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseMove && type != QEvent::MouseButtonRelease) return false;
  // The window-level copy of the event is left alone: Qt keeps its own record of which
  // widget took the press there, and the next press must find the control under the pointer.
  if (!watched->isWidgetType()) return false;
  if (window_ == nullptr) {
    Finish();
    return false;
  }
  auto* mouse = static_cast<QMouseEvent*>(event);
  const bool released = type == QEvent::MouseButtonRelease && mouse->button() == button_;
  // A release lost to another window (a modal box, the window manager) ends the move at the
  // next movement without the button.
  if (!released && !mouse->buttons().testFlag(button_)) {
    Finish();
    return false;
  }
  const QPoint travel = mouse->globalPosition().toPoint() - pressGlobal_;
  window_->move(startPos_ + travel);
  if (released) Finish();
  return true;
}
