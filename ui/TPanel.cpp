/*
 * Draws a panel as up to two nested bevels around a solid fill, and can stretch it across the top
 * of its parent. SetProperty stores the bevels and the alignment, and painting reads the bevels
 * back. Stretching needs both the alignment and a parent, which may come in either order, so both
 * setters call Align.
 */
#include "TPanel.h"

#include <QPainter>

#include "TProperty.h"
#include "TStyle.h"

TPanel::TPanel(TComponent* owner) : TWinControl(owner) {}

TPanel::Bevel TPanel::BevelValue(const TPropValue& value) {
  const std::string& v = value.Ident();
  if (v == "bvNone") return Bevel::None;
  if (v == "bvLowered") return Bevel::Lowered;
  if (v == "bvRaised") return Bevel::Raised;
  throw Exception("unknown bevel " + v);
}

bool TPanel::SetProperty(const std::string& name, const TPropValue& value) {
  using C = TPanel;
  static const TProperty<C> kProperties[] = {
      {"BevelOuter", [](C& c, const TPropValue& v) { c.outer_ = BevelValue(v); }},
      {"BevelInner", [](C& c, const TPropValue& v) { c.inner_ = BevelValue(v); }},
      {"BevelWidth", [](C& c, int v) { c.bevelWidth_ = v; }},
      {"Align",
       [](C& c, const TPropValue& v) {
         if (v.Ident() != "alTop") OnlySupported(v, "alNone", "alignment");
         c.alignTop_ = v.text == "alTop";
         c.Align();
       }},
      {"BorderStyle", [](C&, const TPropValue& v) { OnlySupported(v, "bsNone", "border"); }},
  };
  return SetFromTable(kProperties, *this, name, value) || TWinControl::SetProperty(name, value);
}

void TPanel::SetParent(TWinControl* parent) {
  TWinControl::SetParent(parent);
  Align();
}

void TPanel::Align() {
  // Without a parent there is no width to take yet; SetParent calls again.
  if (alignTop_ && Parent() != nullptr) SetBounds(0, 0, Parent()->Width(), Height());
}

void TPanel::PaintBackground(QPainter& painter) {
  QRect r(0, 0, Width(), Height());
  // Outer first: DrawBevel's result is the next bevel's rectangle and at last the fill's.
  for (Bevel bevel : {outer_, inner_}) {
    if (bevel == Bevel::None) continue;
    r = TStyle::DrawBevel(painter, r,
                          bevel == Bevel::Raised ? TStyle::Edge::Raised : TStyle::Edge::Sunken,
                          bevelWidth_);
  }
  painter.fillRect(r, ColorToQColor(Color()));
}
