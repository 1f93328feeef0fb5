// The caption bar as the user works it: presses go through the window's own event path (so
// a modal box blocks them as it blocks the user), drags, minimize and close.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include "AppFixture.h"
#include "TImage.h"
#include "TLabel.h"
#include "TPanel.h"
#include "TWindowMover.h"

namespace {

QWindow* Window() {
  return Form1->Widget()->windowHandle();
}

// The centre of a control, in the main window's coordinates.
QPoint CentreOf(const TControl* c) {
  QPoint p = c->BoundsRect().center();
  for (const TWinControl* parent = c->Parent(); parent != Form1; parent = parent->Parent())
    p += parent->BoundsRect().topLeft();
  return p;
}

void ClickOn(const TControl* c) {
  QTest::mouseClick(Window(), Qt::LeftButton, {}, CentreOf(c));
}

bool MenuOpen() {
  return Form1->Changeskin->Visible() && Form1->About->Visible() && Form1->Help->Visible();
}

// Presses `button` at `at` (window coordinates), moves the pointer by `travel` in two
// steps, releases there, then moves on by `travel` again with no button held. Gives how far
// the window moved up to the release and how far after it.
struct Moved {
  QPoint untilRelease, afterRelease;
};
Moved Drag(Qt::MouseButton button, QPoint at, QPoint travel) {
  QWindow* w = Window();
  const QPoint start = Form1->Widget()->pos();
  const QPoint pressGlobal = w->mapToGlobal(at);
  QTest::mousePress(w, button, {}, at);
  QTest::mouseMove(w, w->mapFromGlobal(pressGlobal + travel / 2));
  QTest::mouseMove(w, w->mapFromGlobal(pressGlobal + travel));
  QTest::mouseRelease(w, button, {}, w->mapFromGlobal(pressGlobal + travel));
  QCoreApplication::processEvents();
  const QPoint released = Form1->Widget()->pos();
  QTest::mouseMove(w, w->mapFromGlobal(pressGlobal + travel * 2));
  QCoreApplication::processEvents();
  return {released - start, Form1->Widget()->pos() - released};
}

}  // namespace

// Every press on the bare bar, the places of hidden entries included, moves the window by
// the pointer's travel and stops at the release, whichever button; a press on a visible
// child of the bar moves nothing and clicks nothing.
TEST_F(MainWindow, OnlyPressesOnTheBareCaptionBarDragTheWindow) {
  const struct {
    const char* place;
    bool menuOpen;
    std::function<QPoint()> at;
    bool drags;
  } cases[] = {
      {"bare bar before the buttons", false, [] { return QPoint(340, 10); }, true},
      {"the bar's bevel", false, [] { return QPoint(0, 20); }, true},
      {"the bar's bevel at the right", false, [] { return QPoint(402, 1); }, true},
      {"hidden skin entry", false, [] { return CentreOf(Form1->Changeskin); }, true},
      {"hidden About entry", false, [] { return CentreOf(Form1->About); }, true},
      {"hidden Help entry", false, [] { return CentreOf(Form1->Help); }, true},
      {"icon", false, [] { return QPoint(8, 10); }, false},
      {"title", false, [] { return CentreOf(Form1->CaptionLabel); }, false},
      {"Options", false, [] { return CentreOf(Form1->Options); }, false},
      {"minimize button", false, [] { return CentreOf(Form1->MinimizeButton); }, false},
      {"close button", false, [] { return CentreOf(Form1->CloseButton); }, false},
      {"open skin entry", true, [] { return CentreOf(Form1->Changeskin); }, false},
      {"open About entry", true, [] { return CentreOf(Form1->About); }, false},
      {"open Help entry", true, [] { return CentreOf(Form1->Help); }, false},
      {"bare bar, menu open", true, [] { return QPoint(340, 10); }, true},
  };
  const Qt::MouseButton buttons[] = {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton};
  for (const auto& c : cases) {
    if (MenuOpen() != c.menuOpen) ClickOn(Form1->Options);
    ASSERT_EQ(MenuOpen(), c.menuOpen);
    for (Qt::MouseButton button : buttons) {
      SCOPED_TRACE(testing::Message() << c.place << ", button " << int(button));
      // Towards the window's middle, so that every event stays inside it.
      const QPoint at = c.at();
      const QPoint travel(at.x() < 200 ? 37 : -37, 23);
      const Moved moved = Drag(button, at, travel);
      EXPECT_EQ(moved.untilRelease, c.drags ? travel : QPoint()) << "until the release";
      EXPECT_EQ(moved.afterRelease, QPoint()) << "after the release";
      EXPECT_FALSE(TWindowMover::Moving());
    }
  }
  // Nothing was clicked on the way: no box, no dialog, no skin, still running.
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(dialogRuns, 0);
  EXPECT_EQ(SkinCounter, 1);
  EXPECT_FALSE(app->Terminated());
  EXPECT_FALSE(Form1->Widget()->isMinimized());
  // After all those drags a click still lands on the control under the pointer.
  ClickOn(Form1->Options);
  EXPECT_FALSE(MenuOpen());
}

// A tap on the bare bar (press and release in one instant) moves nothing, whatever the
// button; the pointer moving on afterwards takes no window with it and the next click counts.
TEST_F(MainWindow, ATapOnTheCaptionBarMovesNothing) {
  QWindow* w = Window();
  const QPoint start = Form1->Widget()->pos();
  for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
    SCOPED_TRACE(int(button));
    QTest::mouseClick(w, button, {}, QPoint(340, 10));
    EXPECT_FALSE(TWindowMover::Moving());
    QTest::mouseMove(w, QPoint(340 - 80, 10 + 60));
    QCoreApplication::processEvents();
    EXPECT_EQ(Form1->Widget()->pos(), start);
    ClickOn(Form1->Options);
    EXPECT_TRUE(MenuOpen()) << "the click after the tap was lost";
    ClickOn(Form1->Options);
  }
}

// While a modal box or the open dialog is up, the window takes no press: a drag on the bar
// moves nothing, and nothing is left following the pointer once the box is gone.
TEST_F(MainWindow, ThePressOnTheBarDoesNothingWhileAModalWindowIsUp) {
  app->SetMessageBoxFunction({});              // the real box
  Form1->OpenDialog1->SetExecuteFunction({});  // the real dialog
  const struct {
    const char* what;
    std::function<void()> show;
  } cases[] = {
      {"About box", [] { Form1->AboutClick(Form1->About); }},
      {"open dialog", [] { Form1->OpenButtonClick(Form1->OpenButton); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QPoint before = Form1->Widget()->pos();
    bool sawModal = false;
    Moved moved;
    QTimer::singleShot(0, [&] {
      QWidget* modal = QApplication::activeModalWidget();
      sawModal = modal != nullptr;
      moved = Drag(Qt::LeftButton, QPoint(340, 10), QPoint(-40, 30));
      if (modal != nullptr) modal->close();
    });
    c.show();
    EXPECT_TRUE(sawModal);
    EXPECT_EQ(moved.untilRelease, QPoint());
    EXPECT_FALSE(TWindowMover::Moving());
    EXPECT_EQ(Form1->Widget()->pos(), before);
  }
}

// Minimize sends the window away and the sound, the timer and the controls go on; the
// window comes back unchanged at its place.
TEST_F(MainWindow, MinimizedTheFileGoesOnPlayingAndTheWindowComesBackInPlace) {
  OpenThroughButton(Wav("tune.wav", 3000));
  Form1->PlayButtonClick(Form1->PlayButton);
  Ms(500);
  const QRect place = Form1->Widget()->geometry();
  ClickOn(Form1->MinimizeButton);
  EXPECT_TRUE(Form1->Widget()->isMinimized());
  Ms(700);
  Form1->Timer1Timer(Form1->Timer1);
  EXPECT_EQ(Form1->MediaPlayer1->Mode(), TMPModes::mpPlaying);
  EXPECT_TRUE(Form1->Timer1->Enabled());
  EXPECT_EQ(Form1->PositionText->Caption(), "1");
  EXPECT_EQ(Form1->ProgressBar1->Position(), 1200);
  Form1->PauseButtonClick(Form1->PauseButton);
  EXPECT_EQ(Form1->MediaPlayer1->Mode(), TMPModes::mpPaused) << "the controls still work";
  Form1->Widget()->showNormal();  // what the taskbar entry does
  EXPECT_FALSE(Form1->Widget()->isMinimized());
  EXPECT_TRUE(Form1->Widget()->isVisible());
  EXPECT_EQ(Form1->Widget()->geometry(), place);
  EXPECT_TRUE(boxes.empty());
}

// The close button ends the message loop whatever the file is doing; the teardown closes
// the sound output.
TEST_F(MainWindow, TheCloseButtonEndsTheProgramWhateverTheFileIsDoing) {
  auto play = [](MainWindow& t) {
    t.OpenThroughButton(t.Wav("tune.wav", 3000));
    Form1->PlayButtonClick(Form1->PlayButton);
    t.Ms(300);
  };
  const struct {
    const char* state;
    std::function<void(MainWindow&)> reach;
    bool outputOpen;
  } cases[] = {
      {"playing", play, true},
      {"paused",
       [&](MainWindow& t) {
         play(t);
         Form1->PauseButtonClick(Form1->PauseButton);
       },
       true},
      {"after a failed open",
       [](MainWindow& t) {
         t.Click(
             [&] { t.OpenThroughButton(fixtures::WriteRandomBytes(t.dir, "noise.mp3", 4096)); });
         EXPECT_EQ(t.boxes.size(), 1u);
       },
       false},
  };
  bool first = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.state);
    if (!first) {
      TearDown();
      SetUp();
    }
    first = false;
    c.reach(*this);
    EXPECT_EQ(output.IsOpen(), c.outputOpen);
    // The click comes from inside the running loop, as the user's does.
    QTimer::singleShot(0, [] { ClickOn(Form1->CloseButton); });
    app->Run();
    EXPECT_TRUE(app->Terminated());
    EXPECT_TRUE(Form1->Widget()->isVisible()) << "the window stays until the teardown";
    app.reset();
    Form1 = nullptr;
    EXPECT_FALSE(output.IsOpen()) << "no sound after the window is gone";
  }
}
