#include "TProgressBar.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <algorithm>

#include "TBevel.h"
#include "TProperty.h"

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) {}

void TProgressBar::SetMin(std::int32_t value) {
  min_ = value;
  if (max_ < min_) max_ = min_;
  SetPosition(position_);
  Invalidate();
}

void TProgressBar::SetMax(std::int32_t value) {
  max_ = value;
  if (min_ > max_) min_ = max_;
  SetPosition(position_);
  Invalidate();
}

void TProgressBar::SetPosition(std::int32_t value) {
  const std::int32_t clamped = std::clamp(value, min_, max_);
  if (clamped == position_) return;
  position_ = clamped;
  Invalidate();
}

int TProgressBar::FilledWidth(int width) const {
  const std::int64_t range = std::int64_t(max_) - min_;
  if (range <= 0 || width <= 0) return 0;
  return int((std::int64_t(position_) - min_) * width / range);
}

bool TProgressBar::SetProperty(const std::string& name, const TPropValue& value) {
  using C = TProgressBar;
  static const TProperty<C> kProperties[] = {
      {"Min", [](C& c, int v) { c.SetMin(v); }},
      {"Max", [](C& c, int v) { c.SetMax(v); }},
      {"Position", [](C& c, int v) { c.SetPosition(v); }},
      {"Step", [](C& c, int v) { c.step_ = v; }},
      {"Smooth",
       [](C&, bool v) {
         if (!v) throw Exception("only the smooth bar is supported");
       }},
      {"Orientation",
       [](C&, const TPropValue& v) {
         if (v.Ident() != "pbHorizontal") throw Exception("only horizontal bars are supported");
       }},
  };
  return SetFromTable(kProperties, *this, name, value) || TWinControl::SetProperty(name, value);
}

void TProgressBar::PaintBackground(QPainter& painter) {
  const QPalette palette = QApplication::palette();
  QRect r(0, 0, Width(), Height());
  painter.fillRect(r, palette.color(QPalette::Button));
  DrawEdge(painter, r, ColorToQColor(clBtnShadow), ColorToQColor(clBtnHighlight));
  r.adjust(1, 1, -1, -1);
  r.setWidth(FilledWidth(r.width()));
  painter.fillRect(r, palette.color(QPalette::Highlight));
}
