#include "TFormWidget.h"

#include <QKeyEvent>

#include <QCloseEvent>

#include "TForm.h"
#include "TGuard.h"

TFormWidget::TFormWidget(TForm* form)
    : TControlWidget(form, nullptr, Qt::Window | Qt::FramelessWindowHint), form_(form) {
  // The window itself takes the keyboard; its child windows (text boxes, the bar) never do.
  setFocusPolicy(Qt::StrongFocus);
}

namespace {

TShiftState ShiftOf(const QKeyEvent* event) {
  TShiftState s;
  s.shift = event->modifiers().testFlag(Qt::ShiftModifier);
  s.ctrl = event->modifiers().testFlag(Qt::ControlModifier);
  s.alt = event->modifiers().testFlag(Qt::AltModifier);
  return s;
}

}  // namespace

void TFormWidget::keyPressEvent(QKeyEvent* event) {
  bool used = false;
  if (Control() != nullptr) {
    Guarded([&] { used = form_->KeyDown(event->key(), ShiftOf(event), event->isAutoRepeat()); });
  }
  event->setAccepted(used);
  if (!used) QWidget::keyPressEvent(event);
}

void TFormWidget::keyReleaseEvent(QKeyEvent* event) {
  bool used = false;
  if (Control() != nullptr) {
    Guarded([&] { used = form_->KeyUp(event->key(), event->isAutoRepeat()); });
  }
  event->setAccepted(used);
  if (!used) QWidget::keyReleaseEvent(event);
}

bool TFormWidget::focusNextPrevChild(bool next) {
  if (Control() == nullptr) return false;
  if (form_->TabOrder().empty()) return false;
  Guarded([&] { form_->MoveFocus(next); });
  return true;
}

void TFormWidget::focusOutEvent(QFocusEvent* event) {
  // A key held while the window loses the keyboard (a dialog opening, say) never comes up
  // here: its press is called off.
  if (Control() != nullptr) Guarded([this] { form_->CancelKeyPress(); });
  TControlWidget::focusOutEvent(event);
}

void TFormWidget::closeEvent(QCloseEvent* event) {
  // The window stays up until the application tears it down; the request only asks the
  // form to close, exactly like its own close operation.
  event->ignore();
  if (Control() == nullptr) return;
  Guarded([this] { form_->Close(); });
}
