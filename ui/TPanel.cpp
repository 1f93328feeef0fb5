#include "TPanel.h"

#include <QPainter>

#include "TBevel.h"

TPanel::TPanel(TComponent* owner) : TWinControl(owner) {}

TPanel::Bevel TPanel::BevelValue(const TPropValue& value) {
  const std::string& v = value.Ident();
  if (v == "bvNone") return Bevel::None;
  if (v == "bvLowered") return Bevel::Lowered;
  if (v == "bvRaised") return Bevel::Raised;
  throw Exception("unknown bevel " + v);
}

bool TPanel::SetProperty(const std::string& name, const TPropValue& value) {
  if (name == "BevelOuter") {
    outer_ = BevelValue(value);
  } else if (name == "BevelInner") {
    inner_ = BevelValue(value);
  } else if (name == "BevelWidth") {
    bevelWidth_ = value.Int();
  } else if (name == "Align") {
    const std::string& v = value.Ident();
    if (v != "alTop" && v != "alNone") throw Exception("unsupported alignment " + v);
    alignTop_ = v == "alTop";
    Align();
  } else if (name == "BorderStyle") {
    if (value.Ident() != "bsNone") throw Exception("unsupported border " + value.text);
  } else {
    return TWinControl::SetProperty(name, value);
  }
  return true;
}

void TPanel::SetParent(TWinControl* parent) {
  TWinControl::SetParent(parent);
  Align();
}

void TPanel::Align() {
  if (alignTop_ && Parent() != nullptr) SetBounds(0, 0, Parent()->Width(), Height());
}

void TPanel::PaintBackground(QPainter& painter) {
  const QColor light = ColorToQColor(clBtnHighlight);
  const QColor dark = ColorToQColor(clBtnShadow);
  QRect r(0, 0, Width(), Height());
  for (Bevel bevel : {outer_, inner_}) {
    if (bevel == Bevel::None) continue;
    for (int i = 0; i < bevelWidth_; ++i) {
      if (bevel == Bevel::Raised) {
        DrawEdge(painter, r, light, dark);
      } else {
        DrawEdge(painter, r, dark, light);
      }
      r.adjust(1, 1, -1, -1);
    }
  }
  painter.fillRect(r, ColorToQColor(Color()));
}
