#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>

class QWidget;

// Moves a top-level window with the pointer until one mouse button is released: a title
// bar's move, done by the program itself where the window manager cannot or will not do it.
// While it runs, the moves and the release of that button go to it and to no control.
class TWindowMover : public QObject {
 public:
  // Starts following the pointer from the screen point where the button went down. A move
  // already running ends first. The mover lives until the move ends or the window goes.
  static void Start(QWidget* window, Qt::MouseButton button, QPoint pressGlobal);
  // Whether a move is running, for tests.
  static bool Moving();

  ~TWindowMover() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  TWindowMover(QWidget* window, Qt::MouseButton button, QPoint pressGlobal);
  void Finish();

  QPointer<QWidget> window_;
  Qt::MouseButton button_;
  QPoint pressGlobal_;
  QPoint startPos_;
};
