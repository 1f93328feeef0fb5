#include "TStaticText.h"

#include <QPainter>

#include "TBevel.h"

TStaticText::TStaticText(TComponent* owner) : TWinControl(owner) {}

void TStaticText::SetShowAccelChar(bool on) {
  showAccelChar_ = on;
  Invalidate();
}

bool TStaticText::SetProperty(const std::string& name, const TPropValue& value) {
  if (name == "BorderStyle") {
    const std::string& v = value.Ident();
    if (v != "sbsSunken" && v != "sbsNone") throw Exception("unsupported border " + v);
    sunken_ = v == "sbsSunken";
  } else if (name == "ShowAccelChar") {
    SetShowAccelChar(value.Bool());
  } else if (name == "AutoSize") {
    if (value.Bool()) throw Exception("auto-sized text boxes are not supported");
  } else if (name == "Alignment") {
    if (value.Ident() != "taLeftJustify") throw Exception("unsupported alignment " + value.text);
  } else {
    return TWinControl::SetProperty(name, value);
  }
  return true;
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
