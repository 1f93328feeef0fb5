#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

class QWidget;

// A title bar's move of a top-level window, begun by a press. Nothing moves until the
// pointer has moved on with that button still held (by the desktop's drag distance, or on
// Wayland by any distance), so a tap (press and release in one instant) moves nothing and
// leaves the next click alone. Then the window manager or compositor takes the move where
// it will end it on that button's release; otherwise the window follows the pointer here
// until the release. While the window follows, the moves and the release of that button go
// to the mover and to no control.
class TWindowMover : public QObject {
 public:
  // Arms a move from the screen point where `button` went down. A move already running
  // ends first. The mover lives until the move ends or the window goes.
  static void Start(QWidget* window, Qt::MouseButton button, QPoint pressGlobal);
  // Whether a move is armed or running, for tests.
  static bool Moving();

  ~TWindowMover() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TWindowMover(QWidget* window, Qt::MouseButton button, QPoint pressGlobal);
  // Past the drag distance: hands the move over, or starts following. False when the
  // window manager took it and this mover is done.
  bool Begin();
  void Finish();

  QPointer<QWidget> window_;
  Qt::MouseButton button_;
  QPoint pressGlobal_;
  QPoint startPos_;
  bool following_ = false;
};
