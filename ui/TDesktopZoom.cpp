#include "TDesktopZoom.h"

#include <cmath>
#include <cstdlib>

#include <QByteArray>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

std::optional<int> TDesktopZoom::Parse(const std::string& text) {
  if (text.empty() || text.size() > 2) return std::nullopt;
  int n = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  if (n < 1 || n > kLargest) return std::nullopt;
  return n;
}

std::optional<std::string> TDesktopZoom::Choose() {
  const QByteArray asked = qgetenv(kVariable);
  if (!asked.isEmpty()) {
    if (const auto n = Parse(asked.toStdString())) {
      // The user's zoom replaces the desktop's: Qt's scale derived from the desktop is off,
      // its own factor is the zoom, and text is sized for the designed resolution, which
      // the zoom then enlarges.
      qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
      qputenv("QT_FONT_DPI", "96");
      qunsetenv("QT_SCREEN_SCALE_FACTORS");
      qputenv("QT_SCALE_FACTOR", QByteArray::number(*n));
      return std::nullopt;
    }
  }
  // A whole number keeps every designed pixel a block of equal size. Halves go up: a
  // Wayland compositor at 1.5 asks for a buffer at 2 too, so the window looks the same on
  // both, and text is never smaller than the desktop's.
  QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::Round);
  if (asked.isEmpty()) return std::nullopt;
  return std::string(kVariable) + "=" + asked.toStdString() + " is not a whole number from 1 to " +
         std::to_string(kLargest) + "; the desktop's scale is used";
}

int TDesktopZoom::Of(const QPainter& painter) {
  // The device's own scale is in the painter's transform to device pixels; a painter
  // redirected to another device (a widget rendered into an image) names the widget as its
  // device but paints at the image's scale.
  if (!painter.isActive()) return 1;
  return std::max(1, int(std::lround(painter.deviceTransform().m11())));
}

int TDesktopZoom::OfScreen() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? std::max(1, int(std::lround(screen->devicePixelRatio()))) : 1;
}
