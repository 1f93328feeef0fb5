#pragma once

#include <string>

#include <QFont>

#include "TColor.h"

// A font as the window description stores it. A negative height is the character (em)
// height in pixels, a positive one the cell height with internal leading.
struct TFont {
  std::string name = "MS Sans Serif";
  int height = -11;
  bool bold = false;
  int charset = 1;
  TColor color = clWindowText;

  QFont ToQFont() const;

  // Draws `face` with `family` at `weight` (or the font's own when -1). The faces the
  // window names don't exist on Linux, and the system's nearest match can be a symbol
  // font, so the program picks its replacements itself.
  static void Substitute(const std::string& face, const std::string& family, int weight = -1);
};
