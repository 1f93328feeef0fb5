// The pointer-following move: which events move the window and which end the move.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QStyleHints>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "TWindowMover.h"

namespace {

struct MoverFixture {
  MoverFixture() : window(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    window.setGeometry(100, 100, 200, 50);
    window.show();
    start = window.pos();
  }
  // A pointer event at `travel` from the press, with `held` buttons down after it.
  void Send(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, QPoint travel) {
    const QPoint global = press + travel;
    QMouseEvent event(type, window.mapFromGlobal(global), global, button, held, {});
    QCoreApplication::sendEvent(&window, &event);
  }
  QPoint Moved() const { return window.pos() - start; }

  QWidget window;
  QPoint start;
  const QPoint press{150, 110};
};

}  // namespace

TEST(WindowMover, FollowsThePointerUntilItsOwnButtonIsReleased) {
  MoverFixture f;
  TWindowMover::Start(&f.window, Qt::RightButton, f.press);
  ASSERT_TRUE(TWindowMover::Moving());
  f.Send(QEvent::MouseMove, Qt::NoButton, Qt::RightButton, {10, 5});
  EXPECT_EQ(f.Moved(), QPoint(10, 5));
  // Another button's press and release do not end it.
  f.Send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::RightButton, {12, 6});
  EXPECT_TRUE(TWindowMover::Moving());
  EXPECT_EQ(f.Moved(), QPoint(12, 6));
  f.Send(QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, {-20, 30});
  EXPECT_FALSE(TWindowMover::Moving());
  EXPECT_EQ(f.Moved(), QPoint(-20, 30));
  f.Send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {50, 50});
  EXPECT_EQ(f.Moved(), QPoint(-20, 30));
}

// A tap, or a press that the pointer leaves by less than the drag distance, moves nothing;
// its release goes on to the window as usual, and later movement moves nothing either.
TEST(WindowMover, NothingMovesUntilThePointerTravelsTheDragDistance) {
  const int distance = QGuiApplication::styleHints()->startDragDistance();
  ASSERT_GT(distance, 2);
  const struct {
    const char* what;
    QPoint before;  // the pointer's last movement before the release
  } cases[] = {
      {"tap", {0, 0}},
      {"a pixel or two", {1, 1}},
      {"just short of the distance", {distance - 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MoverFixture f;
    struct ReleaseSeen : QObject {
      bool seen = false;
      bool eventFilter(QObject*, QEvent* e) override {
        seen |= e->type() == QEvent::MouseButtonRelease;
        return false;
      }
    } release;
    f.window.installEventFilter(&release);
    TWindowMover::Start(&f.window, Qt::LeftButton, f.press);
    if (c.before != QPoint()) f.Send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, c.before);
    f.Send(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, c.before);
    EXPECT_FALSE(TWindowMover::Moving());
    EXPECT_TRUE(release.seen) << "the release was kept from the window";
    f.Send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {80, 60});
    EXPECT_EQ(f.Moved(), QPoint());
  }
}

// A release that went elsewhere (a modal box took it): the next movement without the button
// ends the move where the window is.
TEST(WindowMover, ALostReleaseEndsTheMoveAtTheNextMovement) {
  MoverFixture f;
  TWindowMover::Start(&f.window, Qt::LeftButton, f.press);
  f.Send(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, {7, 7});
  f.Send(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, {40, 40});
  EXPECT_FALSE(TWindowMover::Moving());
  EXPECT_EQ(f.Moved(), QPoint(7, 7));
}

// The window goes away in the middle of a move: the move ends with it.
TEST(WindowMover, EndsWithItsWindow) {
  auto f = std::make_unique<MoverFixture>();
  TWindowMover::Start(&f->window, Qt::LeftButton, f->press);
  f.reset();
  EXPECT_FALSE(TWindowMover::Moving());
}
