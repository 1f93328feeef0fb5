/*
 * Draws word-wrapped text, with an optional sunken edge, and tells accessibility callers where
 * each character lies. LayOut is the shared step: painting, character rectangles and hit testing
 * all take their box, font and lines from it. A line is a start and a length in the text that was
 * laid out, counted in UTF-16 units. Painting lays out the caption without its mnemonic marks,
 * while the accessible methods lay out AccessibleText.
 */
#include "TStaticText.h"

#include <QFontMetrics>
#include <QPainter>
#include <vector>

#include "TProperty.h"
#include "TStyle.h"
#include "TTextBoundaries.h"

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
  const QRect r(0, 0, Width(), Height());
  painter.fillRect(r, ColorToQColor(Color()));
  if (sunken_) TStyle::DrawEdge(painter, r, TStyle::Edge::Sunken);
  const QColor color = ColorToQColor(Font().color);

  // '&' marks the next character as the mnemonic, "&&" stands for one '&'.
  const QString caption = QString::fromStdString(Caption());
  QString text;
  // An index into the stripped text, not the caption; -1 for none. "&Save && exit" becomes "Save &
  // exit" with 0 here. Of several marks the last one counts.
  qsizetype underline = -1;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    if (showAccelChar_ && caption[i] == '&') {
      // A lone '&' at the very end marks nothing and is dropped.
      if (++i >= caption.size()) break;
      if (caption[i] != '&') underline = text.size();
    }
    text += caption[i];
  }

  const Layout layout = LayOut(text);
  // Needed because LayOut leaves a word wider than the box whole.
  painter.setClipRect(layout.box);
  const QFontMetrics metrics(layout.font);
  int y = layout.box.top();
  for (std::size_t l = 0; l < layout.shown; ++l) {
    const Line& line = layout.lines[l];
    const QString part = text.mid(line.start, line.length);
    TStyle::DrawText(painter, QPoint(layout.box.left(), y), layout.font, color, part);
    // True on one line at most. With no mnemonic, -1 lies before every line's start.
    if (underline >= line.start && underline < line.start + line.length) {
      const int ux =
          layout.box.left() + metrics.horizontalAdvance(part.left(underline - line.start));
      const int uw = metrics.horizontalAdvance(text[underline]);
      painter.fillRect(QRect(ux, y + metrics.ascent() + 1, uw, 1), color);
    }
    y += metrics.height();
  }
}

TStaticText::Layout TStaticText::LayOut(const QString& text) const {
  Layout layout{QRect(0, 0, Width(), Height()), Font().ToQFont(), {}, 0};
  if (sunken_) layout.box.adjust(1, 1, -1, -1);
  const QFontMetrics metrics(layout.font);
  const QRect& r = layout.box;
  std::vector<Line>& lines = layout.lines;

  // Lines break at spaces only; a word wider than the box stays whole and is cut off.
  qsizetype lineStart = 0, lineEnd = 0;  // the current line, [start, end)
  // True until the line has its first word, which is never wrapped; otherwise a word too wide for
  // the box would leave a blank line above it.
  bool lineEmpty = true;
  qsizetype i = 0;
  // The end itself gets a pass, as an empty word: "a\n" gives a second, empty line, and an empty
  // text gives one empty line.
  while (i <= text.size()) {
    if (i < text.size() && text[i] == '\n') {
      lines.push_back({lineStart, lineEnd - lineStart});
      lineStart = lineEnd = ++i;
      lineEmpty = true;
      continue;
    }
    qsizetype wordEnd = i;
    while (wordEnd < text.size() && text[wordEnd] != ' ' && text[wordEnd] != '\n') ++wordEnd;
    // Measures from the line's start, inner spaces included. With characters 10 wide in a box of
    // 50, "aaa bbb" needs 70, so it becomes {0, 3} and {4, 3}; the space at 3 belongs to neither
    // line.
    if (!lineEmpty &&
        metrics.horizontalAdvance(text.mid(lineStart, wordEnd - lineStart)) > r.width()) {
      lines.push_back({lineStart, lineEnd - lineStart});
      lineStart = i;
    }
    lineEnd = wordEnd;
    lineEmpty = false;
    if (wordEnd >= text.size()) break;
    // A space is stepped over, but a newline is left for the next pass, which ends the line there.
    i = text[wordEnd] == ' ' ? wordEnd + 1 : wordEnd;
  }
  if (!lineEmpty || lines.empty()) lines.push_back({lineStart, lineEnd - lineStart});

  // Only whole lines show: one that would reach below the box is left out.
  for (int y = r.top(); layout.shown < lines.size() && y + metrics.height() <= r.bottom() + 1;
       y += metrics.height()) {
    ++layout.shown;
  }
  return layout;
}

QRect TStaticText::PieceRect(const QString& text, const Layout& layout, qsizetype start,
                             qsizetype end) {
  // The line the piece is on: the last to start at or before it. The space a line breaks
  // at, or its newline, goes after the line's end.
  std::size_t l = 0;
  while (l + 1 < layout.lines.size() && layout.lines[l + 1].start <= start) ++l;
  // In "aaa bbb" broken as {0, 3} and {4, 3}, offset 3 is on the first line, as the second starts
  // after it. Its end, 4, is past that line's 3, so it takes the second branch below.
  const Line& line = layout.lines[l];
  const QFontMetrics metrics(layout.font);
  int left, right;
  if (end <= line.start + line.length) {
    // As the whole line is painted, from the advance of what comes before.
    left = metrics.horizontalAdvance(text.mid(line.start, start - line.start));
    right = metrics.horizontalAdvance(text.mid(line.start, end - line.start));
  } else {
    // A space gets its own width here, a newline none.
    left = metrics.horizontalAdvance(text.mid(line.start, line.length));
    right =
        left + (text[start] == '\n' ? 0 : metrics.horizontalAdvance(text.mid(start, end - start)));
  }
  return QRect(layout.box.left() + left, layout.box.top() + static_cast<int>(l) * metrics.height(),
               right - left, metrics.height());
}

QRect TStaticText::AccessibleCharacterRect(int offset) const {
  const QString text = QString::fromStdString(AccessibleText());
  // Both halves of a pair, and a letter with its marks, are one character on the screen.
  const TTextBoundaries::Piece piece =
      TTextBoundaries({QStringView(text).utf16(), std::size_t(text.size())})
          .At(offset, TTextBoundaries::Unit::Char);
  if (piece.start < 0) return {};
  return PieceRect(text, LayOut(text), piece.start, piece.end);
}

int TStaticText::AccessibleOffsetAt(const QPoint& point) const {
  const QString text = QString::fromStdString(AccessibleText());
  const Layout layout = LayOut(text);
  // Tested first because a piece of an overlong word can reach beyond the box, where it is clipped
  // away.
  if (!layout.box.contains(point)) return -1;
  const TTextBoundaries characters({QStringView(text).utf16(), std::size_t(text.size())});
  const QFontMetrics metrics(layout.font);
  for (int i = 0; i < text.size();) {
    const TTextBoundaries::Piece piece = characters.At(i, TTextBoundaries::Unit::Char);
    const QRect rect = PieceRect(text, layout, piece.start, piece.end);
    // A line left out of the box shows nothing.
    if (rect.top() < layout.box.top() + static_cast<int>(layout.shown) * metrics.height() &&
        rect.contains(point)) {
      return piece.start;
    }
    // Moves on by whole pieces, so a surrogate pair is tested once and its start is returned.
    i = piece.end;
  }
  // Inside the box but on no character, such as right of a short line.
  return -1;
}
