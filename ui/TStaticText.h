#pragma once

#include <QFont>
#include <QString>
#include <vector>

#include "TWinControl.h"

// A box of text with a one-pixel sunken border. The text is drawn at the top left in the
// font's colour, wrapped at spaces; what does not fit is cut off.
class TStaticText : public TWinControl {
 public:
  explicit TStaticText(TComponent* owner);
  bool SetProperty(const std::string& name, const TPropValue& value) override;

  // Whether '&' marks the next character as a mnemonic ("&&" shows one '&').
  bool ShowAccelChar() const { return showAccelChar_; }
  void SetShowAccelChar(bool on);

  // The reader's text laid out as the caption is painted: same box, font and line breaks.
  // A character the box cuts off is where it would be painted.
  QRect AccessibleCharacterRect(int offset) const override;
  int AccessibleOffsetAt(const QPoint& point) const override;

 protected:
  void PaintBackground(QPainter& painter) override;
  void CaptionChanged() override { Invalidate(); }

 private:
  struct Line {
    qsizetype start, length;
  };
  struct Layout {
    QRect box;  // inside the border
    QFont font;
    std::vector<Line> lines;
    std::size_t shown;  // the lines that fit in the box whole: only these are painted
  };
  // Where `text` goes in the box and where its lines break.
  Layout LayOut(const QString& text) const;
  // Where the characters [start, end) of `text` go, laid out as `layout`.
  static QRect PieceRect(const QString& text, const Layout& layout, qsizetype start, qsizetype end);

  bool sunken_ = false;
  bool showAccelChar_ = true;
};
