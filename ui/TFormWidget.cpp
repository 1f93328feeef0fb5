#include "TFormWidget.h"

#include <QCloseEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <utility>

#include "TAccessible.h"
#include "TApplication.h"
#include "TForm.h"
#include "TGuard.h"

TFormWidget::TFormWidget(TForm* form)
    : TControlWidget(form, nullptr, Qt::Window | Qt::FramelessWindowHint), form_(form) {
  // The window itself takes the keyboard; its child windows (text boxes, the bar) never do.
  setFocusPolicy(Qt::StrongFocus);
  // Drags are offered to the form (its child windows take none); it refuses those it has
  // no use for.
  setAcceptDrops(true);
}

namespace {

TShiftState ShiftOf(const QKeyEvent* event) {
  TShiftState s;
  s.shift = event->modifiers().testFlag(Qt::ShiftModifier);
  s.ctrl = event->modifiers().testFlag(Qt::ControlModifier);
  s.alt = event->modifiers().testFlag(Qt::AltModifier);
  return s;
}

// The local files among the URLs of a drag, as the bytes of their paths: a name that is not
// UTF-8 comes percent-encoded and reaches the file system unchanged. Anything else dragged
// counts for nothing: text, a web address, a file on another host, a path that is not
// absolute or holds a NUL (which would name another file than the one dragged).
std::vector<std::string> LocalFiles(const QMimeData* data) {
  std::vector<std::string> paths;
  if (data == nullptr || !data->hasUrls()) return paths;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) continue;
    if (!url.host().isEmpty() && url.host() != QLatin1String("localhost")) continue;
    const QByteArray path =
        QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    if (!path.startsWith('/') || path.contains('\0')) continue;
    paths.emplace_back(path.constData(), static_cast<std::size_t>(path.size()));
  }
  return paths;
}

// Dropped files are only ever copied from, never moved: a source that offers no copy (nor a
// link) keeps its drag.
bool TakeAsCopy(QDropEvent* event) {
  for (const Qt::DropAction action : {Qt::CopyAction, Qt::LinkAction}) {
    if (event->possibleActions().testFlag(action)) {
      event->setDropAction(action);
      return true;
    }
  }
  return false;
}

}  // namespace

// The drag's files are read once, as it enters: they cannot change while it lasts, and not
// every source hands them over again at the drop (a Qt program's drag under X11 was seen to
// give nothing then).
void TFormWidget::dragEnterEvent(QDragEnterEvent* event) {
  dragged_ = LocalFiles(event->mimeData());
  bool taken = false;
  if (Control() != nullptr) Guarded([&] { taken = form_->AcceptsDroppedFiles(dragged_); });
  if (taken && TakeAsCopy(event)) {
    event->accept();
  } else {
    dragged_.clear();
    event->ignore();
  }
}

void TFormWidget::dragLeaveEvent(QDragLeaveEvent* event) {
  dragged_.clear();
  TControlWidget::dragLeaveEvent(event);
}

void TFormWidget::dropEvent(QDropEvent* event) {
  std::vector<std::string> paths = std::exchange(dragged_, {});
  bool taken = false;
  if (Control() != nullptr) Guarded([&] { taken = form_->AcceptsDroppedFiles(paths); });
  if (!taken || !TakeAsCopy(event)) {
    event->ignore();
    return;
  }
  event->accept();
  // The program the drag came from waits for the drop's answer; the files go to the form
  // once it has it, since opening one may wait on the file for a while.
  QMetaObject::invokeMethod(
      this,
      [this, paths = std::move(paths)] {
        if (Control() != nullptr) Guarded([&] { form_->DropFiles(paths); });
      },
      Qt::QueuedConnection);
}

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
  // In order with the other keys, which wait while the program does.
  if (Application != nullptr && (Application->Busy() || Application->HasInputAfterBusy())) {
    TForm* form = form_;
    Application->AfterBusy([form, next] { form->MoveFocus(next); });
    return true;
  }
  Guarded([&] { form_->MoveFocus(next); });
  return true;
}

void TFormWidget::focusOutEvent(QFocusEvent* event) {
  // A key held while the window loses the keyboard (a dialog opening, say) never comes up
  // here: its press is called off.
  if (Control() != nullptr) Guarded([this] { form_->CancelKeyPress(); });
  TControlWidget::focusOutEvent(event);
}

void TFormWidget::changeEvent(QEvent* event) {
  TControlWidget::changeEvent(event);
  if (event->type() != QEvent::ActivationChange || !isActiveWindow() || Control() == nullptr)
    return;
  // The window has the keyboard again: after a dialog or box closed, or a raise. What Qt
  // tells readers then is not to be relied on: after a dialog closed it was seen to announce
  // the window inactive as well as active, and once inactive last; and it knows nothing of
  // the control with the focus. Once Qt is done, readers hear that the window is active and
  // which control has the focus.
  if (activationPosted_) return;
  activationPosted_ = true;
  QTimer::singleShot(0, this, [this] {
    activationPosted_ = false;
    if (Control() != nullptr && isActiveWindow()) {
      Guarded([this] { TAccessible::Changed(form_, TAccessible::Change::Active); });
    }
  });
}

void TFormWidget::closeEvent(QCloseEvent* event) {
  // The window stays up until the application tears it down; the request only asks the
  // form to close, exactly like its own close operation.
  event->ignore();
  if (Control() == nullptr) return;
  Guarded([this] { form_->Close(); });
}
