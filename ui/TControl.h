#pragma once

#include <functional>
#include <string>

#include <QRect>

#include "TColor.h"
#include "TComponent.h"
#include "TEvents.h"
#include "TFont.h"

class TForm;
class TWinControl;

// Anything with a place in a window: a rectangle in its parent's client coordinates, a
// visible and an enabled state, a caption, a colour and a font. The mouse reaches a control
// in its own coordinates, through its parent (see TWinControl).
class TControl : public TComponent {
 public:
  explicit TControl(TComponent* owner);
  ~TControl() override;

  TWinControl* Parent() const { return parent_; }
  virtual void SetParent(TWinControl* parent);

  int Left() const { return rect_.x(); }
  int Top() const { return rect_.y(); }
  int Width() const { return rect_.width(); }
  int Height() const { return rect_.height(); }
  QRect BoundsRect() const { return rect_; }
  void SetBounds(int left, int top, int width, int height);

  bool Visible() const { return visible_; }
  void SetVisible(bool visible);
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);

  // The colour and font to paint with, after ParentColor and ParentFont.
  TColor Color() const;
  void SetColor(TColor color);
  const TFont& Font() const;
  bool Transparent() const { return transparent_; }

  // Whether the control has a window of its own. Fixed when it is made, so that it still
  // holds while the control is torn down.
  bool IsWindowed() const { return windowed_; }
  // Whether the mouse at (x, y), in control coordinates, belongs to this control.
  bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < Width() && y < Height(); }

  TNotifyEvent OnClick;
  TMouseEvent OnMouseDown;

  bool SetProperty(const std::string& name, const TPropValue& value) override;
  bool SetNotifyEvent(const std::string& name, TNotifyEvent handler) override;
  // Binds one mouse event named in the window description; false when there is none.
  bool SetMouseEvent(const std::string& name, TMouseEvent handler);

  // Mouse input in control coordinates. A left press followed by a left release over the
  // control is a click.
  virtual void MouseDown(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseMove(TShiftState shift, int x, int y);
  virtual void MouseUp(TMouseButton button, TShiftState shift, int x, int y);
  virtual void MouseEnter() {}
  virtual void MouseLeave() {}
  virtual void Click();

  // The keyboard's press of a focused control (Space, Return): KeyPress when the key goes
  // down, KeyRelease when it comes up, which clicks unless the press was called off.
  virtual void KeyPress() {}
  virtual void KeyRelease(bool click);
  // Where the focus mark goes, in control coordinates.
  virtual QRect FocusRect() const { return QRect(0, 0, Width(), Height()); }
  // Whether the keyboard can reach the control now: it shows and takes input.
  bool CanFocus() const;
  // The form the control is on; null while it is on none.
  TForm* ParentForm() const;

  // Whether the control takes the mouse while the program waits for something (a file
  // opening): what moves, minimizes and closes the window does, nothing else.
  bool WorksWhileBusy() const { return worksWhileBusy_; }
  void SetWorksWhileBusy(bool on) { worksWhileBusy_ = on; }

  // What a screen reader is told. A control with no role is not shown to it at all.
  enum class Role { None, Button, MenuButton, MenuItem, Text, ProgressBar, Window };
  Role AccessibleRole() const { return role_; }
  void SetAccessibleRole(Role role) { role_ = role; }
  // The name read out: the one set, or else the caption.
  std::string AccessibleName() const {
    return accessibleName_.empty() ? caption_ : accessibleName_;
  }
  void SetAccessibleName(std::string name) { accessibleName_ = std::move(name); }
  // The text of a text box as read out: what it shows, or what the function set makes of
  // that (a unit after a number, say).
  std::string AccessibleText() const {
    return accessibleText_ ? accessibleText_(caption_) : caption_;
  }
  void SetAccessibleText(std::function<std::string(const std::string& shown)> text) {
    accessibleText_ = std::move(text);
  }
  // Whether a change of the text is announced as it happens; off for a text that changes
  // every second on its own.
  bool AnnouncesText() const { return announcesText_; }
  void SetAnnouncesText(bool on) { announcesText_ = on; }
  // For a menu button: whether its menu shows. A reader says "collapsed" or "expanded",
  // which tells that the button opens something.
  bool AccessibleExpanded() const { return expanded_; }
  void SetAccessibleExpanded(bool expanded);
  // Where character `offset` of AccessibleText() shows, in control coordinates, for a
  // reader that follows the text on the screen; a null rect for none.
  virtual QRect AccessibleCharacterRect(int /*offset*/) const { return {}; }
  // The offset in AccessibleText() of the character shown at `point`, in control
  // coordinates; -1 for none.
  virtual int AccessibleOffsetAt(const QPoint& /*point*/) const { return -1; }

  // Multiplies the control's edges and, when it has its own, its font's height by m / d.
  virtual void ScaleBy(int m, int d);

  // Repaints the control soon, if it shows.
  virtual void Invalidate();

 protected:
  // Makes a change to what or where the control shows: the area it covered before and the
  // area it covers after are both repainted once the handler returns, so hiding or moving it
  // uncovers what lies beneath.
  template <class F>
  void Repainting(F&& change) {
    Invalidate();
    change();
    Invalidate();
  }
  TControl(TComponent* owner, bool windowed);
  virtual void BoundsChanged() {}
  virtual void VisibleChanged() {}
  virtual void EnabledChanged() {}
  virtual void CaptionChanged() {}
  virtual void FontChanged() {}
  void SetTransparent(bool transparent) { transparent_ = transparent; }
  TFont& OwnFont() { return font_; }

 private:
  void SetParentFont(bool on);
  // Sets one part of the control's own font, which then no longer follows the parent's.
  template <class V>
  void SetOwnFont(V TFont::*part, V value);

  const bool windowed_;
  TWinControl* parent_ = nullptr;
  QRect rect_;
  bool visible_ = true;
  bool enabled_ = true;
  std::string caption_;
  TColor color_ = clBtnFace;
  bool parentColor_ = false;
  bool parentFont_ = true;
  bool transparent_ = false;
  TFont font_;
  bool clicking_ = false;
  Role role_ = Role::None;
  std::string accessibleName_;
  std::function<std::string(const std::string&)> accessibleText_;
  bool announcesText_ = true;
  bool expanded_ = false;
  bool worksWhileBusy_ = false;
};
