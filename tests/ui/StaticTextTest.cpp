// Where a text box tells a reader its characters are, checked against what it paints: a
// text that wraps at its spaces, a word too wide for the box, and a line left out below it.
#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>
#include <algorithm>
#include <map>

#include "TStaticText.h"
#include "TestForm.h"

TEST(StaticText, EachCharacterIsWhereItIsPaintedOrWouldBe) {
  TestApplication t;
  // White on black: whatever is not black inside the border is the text's ink.
  TTestForm* form = MakeForm(t.app.get(),
                             "ClientWidth = 120\nClientHeight = 60\n"
                             "T: TStaticText { Left = 10\nTop = 10\nWidth = 60\nHeight = 30\n"
                             "BorderStyle = sbsSunken\nColor = clBlack\nParentColor = False\n"
                             "Font.Color = clWhite\nFont.Height = -11\nShowAccelChar = False\n"
                             "Caption = \"ab cdeghiklmnopqrstuvwxyz ab cd ab cd ab cd\" }");
  auto* box = dynamic_cast<TStaticText*>(form->FindComponent("T"));
  ASSERT_NE(box, nullptr);
  form->Show();
  const QImage shot = box->Widget()->grab().toImage();
  const QRect inside(1, 1, box->Width() - 2, box->Height() - 2);
  const QString text = QString::fromStdString(box->Caption());

  // Characters by the line they are on, from the top.
  std::map<int, std::vector<int>> lines;
  for (int i = 0; i < text.size(); ++i) {
    const QRect r = box->AccessibleCharacterRect(i);
    ASSERT_FALSE(r.isEmpty()) << i;
    lines[r.top()].push_back(i);
  }
  ASSERT_GE(lines.size(), 3u) << "the text wraps, and a line is left out";
  const int height = std::next(lines.begin())->first - lines.begin()->first;
  int top = inside.top();
  std::vector<QRect> shown;
  for (const auto& [y, line] : lines) {
    EXPECT_EQ(y, top) << "lines follow each other";
    top += height;
    int right = inside.left();
    for (const int i : line) {
      const QRect r = box->AccessibleCharacterRect(i);
      EXPECT_EQ(r.left(), right) << "each character follows the one before it: " << i;
      right = r.left() + r.width();
      const bool inBox = inside.contains(r);
      // The line that would reach below the box is not painted: nothing of it is there.
      if (r.bottom() > inside.bottom()) {
        EXPECT_EQ(box->AccessibleOffsetAt(r.center()), -1) << i;
        continue;
      }
      // A word too wide for the box goes on past its edge, where it is cut off.
      if (!inBox) {
        EXPECT_GT(r.right(), inside.right()) << i;
        continue;
      }
      EXPECT_EQ(box->AccessibleOffsetAt(r.center()), i) << i;
      shown.push_back(r);
      // A letter's box holds its ink.
      if (text[i] == ' ') continue;
      bool ink = false;
      for (int x = r.left(); x <= r.right(); ++x) {
        for (int yy = r.top(); yy <= r.bottom(); ++yy)
          ink = ink || shot.pixel(x, yy) != qRgb(0, 0, 0);
      }
      EXPECT_TRUE(ink) << "nothing painted where character " << i << " is said to be";
    }
  }
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const auto& line) {
    return box->AccessibleCharacterRect(line.second.back()).right() > inside.right();
  })) << "a word is cut off at the box's right edge";

  // All ink is in the box of a character said to show (antialiasing may reach a pixel
  // past its advance).
  for (int y = inside.top(); y <= inside.bottom(); ++y) {
    for (int x = inside.left(); x <= inside.right(); ++x) {
      if (shot.pixel(x, y) == qRgb(0, 0, 0)) continue;
      EXPECT_TRUE(
          std::any_of(shown.begin(), shown.end(),
                      [&](const QRect& r) { return r.adjusted(-1, 0, 1, 0).contains(x, y); }))
          << "ink at " << x << "," << y << " is in no character's box";
    }
  }

  EXPECT_TRUE(box->AccessibleCharacterRect(static_cast<int>(text.size())).isNull());
  EXPECT_TRUE(box->AccessibleCharacterRect(-2).isNull());
  EXPECT_EQ(box->AccessibleOffsetAt(QPoint(0, 0)), -1) << "the border shows no character";
}
