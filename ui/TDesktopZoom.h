#pragma once

#include <optional>
#include <string>

class QPainter;

// The whole window drawn at a whole-number zoom on a scaled desktop: every designed pixel
// an n x n block, text drawn by the font engine at n times its size. Qt's own scaling does
// the zooming; this class chooses its factor and tells the painting code which zoom it
// paints at.
class TDesktopZoom {
 public:
  // The name of the variable through which a user chooses the zoom.
  static constexpr const char* kVariable = "BROOKWAVE_ZOOM";
  static constexpr int kLargest = 8;

  // Sets Qt up, before the application object is made: the user's zoom when the variable
  // holds one, else the desktop's own scale (Qt's scale variables, the Wayland output's
  // scale, Xft.dpi / 96 on X11) rounded to a whole number, 1.5 up. Returns a complaint
  // about a variable it could not use, to be shown on the terminal.
  static std::optional<std::string> Choose();
  // The zoom the variable's text asks for; nullopt when it is not a whole number from 1 to
  // kLargest.
  static std::optional<int> Parse(const std::string& text);

  // The zoom of what `painter` paints on, 1 for an unscaled device.
  static int Of(const QPainter& painter);
  // The zoom of the primary screen, once the application object is there.
  static int OfScreen();
};
