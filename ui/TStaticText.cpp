#include "TStaticText.h"

#include <QFontMetrics>
#include <QPainter>
#include <vector>

#include "TProperty.h"
#include "TStyle.h"

TStaticText::TStaticText(TComponent* owner) : TWinControl(owner) {
  SetAccessibleRole(Role::Text);
}

void TStaticText::SetShowAccelChar(bool on) {
  showAccelChar_ = on;
  Invalidate();
}

bool TStaticText::SetProperty(const std::string& name, const TPropValue& value) {
  using C = TStaticText;
  static const TProperty<C> kProperties[] = {
      {"BorderStyle",
       [](C& c, const TPropValue& v) {
         if (v.Ident() != "sbsSunken") OnlySupported(v, "sbsNone", "border");
         c.sunken_ = v.text == "sbsSunken";
       }},
      {"ShowAccelChar", [](C& c, bool v) { c.SetShowAccelChar(v); }},
      {"AutoSize",
       [](C&, bool v) {
         if (v) throw Exception("auto-sized text boxes are not supported");
       }},
      {"Alignment",
       [](C&, const TPropValue& v) { OnlySupported(v, "taLeftJustify", "alignment"); }},
  };
  return SetFromTable(kProperties, *this, name, value) || TWinControl::SetProperty(name, value);
}

void TStaticText::PaintBackground(QPainter& painter) {
  QRect r(0, 0, Width(), Height());
  painter.fillRect(r, ColorToQColor(Color()));
  if (sunken_) {
    TStyle::DrawEdge(painter, r, TStyle::Edge::Sunken);
    r.adjust(1, 1, -1, -1);
  }
  painter.setClipRect(r);
  const QFont font = Font().ToQFont();
  const QFontMetrics metrics(font);
  const QColor color = ColorToQColor(Font().color);

  // '&' marks the next character as the mnemonic, "&&" stands for one '&'.
  const QString caption = QString::fromStdString(Caption());
  QString text;
  qsizetype underline = -1;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (showAccelChar_ && caption[i] == '&') {
      if (++i >= caption.size()) break;
      if (caption[i] != '&') underline = text.size();
    }
    text += caption[i];
  }

  // Lines break at spaces only; a word wider than the box stays whole and is cut off.
  struct Line {
    qsizetype start, length;
  };
  std::vector<Line> lines;
  qsizetype lineStart = 0, lineEnd = 0;  // the current line, [start, end)
  bool lineEmpty = true;
  qsizetype i = 0;
  while (i <= text.size()) {
    if (i < text.size() && text[i] == '\n') {
      lines.push_back({lineStart, lineEnd - lineStart});
      lineStart = lineEnd = ++i;
      lineEmpty = true;
      continue;
    }
    qsizetype wordEnd = i;
    while (wordEnd < text.size() && text[wordEnd] != ' ' && text[wordEnd] != '\n') ++wordEnd;
    if (!lineEmpty &&
        metrics.horizontalAdvance(text.mid(lineStart, wordEnd - lineStart)) > r.width()) {
      lines.push_back({lineStart, lineEnd - lineStart});
      lineStart = i;
    }
    lineEnd = wordEnd;
    lineEmpty = false;
    if (wordEnd >= text.size()) break;
    i = text[wordEnd] == ' ' ? wordEnd + 1 : wordEnd;
  }
  if (!lineEmpty || lines.empty()) lines.push_back({lineStart, lineEnd - lineStart});

  int y = r.top();
  for (const Line& line : lines) {
    // Only whole lines show: one that would reach below the box is left out.
    if (y + metrics.height() > r.bottom() + 1) break;
    const QString part = text.mid(line.start, line.length);
    TStyle::DrawText(painter, QPoint(r.left(), y), font, color, part);
    if (underline >= line.start && underline < line.start + line.length) {
      const int ux = r.left() + metrics.horizontalAdvance(part.left(underline - line.start));
      const int uw = metrics.horizontalAdvance(text[underline]);
      painter.fillRect(QRect(ux, y + metrics.ascent() + 1, uw, 1), color);
    }
    y += metrics.height();
  }
}
