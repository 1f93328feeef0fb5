/*
 * Holds one control's state and passes changes on to its parent, its subclasses and the screen
 * reader. The setters for bounds, visibility, enabled state and caption ignore an equal value;
 * otherwise they store the new one inside Repainting, where the matching hook also runs, so a hook
 * sees the new state. Properties set by name go through one table to these setters or straight to
 * fields. Colour and font are looked up through the parents when asked for. A click spans two
 * calls: MouseDown arms clicking_, and MouseUp uses it up.
 */
#include "TControl.h"

#include <cmath>

#include "TAccessible.h"
#include "TForm.h"
#include "TProperty.h"
#include "TWinControl.h"

TControl::TControl(TComponent* owner) : TControl(owner, false) {}

TControl::TControl(TComponent* owner, bool windowed) : TComponent(owner), windowed_(windowed) {}

TControl::~TControl() {
  TAccessible::Removed(this);
  // The parent holds a pointer to this control, so it must drop it before the members go.
  if (parent_ != nullptr) parent_->RemoveControl(this);
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  // The old parent removes the control while parent_ still names it, and the new one inserts it
  // once parent_ is already switched, so each sees itself as the parent during its call.
  if (parent_ != nullptr) parent_->RemoveControl(this);
  parent_ = parent;
  if (parent_ != nullptr) parent_->InsertControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  const QRect rect(left, top, width, height);
  if (rect == rect_) return;
  Repainting([&] {
    rect_ = rect;
    BoundsChanged();
  });
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  Repainting([&] {
    visible_ = visible;
    VisibleChanged();
  });
  TAccessible::Changed(this, TAccessible::Change::Shown);
}

void TControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  Repainting([&] {
    enabled_ = enabled;
    // A press begun before the change no longer counts: the release that follows it makes no
    // click.
    clicking_ = false;
    EnabledChanged();
  });
  TAccessible::Changed(this, TAccessible::Change::State);
}

void TControl::SetAccessibleExpanded(bool expanded) {
  if (expanded == expanded_) return;
  expanded_ = expanded;
  TAccessible::Changed(this, TAccessible::Change::Expanded);
}

void TControl::SetCaption(std::string caption) {
  if (caption == caption_) return;
  // Taken before caption_ is replaced, because AccessibleText() reads the caption. Controls that
  // are not text pass an empty string.
  const std::string before = role_ == Role::Text ? AccessibleText() : std::string();
  Repainting([&] {
    caption_ = std::move(caption);
    CaptionChanged();
  });
  TAccessible::Changed(this, TAccessible::Change::Text, before);
}

TColor TControl::Color() const {
  // The parent may itself follow its own parent, so this climbs until a control has its own colour
  // or has no parent.
  if (parentColor_ && parent_ != nullptr) return parent_->Color();
  return color_;
}

void TControl::SetColor(TColor color) {
  Repainting([&] {
    color_ = color;
    // A colour set here would stay hidden behind the parent's if the flag were left on.
    parentColor_ = false;
  });
}

const TFont& TControl::Font() const {
  if (parentFont_ && parent_ != nullptr) return parent_->Font();
  return font_;
}

namespace {

TColor ColorValue(const TPropValue& value) {
  if (value.kind == TPropValue::Kind::Number) return static_cast<TColor>(value.number);
  if (auto named = ColorFromName(value.Ident())) return *named;
  throw Exception("unknown colour " + value.text);
}

bool BoldStyle(const TPropValue& value) {
  if (value.kind != TPropValue::Kind::Set) throw Exception("value is not a set");
  for (const std::string& item : value.items) {
    if (item != "fsBold") throw Exception("unknown font style " + item);
  }
  // Since "fsBold" is the one accepted item, an empty set means not bold and a non-empty one means
  // bold.
  return !value.items.empty();
}

}  // namespace

bool TControl::SetProperty(const std::string& name, const TPropValue& value) {
  using C = TControl;
  // Built once and shared by all controls. The four edge entries pass the other three current
  // values to SetBounds, so each takes effect alone and in any order.
  static const TProperty<C> kProperties[] = {
      {"Left", [](C& c, int v) { c.SetBounds(v, c.Top(), c.Width(), c.Height()); }},
      {"Top", [](C& c, int v) { c.SetBounds(c.Left(), v, c.Width(), c.Height()); }},
      {"Width", [](C& c, int v) { c.SetBounds(c.Left(), c.Top(), v, c.Height()); }},
      {"Height", [](C& c, int v) { c.SetBounds(c.Left(), c.Top(), c.Width(), v); }},
      {"Visible", [](C& c, bool v) { c.SetVisible(v); }},
      {"Enabled", [](C& c, bool v) { c.SetEnabled(v); }},
      {"Caption", [](C& c, const std::string& v) { c.SetCaption(v); }},
      {"Color", [](C& c, const TPropValue& v) { c.SetColor(ColorValue(v)); }},
      {"ParentColor", [](C& c, bool v) { c.parentColor_ = v; }},
      {"ParentFont", [](C& c, bool v) { c.SetParentFont(v); }},
      {"Transparent", [](C& c, bool v) { c.transparent_ = v; }},
      {"Font.Name", [](C& c, const std::string& v) { c.SetOwnFont(&TFont::name, v); }},
      {"Font.Height", [](C& c, int v) { c.SetOwnFont(&TFont::height, v); }},
      {"Font.Charset", [](C& c, int v) { c.SetOwnFont(&TFont::charset, v); }},
      {"Font.Color", [](C& c, const TPropValue& v) { c.SetOwnFont(&TFont::color, ColorValue(v)); }},
      {"Font.Style", [](C& c, const TPropValue& v) { c.SetOwnFont(&TFont::bold, BoldStyle(v)); }},
      // Nothing in this window takes the keyboard; kept for completeness of the description.
      {"TabOrder", [](C&, const TPropValue&) {}},
      {"TabStop", [](C&, const TPropValue&) {}},
  };
  // A name missing from this table is offered to the base class, whose answer is returned.
  return SetFromTable(kProperties, *this, name, value) || TComponent::SetProperty(name, value);
}

void TControl::SetParentFont(bool on) {
  parentFont_ = on;
  FontChanged();
}

template <class V>
void TControl::SetOwnFont(V TFont::*part, V value) {
  // The other parts stay as font_ holds them and are not copied from the parent's font. The value
  // is stored first, so FontChanged already finds it.
  font_.*part = std::move(value);
  SetParentFont(false);
}

bool TControl::SetNotifyEvent(const std::string& name, TNotifyEvent handler) {
  if (name != "OnClick") return TComponent::SetNotifyEvent(name, std::move(handler));
  OnClick = std::move(handler);
  return true;
}

bool TControl::SetMouseEvent(const std::string& name, TMouseEvent handler) {
  if (name != "OnMouseDown") return false;
  OnMouseDown = std::move(handler);
  return true;
}

void TControl::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::mbLeft) clicking_ = true;
  if (OnMouseDown) OnMouseDown(this, button, shift, x, y);
}

void TControl::MouseMove(TShiftState, int, int) {}

void TControl::MouseUp(TMouseButton button, TShiftState, int x, int y) {
  if (button != TMouseButton::mbLeft || !clicking_) return;
  // Disarmed before the position test, so a release outside the control ends the press without a
  // click, and a handler run by Click() finds no press pending.
  clicking_ = false;
  if (Contains(x, y)) Click();
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::KeyRelease(bool click) {
  if (click) Click();
}

bool TControl::CanFocus() const {
  for (const TControl* c = this; c != nullptr; c = c->parent_) {
    // One hidden or disabled ancestor is enough to keep the keyboard out.
    if (!c->visible_ || !c->enabled_) return false;
  }
  return true;
}

TForm* TControl::ParentForm() const {
  const TControl* c = this;
  while (c->parent_ != nullptr) c = c->parent_;
  // The topmost ancestor may be something other than a form; the cast then gives null. A form
  // without a parent returns itself.
  return dynamic_cast<TForm*>(const_cast<TControl*>(c));
}

void TControl::Invalidate() {
  // rect_ is already in the parent's coordinates. A hidden control asks for nothing, so in
  // Repainting the first call covers hiding and the second covers showing.
  if (parent_ != nullptr && visible_) parent_->InvalidateRect(rect_);
}

namespace {

int MulDiv(int value, int m, int d) {
  // Halves round away from zero: 3 * 3 / 2 gives 5, and -3 gives -5.
  return int(std::lround(double(value) * m / d));
}

}  // namespace

void TControl::ScaleBy(int m, int d) {
  const int left = MulDiv(Left(), m, d), top = MulDiv(Top(), m, d);
  // Edges are scaled rather than sizes, so that neighbours still meet. At 3/2, a control at 3 with
  // width 3 runs from 5 to 9, width 4, and one that began at 6 now begins at 9. Scaling the width
  // by itself would give 5 and overlap it.
  SetBounds(left, top, MulDiv(Left() + Width(), m, d) - left, MulDiv(Top() + Height(), m, d) - top);
  // A control that follows its parent's font gets the new height from the parent.
  if (!parentFont_) {
    font_.height = MulDiv(font_.height, m, d);
    FontChanged();
    Invalidate();
  }
}
