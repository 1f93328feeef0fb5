#pragma once

#include <string>

#include <QRect>

#include "TColor.h"
#include "TComponent.h"
#include "TEvents.h"
#include "TFont.h"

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
};
