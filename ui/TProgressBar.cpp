#include "TProgressBar.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <QWidget>
#include <algorithm>

#include "TProperty.h"
#include "TStyle.h"

TProgressBar::TProgressBar(TComponent* owner) : TWinControl(owner) {
  SetAccessibleRole(Role::ProgressBar);
}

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
  const std::int64_t before = Drawn(position_);
  position_ = clamped;
  const std::int64_t after = Drawn(position_);
  if (after == before) return;
  if (!FusionStyle() || before < 0 || after < 0) {
    Invalidate();
    return;
  }
  // Only the band's end moves: the columns it crossed change, and the few beside it that
  // the style shades. The rest of the bar stays as it was painted.
  const int left = Contents().left();
  const int from = left + static_cast<int>(std::min(before, after)) - kBandEndShade;
  const int to = left + static_cast<int>(std::max(before, after)) + kBandEndShade;
  InvalidateRect(QRect(from, 0, to - from + 1, Height()));
}

bool TProgressBar::FusionStyle() {
  const QStyle* style = QApplication::style();
  return style != nullptr && style->name() == QLatin1String("fusion");
}

QRect TProgressBar::Contents() const {
  QStyleOptionProgressBar option;
  option.rect = QRect(0, 0, Width(), Height());
  return QApplication::style()->subElementRect(QStyle::SE_ProgressBarContents, &option);
}

std::int64_t TProgressBar::Drawn(std::int32_t value) const {
  if (!FusionStyle()) return value;
  // The empty bar and the full one are drawn apart from the band's width.
  if (value <= min_) return -2;
  if (value >= max_) return -1;
  return (std::int64_t{value} - min_) * Contents().width() / (std::int64_t{max_} - min_);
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
  // The desktop style's own bar, one continuous band, no text.
  QStyleOptionProgressBar option;
  option.initFrom(Widget());
  option.rect = QRect(0, 0, Width(), Height());
  option.palette = QApplication::palette();
  option.state |= QStyle::State_Horizontal;
  option.textVisible = false;
  // An empty range would ask the style for its animated busy look.
  const bool empty = max_ <= min_;
  option.minimum = empty ? 0 : min_;
  option.maximum = empty ? 1 : max_;
  option.progress = empty ? 0 : position_;
  // The style rounds its corners anew at each size: zoomed, its zoom-1 bar is enlarged.
  TStyle::DrawUnzoomedInStrips(painter, option.rect, [&](QPainter& p) {
    p.fillRect(option.rect, option.palette.color(QPalette::Window));
    QApplication::style()->drawControl(QStyle::CE_ProgressBar, &option, &p, Widget());
  });
}
