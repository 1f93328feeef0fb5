// What the screen shows after a handler changes which controls are visible: the window's
// backing store, which holds only what was repainted, must equal a full repaint of the
// window, and the plain window must come back exactly.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include "AppFixture.h"
#include "TImage.h"
#include "TLabel.h"
#include "TPanel.h"

namespace {

QWindow* Window() {
  return Form1->Widget()->windowHandle();
}

void Settle() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

// What the user sees: the pixels last put on screen, without painting anything anew.
QImage OnScreen() {
  Settle();
  const QPixmap shown = Window()->screen()->grabWindow(Window()->winId());
  return shown.toImage().convertToFormat(QImage::Format_RGB32);
}

// What a full repaint of the window in its present state draws.
QImage Repainted() {
  Settle();
  return Form1->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QPoint CentreOf(const TControl* c) {
  QPoint p = c->BoundsRect().center();
  if (c->Parent() != Form1) p += c->Parent()->BoundsRect().topLeft();
  return p;
}

void ClickOn(const TControl* c) {
  QTest::mouseClick(Window(), Qt::LeftButton, {}, CentreOf(c));
}

// The first pixel where two pictures of the window differ, for the failure message.
std::string FirstDifference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return "different sizes";
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) {
        return "first at " + std::to_string(x) + "," + std::to_string(y);
      }
    }
  }
  return "none";
}

class Repaint : public MainWindow {
 public:
  void SetUp() override {
    MainWindow::SetUp();
    plain = OnScreen();
  }
  void TearDown() override {
    SkinCounter = 1;
    MainWindow::TearDown();
  }
  // The screen shows the window as a full repaint would, and, where given, that picture.
  void ExpectOnScreen(const std::string& when, const QImage* expected = nullptr) {
    SCOPED_TRACE(when);
    const QImage shown = OnScreen();
    const QImage full = Repainted();
    EXPECT_TRUE(shown == full) << "stale pixels on screen, " << FirstDifference(shown, full);
    if (expected != nullptr) {
      EXPECT_TRUE(shown == *expected) << FirstDifference(shown, *expected);
    }
  }
  QImage plain;  // the window as it starts
};

}  // namespace

TEST_F(Repaint, TheOptionsMenuComesAndGoes) {
  ASSERT_EQ(plain, Repainted());
  ClickOn(Form1->Options);
  const QImage open = OnScreen();
  ExpectOnScreen("menu shown");
  EXPECT_NE(open, plain) << "the entries do not show";
  ClickOn(Form1->Options);
  ExpectOnScreen("menu hidden", &plain);
  ClickOn(Form1->Options);
  ExpectOnScreen("menu shown again", &open);
}

// Every step of the skin cycle, the return to the plain window and the next round; a hover
// over the open button after the plain window is back punches nothing into it.
TEST_F(Repaint, EverySkinStepShowsExactlyItsSkin) {
  ClickOn(Form1->Options);
  const QImage menuOpen = OnScreen();
  std::vector<QImage> steps;
  for (int click = 1; click <= 7; ++click) {
    ClickOn(Form1->Changeskin);
    ExpectOnScreen("click " + std::to_string(click), click == 6 ? &menuOpen : nullptr);
    steps.push_back(OnScreen());
  }
  EXPECT_EQ(steps[6], steps[0]) << "the seventh click shows the first skin again";
  for (int i = 0; i < 5; ++i) {
    EXPECT_NE(steps[std::size_t(i)], menuOpen) << "step " << i + 1 << " shows no skin";
  }
  // Back to the plain window and hover the open button: still the plain window around it.
  for (int click = 8; click <= 12; ++click) ClickOn(Form1->Changeskin);
  ExpectOnScreen("plain again", &menuOpen);
  QTest::mouseMove(Window(), CentreOf(Form1->OpenButton));
  ExpectOnScreen("hovering the open button");
  // Onto the progress bar, a window of its own: the button loses its hover edge all the same.
  QTest::mouseMove(Window(), QPoint(100, 100));
  ExpectOnScreen("hover left", &menuOpen);
}

// The window is fixed at its size; a window manager that resizes it all the same finds every
// new pixel in the form's silver, the designed area unchanged.
TEST_F(Repaint, AWindowResizedAgainstItsHintsShowsSilverWhereItGrew) {
  QWidget* w = Form1->Widget();
  EXPECT_EQ(w->minimumSize(), QSize(403, 109));
  EXPECT_EQ(w->maximumSize(), QSize(403, 109));
  Window()->resize(500, 200);  // what the window system may do, past the widget's limits
  Settle();
  ASSERT_EQ(w->size(), QSize(500, 200));
  w->update();
  const QImage shown = OnScreen();
  ASSERT_EQ(shown.size(), QSize(500, 200));
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 500; ++x) {
      if (x < 403 && y < 109) continue;
      ASSERT_EQ(shown.pixel(x, y) | 0xFF000000u, 0xFFC0C0C0u) << x << "," << y;
    }
  }
  EXPECT_EQ(shown.copy(0, 0, 403, 109), plain);
}
