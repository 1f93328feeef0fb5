#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>
#include <vector>

#include "EAbort.h"
#include "Exception.h"
#include "TestForm.h"

TEST(ApplicationTitle, ComesFromTheProgramFileName) {
  const struct {
    const char* path;
    const char* title;
  } cases[] = {
      {"/usr/bin/brookwave", "Brookwave"},
      {"/opt/My.Tunes.exe", "My"},
      {"/x/PLAYER.EXE", "Player"},
      {"/dir.with.dots/mIxEd", "Mixed"},
      {"/x/.hidden", ""},
      {"relative", "Relative"},
      {"/x/\xc3\xa9T\xc3\x89", "\xc3\x89t\xc3\xa9"},  // éTÉ: case rules beyond ASCII
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TApplication::TitleFromProgramPath(c.path), c.title) << c.path;
  }
}

TEST(FailureDisplay, AppendsAFullStopOnlyAfterCharactersAboveIt) {
  const struct {
    const char* message;
    const char* shown;
  } cases[] = {
      {"Disk full", "Disk full."},
      {"Code 7", "Code 7."},
      {"Reason:", "Reason:."},
      {"a/b", "a/b."},
      {"Really?", "Really?."},
      {"Done.", "Done."},
      {"Stop!", "Stop!"},
      {"(x)", "(x)"},
      {"a,", "a,"},
      {"a-", "a-"},
      {"say \"x\"", "say \"x\""},
      {"trailing ", "trailing "},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TApplication::FailureText(c.message), c.shown) << c.message;
  }
}

TEST(FailureDisplay, ShowsOneErrorBoxTitledWithTheApplicationTitle) {
  TestApplication t;
  t.app->SetTitle("Brookwave");
  t.app->HandleException(std::make_exception_ptr(Exception("No MCI device open")));
  t.app->HandleException(std::make_exception_ptr(EAbort()));
  t.app->HandleException(std::make_exception_ptr(Exception("")));
  ASSERT_EQ(t.boxes.size(), 2u) << "EAbort must be silent";
  EXPECT_EQ(t.boxes[0].text, "No MCI device open.");
  EXPECT_EQ(t.boxes[0].title, "Brookwave");
  EXPECT_EQ(t.boxes[0].flags, MB_OK | MB_ICONERROR);
  EXPECT_EQ(t.boxes[1].text, "");
}

// A handler that fails part-way: what it changed stays changed, the box shows the failure,
// and the window goes on taking clicks.
TEST(FailureDisplay, AFailingHandlerKeepsItsChangesAndTheLoopGoesOn) {
  TestApplication t;
  TTestForm* form = MakeForm(t.app.get(),
                             "ClientWidth = 100\nClientHeight = 50\n"
                             "B: TSpeedButton { Left = 0\nTop = 0\nWidth = 50\nHeight = 50\n"
                             "Caption = \"x\"\nOnClick = BClick }\n"
                             "L: TLabel { Left = 60\nTop = 0\nCaption = \"y\"\nOnClick = LClick }");
  auto* label = dynamic_cast<TControl*>(form->FindComponent("L"));
  form->actions["BClick"] = [&] {
    label->SetCaption("changed");
    throw Exception("Broken");
  };
  form->Show();
  QWidget* w = form->Widget();
  QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(10, 10));
  QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(10, 10));
  QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(62, 2));
  EXPECT_EQ(label->Caption(), "changed");
  ASSERT_EQ(t.boxes.size(), 2u);
  EXPECT_EQ(t.boxes[0].text, "Broken.");
  EXPECT_EQ(form->fired, (std::vector<std::string>{"BClick", "BClick", "LClick"}));
}

// Waiting for work on another thread: the window goes on (its timers, its paint), only
// the controls that move, minimize and close it take a press meanwhile (the other clicks
// and keys count once the wait is over), and the wait ends when the work is done, when it
// has made no progress for the limit, or at once when the program closes.
TEST(WaitWhileBusy, OnlyTheWindowsOwnControlsWorkMeanwhile) {
  TestApplication t;
  TTestForm* form = MakeForm(t.app.get(),
                             "ClientWidth = 100\nClientHeight = 50\n"
                             "B: TSpeedButton { Left = 0\nTop = 0\nWidth = 40\nHeight = 50\n"
                             "OnClick = BClick }\n"
                             "X: TSpeedButton { Left = 50\nTop = 0\nWidth = 40\nHeight = 50\n"
                             "OnClick = XClick }");
  dynamic_cast<TControl*>(form->FindComponent("X"))->SetWorksWhileBusy(true);
  form->SetTabOrder({dynamic_cast<TControl*>(form->FindComponent("B"))});
  form->Show();
  QWidget* w = form->Widget();

  int ticks = 0;
  bool done = false;
  QTimer ticker;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    ++ticks;
    if (ticks == 3) {
      QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(10, 10));
      QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(60, 10));
      QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
      QCoreApplication::sendEvent(w, &tab);
      QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
      QCoreApplication::sendEvent(w, &space);
      QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
      QCoreApplication::sendEvent(w, &up);
    }
    if (ticks == 6) done = true;
  });
  ticker.start(5);
  std::uint64_t progress = 0;
  EXPECT_TRUE(t.app->WaitWhileBusy([&] { return done; }, [&] { return ++progress; },
                                   std::chrono::seconds(30)));
  EXPECT_TRUE(done);
  EXPECT_FALSE(t.app->Busy());
  EXPECT_EQ(form->fired, (std::vector<std::string>{"XClick"}));
  // Then the click on B, and Space on B, which Tab had reached.
  EXPECT_TRUE(QTest::qWaitFor([&] { return form->fired.size() == 3; }, 10000));
  EXPECT_EQ(form->fired, (std::vector<std::string>{"XClick", "BClick", "BClick"}));

  // No progress: the wait ends after the limit, the work not done.
  done = false;
  ticks = 100;
  EXPECT_TRUE(t.app->WaitWhileBusy([&] { return done; }, [] { return std::uint64_t{7}; },
                                   std::chrono::milliseconds(50)));
  EXPECT_FALSE(done);

  // The program closing ends the wait at once.
  QTimer::singleShot(20, [&] { t.app->Terminate(); });
  EXPECT_FALSE(t.app->WaitWhileBusy([] { return false; }, [&] { return ++progress; },
                                    std::chrono::seconds(30)));
}

// A click made while a handler waits (a file opening) is handled once that handler has
// returned, in the order the clicks came, as if made then; a press released elsewhere is
// no click, and a program that closes meanwhile drops what waits.
TEST(WaitWhileBusy, ClicksMadeMeanwhileCountInOrderOnceTheHandlerHasReturned) {
  TestApplication t;
  TTestForm* form = MakeForm(t.app.get(),
                             "ClientWidth = 150\nClientHeight = 50\n"
                             "O: TSpeedButton { Left = 0\nTop = 0\nWidth = 40\nHeight = 50\n"
                             "OnClick = OClick }\n"
                             "P: TSpeedButton { Left = 50\nTop = 0\nWidth = 40\nHeight = 50\n"
                             "OnClick = PClick }\n"
                             "Q: TSpeedButton { Left = 100\nTop = 0\nWidth = 40\nHeight = 50\n"
                             "OnClick = QClick }");
  form->Show();
  QWidget* w = form->Widget();
  const QPoint o(10, 10), p(60, 10), q(110, 10);
  int opens = 0;
  bool closeMeanwhile = false;
  form->actions["OClick"] = [&] {
    bool done = ++opens > 1;
    QTimer::singleShot(5, [&] {
      QTest::mouseClick(w, Qt::LeftButton, {}, p);
      QTest::mousePress(w, Qt::LeftButton, {}, p);  // pressed on P, let go over Q
      QTest::mouseRelease(w, Qt::LeftButton, {}, q);
      QTest::mouseClick(w, Qt::LeftButton, {}, o);
      QTest::mouseClick(w, Qt::LeftButton, {}, q);
      if (closeMeanwhile) t.app->Terminate();
      done = true;
    });
    t.app->WaitWhileBusy([&] { return done; }, [] { return std::uint64_t{0}; },
                         std::chrono::seconds(30));
    form->fired.push_back("OClick returned");
  };
  QTest::mouseClick(w, Qt::LeftButton, {}, o);
  EXPECT_EQ(form->fired, (std::vector<std::string>{"OClick", "OClick returned"}));
  EXPECT_TRUE(QTest::qWaitFor([&] { return form->fired.size() == 6; }, 10000));
  EXPECT_EQ(form->fired, (std::vector<std::string>{"OClick", "OClick returned", "PClick", "OClick",
                                                   "OClick returned", "QClick"}));

  form->fired.clear();
  opens = 0;
  closeMeanwhile = true;
  QTest::mouseClick(w, Qt::LeftButton, {}, o);
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(form->fired, (std::vector<std::string>{"OClick", "OClick returned"}));
}

// Whoever waits for the window to take input again hears when the outermost wait ends, as it
// ends (before the handler that waited goes on), and no more once taken off.
TEST(WaitWhileBusy, TheEndOfTheOutermostWaitIsTold) {
  TestApplication t;
  using Heard = std::vector<std::string>;
  Heard heard;
  const int id =
      t.app->AddBusyEndListener([&] { heard.push_back(t.app->Busy() ? "busy" : "ended"); });
  std::function<void(const std::function<void()>&)> wait =
      [&](const std::function<void()>& meanwhile) {
        bool done = false;
        QTimer::singleShot(5, [&] {
          meanwhile();
          done = true;
        });
        t.app->WaitWhileBusy([&] { return done; }, [] { return std::uint64_t{0}; },
                             std::chrono::seconds(30));
        heard.push_back("returned");
      };
  wait([] {});
  EXPECT_EQ(heard, (Heard{"ended", "returned"}));
  heard.clear();
  wait([&] { wait([] {}); });  // a wait within a wait: only the outer one's end is told
  EXPECT_EQ(heard, (Heard{"returned", "ended", "returned"}));
  heard.clear();
  t.app->RemoveBusyEndListener(id);
  wait([] {});
  EXPECT_EQ(heard, (Heard{"returned"}));
}

// The real box: the title and text it is given, one OK button, the icon its flags ask for,
// modal to the whole application.
TEST(MessageBox, ShowsOneOkButtonAndTheIconItsFlagsAsk) {
  const struct {
    int flags;
    QMessageBox::Icon icon;
  } cases[] = {{MB_OK, QMessageBox::NoIcon}, {MB_OK | MB_ICONERROR, QMessageBox::Critical}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    TestApplication t;
    t.app->SetMessageBoxFunction({});
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::Information;
    QStringList buttons;
    Qt::WindowModality modality = Qt::NonModal;
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (box == nullptr) return;
      title = box->windowTitle();
      text = box->text();
      icon = box->icon();
      for (QAbstractButton* b : box->buttons()) buttons << b->text();
      modality = box->windowModality();
      box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(t.app->MessageBox("Two  spaces <b>kept</b>", "OK", c.flags), IDOK);
    EXPECT_EQ(title, "OK");
    EXPECT_EQ(text, "Two  spaces <b>kept</b>");
    EXPECT_EQ(icon, c.icon);
    EXPECT_EQ(buttons.size(), 1);
    EXPECT_EQ(modality, Qt::ApplicationModal);
  }
}

TEST(Run, ReturnsWhenTheMainFormIsClosedFromTheWindowManager) {
  TestApplication t;
  // The first form made through the application is its main form.
  TTestForm* main = nullptr;
  t.app->CreateForm(main);
  ASSERT_EQ(t.app->MainForm(), main);
  QTimer::singleShot(50, [&] { main->Widget()->close(); });
  t.app->Run();
  EXPECT_TRUE(t.app->Terminated());
  EXPECT_TRUE(main->Widget()->isVisible()) << "the window stays up until teardown";
}

TEST(Run, HonoursTheLaunchShowState) {
  const struct {
    TShowState state;
    Qt::WindowState expected;
  } cases[] = {
      {TShowState::Normal, Qt::WindowNoState},
      {TShowState::Maximized, Qt::WindowMaximized},
      {TShowState::MinimizedNoActivate, Qt::WindowMinimized},
  };
  for (const auto& c : cases) {
    TestApplication t;
    TTestForm* main = nullptr;
    t.app->CreateForm(main);
    QTimer::singleShot(0, [&] { t.app->Terminate(); });
    t.app->Run(c.state);
    EXPECT_EQ(main->Widget()->windowState(), c.expected) << int(c.expected);
  }
}
