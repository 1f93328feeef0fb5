/*
 * Turns colour names into numbers and numbers into paintable colours. Plain colours are unpacked
 * byte by byte, while system colours are looked up in the palette at each call, so a caller that
 * keeps the result misses later palette changes.
 */
#include "TColor.h"

#include <QApplication>
#include <QPalette>

std::optional<TColor> ColorFromName(std::string_view name) {
  struct Named {
    std::string_view name;
    TColor value;
  };
  static constexpr Named kNames[] = {
      {"clBlack", clBlack},     {"clWhite", clWhite},         {"clSilver", clSilver},
      {"clGray", clGray},       {"clWindow", clWindow},       {"clWindowText", clWindowText},
      {"clBtnFace", clBtnFace}, {"clBtnShadow", clBtnShadow}, {"clBtnHighlight", clBtnHighlight},
  };
  for (const Named& n : kNames) {
    // The match is exact, including case: "clblack" finds nothing.
    if (n.name == name) return n.value;
  }
  return std::nullopt;
}

namespace {

// The system colours the window uses, by number, and the desktop palette's role for each.
struct SystemRole {
  TColor number;
  QPalette::ColorRole role;
};
constexpr SystemRole kSystemRoles[] = {
    {5, QPalette::Base},     // window background
    {8, QPalette::Text},     // window text
    {15, QPalette::Button},  // button face
    {16, QPalette::Dark},    // button shadow
    {20, QPalette::Light},   // button highlight
};

}  // namespace

QColor ColorToQColor(TColor color) {
  if (color < 0x80000000u) {
    // Red is the lowest byte: 0x000000FF gives QColor(255, 0, 0).
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
  }
  const QPalette palette = QApplication::palette();
  for (const SystemRole& r : kSystemRoles) {
    // Dropping the top bit leaves the number: 0x8000000F gives 15, the Button role. Unlisted
    // numbers fall through to WindowText.
    if (r.number == (color & 0x7FFFFFFFu)) return palette.color(QPalette::Active, r.role);
  }
  return palette.color(QPalette::Active, QPalette::WindowText);
}
