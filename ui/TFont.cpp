#include "TFont.h"

#include <QFontMetricsF>
#include <cmath>
#include <map>

namespace {

struct Replacement {
  std::string family;
  int weight;
};

std::map<std::string, Replacement>& Replacements() {
  static std::map<std::string, Replacement> replacements;
  return replacements;
}

}  // namespace

void TFont::Substitute(const std::string& face, const std::string& family, int weight) {
  Replacements()[face] = Replacement{family, weight};
}

QFont TFont::ToQFont() const {
  QFont font(QString::fromStdString(name));
  // Crisp pixel text, as the window was designed for.
  font.setStyleStrategy(QFont::NoAntialias);
  font.setWeight(bold ? QFont::Bold : QFont::Normal);
  if (auto it = Replacements().find(name); it != Replacements().end()) {
    font.setFamily(QString::fromStdString(it->second.family));
    if (it->second.weight >= 0) font.setWeight(QFont::Weight(it->second.weight));
  }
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
