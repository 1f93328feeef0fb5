#include "TFont.h"

#include <QFontMetricsF>
#include <cmath>

QFont TFont::ToQFont() const {
  QFont font(QString::fromStdString(name));
  font.setWeight(bold ? QFont::Bold : QFont::Normal);
  if (height < 0) {
    font.setPixelSize(-height);
  } else if (height > 0) {
    // A cell height includes the internal leading: find the em size whose cell is that tall.
    font.setPixelSize(height);
    const QFontMetricsF metrics(font);
    const double cell = metrics.ascent() + metrics.descent();
    if (cell > 0) {
      font.setPixelSize(std::max(1, int(std::lround(height * height / cell))));
    }
  }
  return font;
}
