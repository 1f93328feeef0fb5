#include <gtest/gtest.h>

#include <QImage>
#include <QWidget>

#include "TSpeedButton.h"
#include "TestForm.h"

// Where a 4-pixel glyph lands in a 40 x 20 button (a 38-pixel inside): centred without a
// margin, else that many pixels from the edge the glyph sits at.
TEST(SpeedButtonLayout, MarginPlacesTheGlyph) {
  const struct {
    const char* settings;
    int glyphLeft;
  } cases[] = {
      {"", 1 + (38 - 4 + 1) / 2},
      {"Margin = -1", 1 + (38 - 4 + 1) / 2},
      {"Margin = 0", 1},
      {"Margin = 5", 6},
      {"Margin = 5\nLayout = blGlyphRight", 1 + 38 - 5 - 4},
  };
  QImage glyph(4, 4, QImage::Format_RGB32);
  glyph.fill(Qt::red);
  glyph.setPixel(0, 3, qRgb(0, 0, 255));  // bottom-left names the transparent colour
  for (const auto& c : cases) {
    TestApplication t;
    TTestForm* form = MakeForm(t.app.get(), std::string("ClientWidth = 40\nClientHeight = 20\n"
                                                        "B: TSpeedButton { Width = 40\nHeight = "
                                                        "20\n") +
                                                c.settings + " }");
    dynamic_cast<TSpeedButton*>(form->FindComponent("B"))->SetGlyph(glyph);
    form->Show();
    const QImage shot = form->Widget()->grab().toImage();
    int left = -1;
    for (int x = 0; x < shot.width() && left < 0; ++x) {
      if (shot.pixelColor(x, 10) == QColor(Qt::red)) left = x;
    }
    EXPECT_EQ(left, c.glyphLeft) << c.settings;
  }
}
