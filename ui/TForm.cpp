#include "TForm.h"

#include <QWidget>

#include "TApplication.h"
#include "TFormWidget.h"
#include "TProperty.h"

TForm::TForm(TComponent* owner) : TWinControl(owner, new TFormWidget(this)) {
  SetVisible(false);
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

void TForm::VisibleChanged() {
  Widget()->setVisible(Visible());
}

void TForm::BoundsChanged() {
  // The window is frameless, so its client area is the whole window.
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
      {"PixelsPerInch", kIgnored},
      {"TextHeight", kIgnored},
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
