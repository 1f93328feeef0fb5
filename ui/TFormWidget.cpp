#include "TFormWidget.h"

#include <QCloseEvent>

#include "TForm.h"
#include "TGuard.h"

TFormWidget::TFormWidget(TForm* form)
    : TControlWidget(form, nullptr, Qt::Window | Qt::FramelessWindowHint), form_(form) {}

void TFormWidget::closeEvent(QCloseEvent* event) {
  // The window stays up until the application tears it down; the request only asks the
  // form to close, exactly like its own close operation.
  event->ignore();
  if (Control() == nullptr) return;
  Guarded([this] { form_->Close(); });
}
