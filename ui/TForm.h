#pragma once

#include <vector>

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
  // Shows the window again when it is minimized and asks for it to come to the front with
  // the focus, as a click on its task bar entry would.
  void BringToFront();
  // What a press on a title bar does: once the pointer moves on with the button of the
  // press being handled still held, the window moves with it until that button is released
  // (see TWindowMover). Call it from a mouse-down handler, after the control's capture has
  // been released.
  void StartMove();
  bool IsMainForm() const;

  bool SetProperty(const std::string& name, const TPropValue& value) override;
  // Once the description is read: at zoom 1 on a desktop whose text height differs from the
  // one the window was laid out with, every control, the client size and the controls' own
  // fonts are scaled by the ratio of the two. A zoomed window is left as designed.
  void Loaded() override;

  // The screen's pixels per inch; tests fix it (0 asks the screen again).
  static int ScreenPixelsPerInch();
  static void SetScreenPixelsPerInch(int pixelsPerInch);

  // The keyboard. Tab and Shift+Tab move the focus through the controls of the tab order
  // that can take it; Space and Return press the focused one. The focus mark shows once the
  // keyboard has been used in the window, and hides again at a mouse press, so a mouse
  // user sees the window exactly as designed.
  void SetTabOrder(std::vector<TControl*> order);
  const std::vector<TControl*>& TabOrder() const { return tabOrder_; }
  // The control the keyboard acts on: null until the first Tab, then one of the tab order
  // (which may not be able to take the focus at the moment: hidden or disabled since).
  TControl* FocusedControl() const { return focused_; }
  void SetFocusedControl(TControl* control);
  bool ShowsFocus() const { return showsFocus_; }
  // Moves the focus to the next (or previous) control that can take it; false when none can.
  bool MoveFocus(bool forward);
  // A key from the window (Qt's key code); true when it was used. Keys the form does not
  // use go to OnKeyDown.
  bool KeyDown(int key, TShiftState shift, bool autoRepeat);
  bool KeyUp(int key, bool autoRepeat);
  // A mouse press anywhere in the window.
  void MouseUsed();
  // Calls off a keyboard press still down: its control shows up again and does not click.
  void CancelKeyPress();
  // Keys the form itself does not use (shortcuts); returns whether it used the key.
  std::function<bool(int key, TShiftState shift)> OnKeyDown;

  // Files dropped on the window from another program, as a file manager drops them: the
  // local files among what was dropped, in the order given, never none. The window takes a
  // drag only while this is set and the program is not busy, and only one that holds a
  // local file; it shows nothing while a drag is over it.
  std::function<void(const std::vector<std::string>& paths)> OnDropFiles;
  // Whether a drag holding these local files would be taken, and the drop itself; false
  // when it is refused.
  bool AcceptsDroppedFiles(const std::vector<std::string>& paths) const;
  bool DropFiles(const std::vector<std::string>& paths);

  // The order in which a screen reader finds the controls; all of them, depth first, when
  // none is set.
  void SetReadingOrder(std::vector<TControl*> order) { readingOrder_ = std::move(order); }
  std::vector<TControl*> ReadingOrder() const;

  // The handlers a window description may name; empty when there is none of that name.
  virtual TNotifyEvent FindNotifyHandler(const std::string& name);
  virtual TMouseEvent FindMouseHandler(const std::string& name);

 protected:
  void VisibleChanged() override;
  void BoundsChanged() override;

 private:
  int MeasuredTextHeight(int pixelsPerInch) const;
  void SetShowsFocus(bool on);

  std::vector<TControl*> tabOrder_;
  std::vector<TControl*> readingOrder_;
  TControl* focused_ = nullptr;
  bool showsFocus_ = false;
  TControl* keyPressed_ = nullptr;  // the control the keyboard's press went down on
  int pressKey_ = 0;

  int designPixelsPerInch_ = 0;
  int designTextHeight_ = 0;
  static int screenPixelsPerInch_;
};
