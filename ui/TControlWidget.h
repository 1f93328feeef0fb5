#pragma once

#include <QWidget>

class TWinControl;

// The Qt window of a TWinControl: it turns Qt's paint and mouse events into calls on the
// control, and keeps every failure on this side of Qt by handing it to the application's
// failure display.
class TControlWidget : public QWidget {
 public:
  explicit TControlWidget(TWinControl* control, QWidget* parent = nullptr,
                          Qt::WindowFlags flags = {});
  TWinControl* Control() const { return control_; }
  void Detach() { control_ = nullptr; }

  // The button and screen point of the last press that any control's window took: a move
  // begun by a press handler starts from there.
  static Qt::MouseButton LastPressButton();
  static QPoint LastPressGlobal();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  // System colours follow the desktop palette: repaint when it changes.
  void changeEvent(QEvent* event) override;

 private:
  TWinControl* control_;
};
