#include "TControl.h"

#include "TWinControl.h"

TControl::TControl(TComponent* owner) : TComponent(owner) {}

TControl::~TControl() {
  if (parent_ != nullptr) parent_->RemoveControl(this);
}

void TControl::SetParent(TWinControl* parent) {
  if (parent == parent_) return;
  if (parent_ != nullptr) parent_->RemoveControl(this);
  parent_ = parent;
  if (parent_ != nullptr) parent_->InsertControl(this);
}

void TControl::SetBounds(int left, int top, int width, int height) {
  const QRect rect(left, top, width, height);
  if (rect == rect_) return;
  Invalidate();
  rect_ = rect;
  BoundsChanged();
  Invalidate();
}

void TControl::SetVisible(bool visible) {
  if (visible == visible_) return;
  visible_ = visible;
  VisibleChanged();
  Invalidate();
}

void TControl::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  clicking_ = false;
  EnabledChanged();
  Invalidate();
}

void TControl::SetCaption(std::string caption) {
  if (caption == caption_) return;
  caption_ = std::move(caption);
  CaptionChanged();
  Invalidate();
}

TColor TControl::Color() const {
  if (parentColor_ && parent_ != nullptr) return parent_->Color();
  return color_;
}

void TControl::SetColor(TColor color) {
  color_ = color;
  parentColor_ = false;
  Invalidate();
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

}  // namespace

bool TControl::SetProperty(const std::string& name, const TPropValue& value) {
  if (name == "Left") {
    SetBounds(value.Int(), Top(), Width(), Height());
  } else if (name == "Top") {
    SetBounds(Left(), value.Int(), Width(), Height());
  } else if (name == "Width") {
    SetBounds(Left(), Top(), value.Int(), Height());
  } else if (name == "Height") {
    SetBounds(Left(), Top(), Width(), value.Int());
  } else if (name == "Visible") {
    SetVisible(value.Bool());
  } else if (name == "Enabled") {
    SetEnabled(value.Bool());
  } else if (name == "Caption") {
    SetCaption(value.Str());
  } else if (name == "Color") {
    SetColor(ColorValue(value));
  } else if (name == "ParentColor") {
    parentColor_ = value.Bool();
  } else if (name == "ParentFont") {
    parentFont_ = value.Bool();
  } else if (name == "Transparent") {
    transparent_ = value.Bool();
  } else if (name == "Font.Name") {
    font_.name = value.Str();
    parentFont_ = false;
  } else if (name == "Font.Height") {
    font_.height = value.Int();
    parentFont_ = false;
  } else if (name == "Font.Charset") {
    font_.charset = value.Int();
    parentFont_ = false;
  } else if (name == "Font.Color") {
    font_.color = ColorValue(value);
    parentFont_ = false;
  } else if (name == "Font.Style") {
    if (value.kind != TPropValue::Kind::Set) throw Exception("value is not a set");
    font_.bold = false;
    for (const std::string& item : value.items) {
      if (item != "fsBold") throw Exception("unknown font style " + item);
      font_.bold = true;
    }
    parentFont_ = false;
  } else if (name == "TabOrder" || name == "TabStop") {
    // Nothing in this window takes the keyboard; kept for completeness of the description.
  } else {
    return TComponent::SetProperty(name, value);
  }
  if (name.rfind("Font.", 0) == 0 || name == "ParentFont") FontChanged();
  return true;
}

bool TControl::SetNotifyEvent(const std::string& name, TNotifyEvent handler) {
  if (name != "OnClick") return TComponent::SetNotifyEvent(name, std::move(handler));
  OnClick = std::move(handler);
  return true;
}

bool TControl::SetMouseEvent(const std::string& name, TMouseEvent handler) {
  if (name != "OnMouseDown") return TComponent::SetMouseEvent(name, std::move(handler));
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
  clicking_ = false;
  if (Contains(x, y)) Click();
}

void TControl::Click() {
  if (OnClick) OnClick(this);
}

void TControl::Invalidate() {
  if (parent_ != nullptr && visible_) parent_->InvalidateRect(rect_);
}
