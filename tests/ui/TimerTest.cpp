#include <gtest/gtest.h>

#include <QTest>
#include <QTimer>

#include "Exception.h"
#include "TTimer.h"
#include "TestForm.h"

// A tick that fails is shown like any other failure, and the timer keeps ticking.
TEST(Timer, KeepsTickingThroughFailingTicks) {
  TestApplication t;
  TTestForm* form = MakeForm(t.app.get(), "T: TTimer { Interval = 10\nOnTimer = Tick }");
  int ticks = 0;
  form->actions["Tick"] = [&] {
    ++ticks;
    throw Exception("Tick failed");
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, 5000));
  EXPECT_EQ(t.boxes.size(), std::size_t(ticks));
  EXPECT_EQ(t.boxes.front().text, "Tick failed.");
}

TEST(Timer, EnablingARunningTimerDoesNotRestartIt) {
  TestApplication t;
  TTestForm* form = MakeForm(t.app.get(), "T: TTimer { Enabled = False\nOnTimer = Tick }");
  auto* timer = dynamic_cast<TTimer*>(form->FindComponent("T"));
  EXPECT_FALSE(timer->Active());
  EXPECT_EQ(timer->Interval(), 1000);
  timer->SetEnabled(true);
  ASSERT_TRUE(timer->Active());
  QTest::qWait(600);
  timer->SetEnabled(true);  // were this a restart, the first tick would come at 1600 ms
  // A timer of 800 ms started now is due at 1400 ms: after the tick of a timer running on,
  // before that of a restarted one. Due timers run in the order they are due, so this holds
  // however late the event loop comes round to them.
  QTimer marker;
  marker.setSingleShot(true);
  marker.setTimerType(Qt::PreciseTimer);
  QObject::connect(&marker, &QTimer::timeout, [&] { form->fired.push_back("marker"); });
  marker.start(800);
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->fired.size() >= 2; }, 30000));
  EXPECT_EQ(form->fired.front(), "Tick");
}

// A handler put straight into OnTimer runs like one bound by the description, whether the
// timer was enabled before or after.
TEST(Timer, TicksWithAHandlerAssignedDirectly) {
  for (const bool enableFirst : {true, false}) {
    TestApplication t;
    auto* timer = new TTimer(t.app.get());
    timer->SetInterval(10);
    timer->SetEnabled(enableFirst);
    int ticks = 0;
    timer->OnTimer = [&](TObject* sender) {
      EXPECT_EQ(sender, timer);
      ++ticks;
    };
    timer->SetEnabled(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 2; }, 5000)) << enableFirst;
  }
}
