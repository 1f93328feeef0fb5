#pragma once

#include <string>

#include "TWinControl.h"

enum class TShowState { Normal, Maximized, MinimizedNoActivate };

// A top-level window without a frame: its rectangle is its client area, placed at its
// designed screen position. Its handlers are looked up by name when the window description
// binds events.
class TForm : public TWinControl {
 public:
  explicit TForm(TComponent* owner);
  ~TForm() override;

  void Show(TShowState state = TShowState::Normal);
  // Closing the main form ends the program; any other form is hidden.
  void Close();
  // What a press on a title bar does: once the pointer moves on with the button of the
  // press being handled still held, the window moves with it until that button is released
  // (see TWindowMover). Call it from a mouse-down handler, after the control's capture has
  // been released.
  void StartMove();
  bool IsMainForm() const;

  bool SetProperty(const std::string& name, const TPropValue& value) override;
  // Once the description is read: on a desktop whose text height differs from the one the
  // window was laid out with, every control, the client size and the controls' own fonts
  // are scaled by the ratio of the two.
  void Loaded() override;

  // The screen's pixels per inch; tests fix it (0 asks the screen again).
  static int ScreenPixelsPerInch();
  static void SetScreenPixelsPerInch(int pixelsPerInch);

  // The handlers a window description may name; empty when there is none of that name.
  virtual TNotifyEvent FindNotifyHandler(const std::string& name);
  virtual TMouseEvent FindMouseHandler(const std::string& name);

 protected:
  void VisibleChanged() override;
  void BoundsChanged() override;

 private:
  int MeasuredTextHeight(int pixelsPerInch) const;

  int designPixelsPerInch_ = 0;
  int designTextHeight_ = 0;
  static int screenPixelsPerInch_;
};
