#include "TStaticText.h"

#include <QPainter>

#include "TBevel.h"
#include "TProperty.h"

TStaticText::TStaticText(TComponent* owner) : TWinControl(owner) {}

void TStaticText::SetShowAccelChar(bool on) {
  showAccelChar_ = on;
  Invalidate();
}

bool TStaticText::SetProperty(const std::string& name, const TPropValue& value) {
  using C = TStaticText;
  static const TProperty<C> kProperties[] = {
      {"BorderStyle",
       [](C& c, const TPropValue& v) {
         if (v.Ident() != "sbsSunken") OnlySupported(v, "sbsNone", "border");
         c.sunken_ = v.text == "sbsSunken";
       }},
      {"ShowAccelChar", [](C& c, bool v) { c.SetShowAccelChar(v); }},
      {"AutoSize",
       [](C&, bool v) {
         if (v) throw Exception("auto-sized text boxes are not supported");
       }},
      {"Alignment",
       [](C&, const TPropValue& v) { OnlySupported(v, "taLeftJustify", "alignment"); }},
  };
  return SetFromTable(kProperties, *this, name, value) || TWinControl::SetProperty(name, value);
}

void TStaticText::PaintBackground(QPainter& painter) {
  QRect r(0, 0, Width(), Height());
  painter.fillRect(r, ColorToQColor(Color()));
  if (sunken_) {
    DrawEdge(painter, r, ColorToQColor(clBtnShadow), ColorToQColor(clBtnHighlight));
    r.adjust(1, 1, -1, -1);
  }
  painter.setClipRect(r);
  painter.setFont(Font().ToQFont());
  painter.setPen(ColorToQColor(Font().color));
  int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
  flags |= showAccelChar_ ? Qt::TextShowMnemonic : 0;
  painter.drawText(r, flags, QString::fromStdString(Caption()));
}
