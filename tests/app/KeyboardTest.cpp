// The window without a mouse: Tab and Shift+Tab through the controls that can be used,
// Space and Return doing what a click does, the focus mark only once the keyboard is used,
// and the shortcuts.
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <functional>

#include "AppFixture.h"
#include "TLabel.h"

namespace {

QWidget* Window() {
  return Form1->Widget();
}

// A key pressed and let go, as the window system hands it over (media keys have no text,
// which QTest's own key clicks insist on).
void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
    QKeyEvent event(type, key, mods);
    QCoreApplication::sendEvent(Window(), &event);
  }
}

std::string Focused() {
  const TControl* c = Form1->FocusedControl();
  return c != nullptr ? c->AccessibleName() : "";
}

// The names the focus lands on, Tab after Tab (or Shift+Tab), `count` times.
std::vector<std::string> Walk(int count, bool back = false) {
  std::vector<std::string> seen;
  for (int i = 0; i < count; ++i) {
    Key(back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
    seen.push_back(Focused());
  }
  return seen;
}

QImage Shot() {
  QCoreApplication::processEvents();
  return Window()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// The bounding box of the pixels that differ between two pictures of the window.
QRect Differing(const QImage& a, const QImage& b) {
  QRect box;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) box |= QRect(x, y, 1, 1);
    }
  }
  return box;
}

// A control's rectangle in the window.
QRect InWindow(const TControl* c) {
  QRect r = c->BoundsRect();
  for (const TWinControl* p = c->Parent(); p != Form1; p = p->Parent()) {
    r.translate(p->BoundsRect().topLeft());
  }
  return r;
}

}  // namespace

TEST_F(MainWindow, TabVisitsWhatCanBeUsedInReadingOrder) {
  const struct {
    const char* state;
    std::function<void(MainWindow&)> reach;
    std::vector<std::string> order;  // from the first Tab, round to where it began
  } cases[] = {
      {"no file", [](MainWindow&) {}, {"Open", "Options", "Minimize", "Close", "Open"}},
      {"a file open",
       [](MainWindow& m) { m.OpenThroughButton(m.Wav("a.wav", 1000)); },
       {"Open", "Rewind", "Play", "Fast forward", "Pause", "Stop", "Options", "Minimize", "Close",
        "Open"}},
      {"the menu showing",
       [](MainWindow&) { Form1->OptionsClick(Form1->Options); },
       {"Open", "Options", "Change Skins", "About", "Help", "Minimize", "Close", "Open"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    TearDown();
    SetUp();
    c.reach(*this);
    EXPECT_EQ(Focused(), "") << "nothing has the focus before the first Tab";
    EXPECT_EQ(Walk(static_cast<int>(c.order.size())), c.order);
    // Shift+Tab goes the same way back.
    std::vector<std::string> back(c.order.rbegin() + 1, c.order.rend());
    back.push_back(c.order[c.order.size() - 2]);
    EXPECT_EQ(Walk(static_cast<int>(back.size()), true), back);
  }
}

TEST_F(MainWindow, SpaceAndReturnDoWhatAClickDoes) {
  for (const int key : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter}) {
    SCOPED_TRACE(key);
    TearDown();
    SetUp();
    Key(Qt::Key_Tab);
    ASSERT_EQ(Focused(), "Open");
    const int runs = dialogRuns;
    // Down: shown pressed, nothing done yet. Up: the click.
    Choose(Wav("k.wav", 2000));
    QTest::keyPress(Window(), static_cast<Qt::Key>(key));
    EXPECT_EQ(Form1->OpenButton->DrawState(), TSpeedButton::State::Pressed);
    EXPECT_EQ(dialogRuns, runs);
    QTest::keyRelease(Window(), static_cast<Qt::Key>(key));
    EXPECT_EQ(dialogRuns, runs + 1);
    EXPECT_EQ(Form1->OpenButton->DrawState(), TSpeedButton::State::Up);
    EXPECT_EQ(Form1->LengthText->Caption(), "2");
    EXPECT_EQ(Focused(), "Open") << "the focus is back where it was after the dialog";

    Walk(2);  // Rewind, Play
    ASSERT_EQ(Focused(), "Play");
    Key(key);
    EXPECT_EQ(Form1->MediaPlayer1->Mode(), TMPModes::mpPlaying);
    EXPECT_TRUE(boxes.empty());
  }
}

TEST_F(MainWindow, APressCalledOffClicksNothing) {
  Key(Qt::Key_Tab);
  const int runs = dialogRuns;
  // Tab while Space is down moves the focus and calls the press off.
  QTest::keyPress(Window(), Qt::Key_Space);
  Key(Qt::Key_Tab);
  QTest::keyRelease(Window(), Qt::Key_Space);
  EXPECT_EQ(dialogRuns, runs);
  EXPECT_EQ(Form1->OpenButton->DrawState(), TSpeedButton::State::Up);
  // A key held down repeats: one click only.
  Key(Qt::Key_Backtab, Qt::ShiftModifier);
  ASSERT_EQ(Focused(), "Open");
  Choose(std::nullopt);
  QTest::keyPress(Window(), Qt::Key_Space);
  QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
  QCoreApplication::sendEvent(Window(), &repeat);
  QTest::keyRelease(Window(), Qt::Key_Space);
  EXPECT_EQ(dialogRuns, runs + 1);
}

// A mouse user sees the window exactly as designed: the mark shows only once the keyboard
// is used, inside the focused control, and goes at the next mouse press.
TEST_F(MainWindow, TheFocusMarkShowsOnlyAfterTheKeyboard) {
  const QImage designed = Shot();
  Key(Qt::Key_Shift);
  EXPECT_EQ(Shot(), designed) << "a modifier key alone is not the keyboard in use";
  Key(Qt::Key_Tab);
  const QRect open = InWindow(Form1->OpenButton);
  EXPECT_EQ(Differing(designed, Shot()), open.adjusted(2, 2, -2, -2));
  QTest::mouseClick(Window(), Qt::LeftButton, {}, QPoint(200, 100));
  EXPECT_EQ(Shot(), designed) << "a mouse press hides the mark";
  EXPECT_EQ(Focused(), "Open") << "but the focus stays";

  // On the menu's entries over the caption bar, too: the mark inverts what lies beneath.
  Form1->OptionsClick(Form1->Options);
  const QImage menu = Shot();
  Walk(2);
  ASSERT_EQ(Focused(), "Change Skins");
  EXPECT_EQ(Differing(menu, Shot()), InWindow(Form1->Changeskin));
}

TEST_F(MainWindow, ShortcutsWorkWhereverTheFocusIs) {
  // Ctrl+O is the open button.
  Choose(Wav("s.wav", 3000));
  Key(Qt::Key_O, Qt::ControlModifier);
  EXPECT_EQ(dialogRuns, 1);
  EXPECT_EQ(Form1->LengthText->Caption(), "3");
  Key(Qt::Key_O);
  EXPECT_EQ(dialogRuns, 1) << "O alone is nothing";

  // The media keys are the transport buttons.
  Key(Qt::Key_MediaPlay);
  EXPECT_EQ(Form1->MediaPlayer1->Mode(), TMPModes::mpPlaying);
  Key(Qt::Key_MediaPause);
  EXPECT_EQ(Form1->MediaPlayer1->Mode(), TMPModes::mpPaused);
  Key(Qt::Key_MediaTogglePlayPause);
  EXPECT_EQ(Form1->MediaPlayer1->Mode(), TMPModes::mpPlaying);
  Key(Qt::Key_MediaTogglePlayPause);
  EXPECT_EQ(Form1->MediaPlayer1->Mode(), TMPModes::mpPaused);
  Key(Qt::Key_MediaStop);
  EXPECT_EQ(Form1->MediaPlayer1->Mode(), TMPModes::mpStopped);

  // Escape closes the menu when it shows, and does nothing else.
  Key(Qt::Key_Escape);
  EXPECT_FALSE(Form1->Changeskin->Visible());
  Form1->OptionsClick(Form1->Options);
  Key(Qt::Key_Escape);
  EXPECT_FALSE(Form1->Changeskin->Visible());
  EXPECT_FALSE(Form1->Help->Visible());
  EXPECT_TRUE(boxes.empty());
}

TEST_F(MainWindow, MediaKeysWithNoFileDoNothing) {
  for (const int key :
       {Qt::Key_MediaPlay, Qt::Key_MediaPause, Qt::Key_MediaStop, Qt::Key_MediaTogglePlayPause}) {
    Key(key);
  }
  EXPECT_TRUE(boxes.empty()) << "the disabled buttons are not clicked";
}
