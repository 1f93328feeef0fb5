/*
 * Keeps a one-line text control fitted to its caption: changes to caption, font or auto-sizing,
 * and the end of loading, remeasure it, and painting uses the same font as the measuring.
 */
#include "TLabel.h"

#include <QFontMetrics>
#include <QPainter>

#include "TStyle.h"

#include "TProperty.h"

TLabel::TLabel(TComponent* owner) : TGraphicControl(owner) {}

bool TLabel::SetProperty(const std::string& name, const TPropValue& value) {
  using C = TLabel;
  static const TProperty<C> kProperties[] = {
      {"AutoSize",
       [](C& c, bool v) {
         // Stored first, because AdjustSize returns at once while the flag is false; switching it
         // off keeps the current bounds.
         c.autoSize_ = v;
         c.AdjustSize();
       }},
      {"Alignment",
       [](C&, const TPropValue& v) { OnlySupported(v, "taLeftJustify", "alignment"); }},
      {"Layout", [](C&, const TPropValue& v) { OnlySupported(v, "tlTop", "layout"); }},
      {"WordWrap",
       [](C&, bool v) {
         if (v) throw Exception("wrapped labels are not supported");
       }},
  };
  return SetFromTable(kProperties, *this, name, value) || TGraphicControl::SetProperty(name, value);
}

void TLabel::AdjustSize() {
  if (!autoSize_) return;
  const QFontMetrics metrics(Font().ToQFont());
  const QString text = QString::fromStdString(Caption());
  // The top-left corner stays put, so the label grows right and down; an empty caption gives width
  // 0 but still the font's full height.
  SetBounds(Left(), Top(), metrics.horizontalAdvance(text), metrics.height());
}

void TLabel::Paint(QPainter& painter) {
  if (!Transparent()) painter.fillRect(QRect(0, 0, Width(), Height()), ColorToQColor(Color()));
  TStyle::DrawText(painter, QPoint(0, 0), Font().ToQFont(), ColorToQColor(Font().color),
                   QString::fromStdString(Caption()));
}
