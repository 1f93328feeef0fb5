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
    if (n.name == name) return n.value;
  }
  return std::nullopt;
}

QColor ColorToQColor(TColor color) {
  if (color < 0x80000000u) {
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
  }
  const QPalette palette = QApplication::palette();
  switch (color & 0xFF) {
    case 5:
      return palette.color(QPalette::Base);
    case 8:
      return palette.color(QPalette::Text);
    case 15:
      return palette.color(QPalette::Button);
    case 16:
      return palette.color(QPalette::Dark);
    case 20:
      return palette.color(QPalette::Light);
    default:
      return palette.color(QPalette::WindowText);
  }
}
