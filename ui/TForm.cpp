#include "TForm.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>

#include "TAccessible.h"
#include "TApplication.h"
#include "TDesktopZoom.h"
#include "TFormWidget.h"
#include "TProperty.h"
#include "TWindowMover.h"

TForm::TForm(TComponent* owner) : TWinControl(owner, new TFormWidget(this)) {
  SetVisible(false);
  SetAccessibleRole(Role::Window);
  if (Application != nullptr) {
    Widget()->setWindowTitle(QString::fromStdString(Application->Title()));
    Widget()->setWindowIcon(Application->Icon());
  }
}

TForm::~TForm() = default;

bool TForm::IsMainForm() const {
  return Application != nullptr && Application->MainForm() == this;
}

void TForm::Show(TShowState state) {
  QWidget* w = Widget();
  // Zoomed, the designed place is zoomed too and may push the window off a small screen:
  // it then moves in as far as it must.
  if (const QScreen* screen = QGuiApplication::primaryScreen();
      screen != nullptr && TDesktopZoom::OfScreen() > 1 && !Visible()) {
    const QRect free = screen->availableGeometry();
    const int left = std::max(free.left(), std::min(Left(), free.right() + 1 - Width()));
    const int top = std::max(free.top(), std::min(Top(), free.bottom() + 1 - Height()));
    if (left != Left() || top != Top()) SetBounds(left, top, Width(), Height());
  }
  switch (state) {
    case TShowState::Maximized:
      SetVisible(true);
      w->showMaximized();
      break;
    case TShowState::MinimizedNoActivate:
      w->setAttribute(Qt::WA_ShowWithoutActivating);
      SetVisible(true);
      w->showMinimized();
      w->setAttribute(Qt::WA_ShowWithoutActivating, false);
      break;
    case TShowState::Normal:
      SetVisible(true);
      w->showNormal();
      break;
  }
}

void TForm::Close() {
  if (IsMainForm()) {
    Application->Terminate();
  } else {
    SetVisible(false);
  }
}

void TForm::BringToFront() {
  QWidget* w = Widget();
  if (w->isMinimized()) w->showNormal();
  w->raise();
  w->activateWindow();
}

void TForm::StartMove() {
  const Qt::MouseButton button = TControlWidget::LastPressButton();
  // A press whose button is up again by now (a handler that ran late) starts nothing.
  if (!QGuiApplication::mouseButtons().testFlag(button)) return;
  TWindowMover::Start(Widget(), button, TControlWidget::LastPressGlobal());
}

std::vector<TControl*> TForm::ReadingOrder() const {
  if (!readingOrder_.empty()) return readingOrder_;
  std::vector<TControl*> all;
  std::vector<const TWinControl*> windows{this};
  while (!windows.empty()) {
    const TWinControl* w = windows.back();
    windows.pop_back();
    for (TControl* c : w->Controls()) {
      all.push_back(c);
      if (c->IsWindowed()) windows.push_back(static_cast<TWinControl*>(c));
    }
  }
  return all;
}

void TForm::SetTabOrder(std::vector<TControl*> order) {
  // Nothing has the focus until the first Tab, which then lands on the first control.
  tabOrder_ = std::move(order);
}

void TForm::SetFocusedControl(TControl* control) {
  if (control == focused_) return;
  CancelKeyPress();
  if (focused_ != nullptr && showsFocus_) focused_->Invalidate();
  focused_ = control;
  if (focused_ != nullptr && showsFocus_) focused_->Invalidate();
  if (focused_ != nullptr) TAccessible::Changed(focused_, TAccessible::Change::Focus);
}

void TForm::SetShowsFocus(bool on) {
  if (on == showsFocus_) return;
  showsFocus_ = on;
  if (focused_ != nullptr) focused_->Invalidate();
}

bool TForm::MoveFocus(bool forward) {
  const auto n = static_cast<int>(tabOrder_.size());
  if (n == 0) return false;
  int at = -1;
  for (int i = 0; i < n; ++i) {
    if (tabOrder_[static_cast<std::size_t>(i)] == focused_) at = i;
  }
  // From the control that has the focus, even one that cannot take it any more, to the
  // next one that can, all the way round.
  for (int step = 1; step <= n; ++step) {
    const int i =
        at < 0 ? (forward ? step - 1 : n - step) : ((at + (forward ? step : -step)) % n + n) % n;
    TControl* c = tabOrder_[static_cast<std::size_t>(i)];
    if (c->CanFocus()) {
      SetFocusedControl(c);
      SetShowsFocus(true);
      return true;
    }
  }
  SetShowsFocus(true);
  return false;
}

void TForm::CancelKeyPress() {
  if (keyPressed_ == nullptr) return;
  TControl* c = keyPressed_;
  keyPressed_ = nullptr;
  pressKey_ = 0;
  c->KeyRelease(false);
}

namespace {

bool IsPressKey(int key) {
  return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter;
}

}  // namespace

bool TForm::KeyDown(int key, TShiftState shift, bool autoRepeat) {
  // While the program waits (a file opening), keys wait too: they count once it is done,
  // in order, as if typed then.
  if (Application != nullptr && Application->Busy()) {
    if (!autoRepeat) Application->AfterBusy([this, key, shift] { KeyDown(key, shift, false); });
    return true;
  }
  // Modifier keys alone do not count as using the keyboard: Alt+Tab to another window
  // must not leave the mark behind.
  if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt && key != Qt::Key_Meta) {
    SetShowsFocus(true);
  }
  if (IsPressKey(key) && !shift.ctrl && !shift.alt) {
    if (autoRepeat || keyPressed_ != nullptr) return true;
    if (focused_ == nullptr || !focused_->CanFocus()) return true;
    keyPressed_ = focused_;
    pressKey_ = key;
    focused_->KeyPress();
    return true;
  }
  return OnKeyDown && OnKeyDown(key, shift);
}

bool TForm::KeyUp(int key, bool autoRepeat) {
  if (autoRepeat) return false;
  // Behind the keys that wait, never before them.
  if (Application != nullptr && Application->HasInputAfterBusy()) {
    Application->AfterBusy([this, key] { KeyUp(key, false); });
    return true;
  }
  if (keyPressed_ == nullptr || key != pressKey_) return false;
  TControl* c = keyPressed_;
  keyPressed_ = nullptr;
  pressKey_ = 0;
  // A control that went away under the held key (hidden, disabled) does not click.
  c->KeyRelease(c->CanFocus());
  return true;
}

void TForm::MouseUsed() {
  SetShowsFocus(false);
}

bool TForm::AcceptsDroppedFiles(const std::vector<std::string>& paths) const {
  // While a file opens the window takes no input but moving and closing, a drop included.
  if (Application != nullptr && Application->Busy()) return false;
  return OnDropFiles && !paths.empty();
}

bool TForm::DropFiles(const std::vector<std::string>& paths) {
  if (!AcceptsDroppedFiles(paths)) return false;
  OnDropFiles(paths);
  return true;
}

void TForm::VisibleChanged() {
  Widget()->setVisible(Visible());
}

void TForm::BoundsChanged() {
  // The window is frameless, so its client area is the whole window. The user cannot
  // resize it: equal minimum and maximum sizes tell the window manager so, which then
  // offers neither resizing nor maximizing.
  Widget()->setFixedSize(Width(), Height());
  Widget()->setGeometry(BoundsRect());
}

bool TForm::SetProperty(const std::string& name, const TPropValue& value) {
  using C = TForm;
  constexpr auto kIgnored = [](C&, const TPropValue&) {};
  static const TProperty<C> kProperties[] = {
      {"ClientWidth", [](C& c, int v) { c.SetBounds(c.Left(), c.Top(), v, c.Height()); }},
      {"ClientHeight", [](C& c, int v) { c.SetBounds(c.Left(), c.Top(), c.Width(), v); }},
      // Settings of the designed window that the frameless top-level widget already is.
      {"BorderStyle", kIgnored},
      {"BorderIcons", kIgnored},
      {"Position", kIgnored},
      {"PixelsPerInch", [](C& c, int v) { c.designPixelsPerInch_ = v; }},
      {"TextHeight", [](C& c, int v) { c.designTextHeight_ = v; }},
      // A form is shown by the application, never by its description.
      {"Visible", kIgnored},
  };
  return SetFromTable(kProperties, *this, name, value) || TWinControl::SetProperty(name, value);
}

TNotifyEvent TForm::FindNotifyHandler(const std::string&) {
  return {};
}

TMouseEvent TForm::FindMouseHandler(const std::string&) {
  return {};
}

int TForm::screenPixelsPerInch_ = 0;

void TForm::SetScreenPixelsPerInch(int pixelsPerInch) {
  screenPixelsPerInch_ = pixelsPerInch;
}

int TForm::ScreenPixelsPerInch() {
  if (screenPixelsPerInch_ > 0) return screenPixelsPerInch_;
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? int(std::lround(screen->logicalDotsPerInchY())) : 96;
}

int TForm::MeasuredTextHeight(int pixelsPerInch) const {
  // The cell height of the form's font at this resolution.
  TFont font = Font();
  auto cell = [&](int ppi) {
    TFont f = font;
    f.height = int(std::lround(double(font.height) * ppi / 96.0));
    return QFontMetrics(f.ToQFont()).height();
  };
  const int measured = cell(pixelsPerInch);
  // A face of one fixed size (a bitmap face) measures the same everywhere; count the
  // resolution in as a scalable face would.
  if (pixelsPerInch != designPixelsPerInch_ && measured == cell(designPixelsPerInch_)) {
    return int(std::lround(double(designTextHeight_) * pixelsPerInch / designPixelsPerInch_));
  }
  return measured;
}

void TForm::Loaded() {
  TWinControl::Loaded();
  if (designPixelsPerInch_ <= 0 || designTextHeight_ <= 0) return;
  // A zoomed window is the designed one enlarged: its text is drawn at the zoom's size in
  // the designed places, and another rule on top would move them.
  if (TDesktopZoom::OfScreen() > 1) return;
  const int measured = MeasuredTextHeight(ScreenPixelsPerInch());
  if (measured == designTextHeight_) return;
  // The window keeps its designed place; only its size and contents scale.
  const QPoint place(Left(), Top());
  ScaleBy(measured, designTextHeight_);
  SetBounds(place.x(), place.y(), Width(), Height());
}
