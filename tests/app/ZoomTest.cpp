// The window at a whole-number zoom, as a scaled desktop shows it: rendered at zoom 2 and 3,
// every pixel but the text is the zoom-1 pixel as an n x n block, and every text lies where
// the zoom-1 text lay, n times as far from the corner.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "AppFixture.h"
#include "TDesktopZoom.h"
#include "TImage.h"
#include "TLabel.h"
#include "TStyle.h"

namespace {

// The window painted on an image of `zoom` device pixels per pixel, as a screen of that
// scale has it painted.
QImage Render(int zoom, bool text = true) {
  QCoreApplication::processEvents();
  TStyle::SetTextDrawn(text);
  QWidget* window = Form1->Widget();
  QImage image(window->size() * zoom, QImage::Format_RGB32);
  image.setDevicePixelRatio(zoom);
  image.fill(Qt::magenta);
  window->render(&image);
  TStyle::SetTextDrawn(true);
  image.setDevicePixelRatio(1);
  return image;
}

QImage Enlarged(const QImage& image, int zoom) {
  QImage out(image.size() * zoom, image.format());
  for (int y = 0; y < out.height(); ++y) {
    for (int x = 0; x < out.width(); ++x) out.setPixel(x, y, image.pixel(x / zoom, y / zoom));
  }
  return out;
}

// The box of the pixels that the text changes within `area`; empty when none.
QRect TextBox(const QImage& withText, const QImage& without, const QRect& area) {
  QRect box;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      if (withText.pixel(x, y) != without.pixel(x, y)) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

QRect Times(const QRect& r, int zoom) {
  return {r.topLeft() * zoom, r.size() * zoom};
}

// The controls that show text, in window coordinates.
std::vector<std::pair<std::string, QRect>> TextAreas() {
  std::vector<std::pair<std::string, QRect>> areas;
  const std::vector<TControl*> controls = {
      Form1->CaptionLabel, Form1->Options,      Form1->Changeskin, Form1->About,
      Form1->Help,         Form1->Label1,       Form1->Label2,     Form1->FileText,
      Form1->LengthText,   Form1->PositionText, Form1->RewButton,  Form1->PlayButton,
      Form1->FFButton,     Form1->PauseButton,  Form1->StopButton};
  for (TControl* c : controls) {
    QRect r = c->BoundsRect();
    if (c->Parent() != Form1) r.translate(c->Parent()->BoundsRect().topLeft());
    areas.emplace_back(c->Name(), r);
  }
  return areas;
}

class Zoom : public MainWindow {
 protected:
  void Key(int key) {
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent event(type, key, Qt::NoModifier);
      QCoreApplication::sendEvent(Form1->Widget()->windowHandle(), &event);
    }
  }
};

TEST_F(Zoom, TheWindowIsTheDesignedOneEnlargedWithItsTextInPlace) {
  const std::string song = Wav("a song.wav", 20000);
  struct Case {
    const char* look;
    std::function<void()> put;
  };
  const std::vector<Case> cases = {
      {"as it starts", [] {}},
      {"a file open, part played",
       [&] {
         OpenThroughButton(song);
         Form1->PlayButtonClick(Form1->PlayButton);
         Ms(7000);
         Form1->Timer1Timer(Form1->Timer1);
       }},
      {"the menu open, the keyboard's focus mark on Play",
       [&] {
         Form1->OptionsClick(Form1->Options);
         for (int i = 0; i < 3; ++i) Key(Qt::Key_Tab);
       }},
      {"a skin", [] { Form1->Image6->SetVisible(true); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.look);
    c.put();
    const QImage plain1 = Render(1, false), text1 = Render(1);
    for (const int zoom : {2, 3}) {
      SCOPED_TRACE("zoom " + std::to_string(zoom));
      const QImage plain = Render(zoom, false), text = Render(zoom);
      const QImage expected = Enlarged(plain1, zoom);
      ASSERT_EQ(plain.size(), expected.size());
      int differ = 0;
      QPoint first(-1, -1);
      for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < plain.width(); ++x) {
          if (plain.pixel(x, y) == expected.pixel(x, y)) continue;
          if (differ++ == 0) first = {x, y};
        }
      }
      EXPECT_EQ(differ, 0) << "first at " << first.x() << "," << first.y();
      for (const auto& [name, area] : TextAreas()) {
        const QRect at1 = TextBox(text1, plain1, area);
        const QRect atN = TextBox(text, plain, Times(area, zoom));
        EXPECT_EQ(at1.isEmpty(), atN.isEmpty()) << name;
        if (at1.isEmpty()) continue;
        // Drawn anew at the larger size, a glyph's edge may land up to one designed pixel
        // off its enlarged place.
        const QRect want = Times(at1, zoom);
        EXPECT_LE(std::abs(atN.left() - want.left()), zoom) << name;
        EXPECT_LE(std::abs(atN.top() - want.top()), zoom) << name;
        EXPECT_LE(std::abs(atN.right() - want.right()), zoom) << name;
        EXPECT_LE(std::abs(atN.bottom() - want.bottom()), zoom) << name;
      }
    }
  }
}

TEST(DesktopZoom, TheUsersZoomIsAWholeNumberFromOneToTheLargest) {
  const struct {
    const char* text;
    std::optional<int> zoom;
  } cases[] = {{"1", 1},   {"2", 2},  {"3", 3},    {"8", 8},           {"0", {}},
               {"9", {}},  {"", {}},  {"1.5", {}}, {"-2", {}},         {" 2", {}},
               {"2x", {}}, {"02", 2}, {"100", {}}, {"99999999999", {}}};
  for (const auto& c : cases) EXPECT_EQ(TDesktopZoom::Parse(c.text), c.zoom) << c.text;
}

}  // namespace
