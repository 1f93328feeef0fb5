/*
 * Turns mouse and keyboard events into four flags, from which each paint derives the one state
 * that picks the edge, the glyph frame and the text style. The event methods change flags and ask
 * for a repaint; DrawState ranks the flags, so no handler has to know about the others. Paint then
 * places glyph and caption as one block.
 */
#include "TSpeedButton.h"

#include <QFontMetrics>
#include <QPainter>

#include "TProperty.h"
#include "TStyle.h"

namespace {

TSpeedButton::Layout LayoutValue(const std::string& v) {
  if (v == "blGlyphLeft") return TSpeedButton::Layout::GlyphLeft;
  if (v == "blGlyphRight") return TSpeedButton::Layout::GlyphRight;
  throw Exception("unsupported layout " + v);
}

}  // namespace

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner) {
  SetTransparent(true);
  SetAccessibleRole(Role::Button);
}

// The first match wins: disabled hides every flag, and a key press shows pressed wherever the
// pointer is.
TSpeedButton::State TSpeedButton::DrawState() const {
  if (!Enabled()) return State::Disabled;
  if (keyHeld_) return State::Pressed;
  // Held, the button keeps the mouse: off it, it shows unpressed with its raised edge, as
  // under a hovering pointer, so the user sees that a release there clicks nothing.
  if (held_) return over_ ? State::Pressed : State::Hover;
  if (hovering_) return State::Hover;
  return State::Up;
}

void TSpeedButton::SetGlyph(const QImage& glyph) {
  glyph_ = glyph;
  Invalidate();
}

bool TSpeedButton::SetProperty(const std::string& name, const TPropValue& value) {
  using C = TSpeedButton;
  // NumGlyphs is kept at 1 or more because Paint divides the glyph's width by it. A negative
  // Margin means centred.
  static const TProperty<C> kProperties[] = {
      {"Glyph", [](C& c, const std::string& v) { c.SetGlyph(TPicture::Load(v).Image()); }},
      {"NumGlyphs", [](C& c, int v) { c.numGlyphs_ = std::max(1, v); }},
      {"Layout", [](C& c, const TPropValue& v) { c.layout_ = LayoutValue(v.Ident()); }},
      {"Spacing", [](C& c, int v) { c.spacing_ = v; }},
      {"Margin", [](C& c, int v) { c.margin_ = v; }},
      {"Flat",
       [](C&, bool v) {
         if (!v) throw Exception("only flat speed buttons are supported");
       }},
      {"GroupIndex",
       [](C&, int v) {
         if (v != 0) throw Exception("latching speed buttons are not supported");
       }},
      {"Down",
       [](C&, bool v) {
         if (v) throw Exception("latching speed buttons are not supported");
       }},
      {"AllowAllUp", [](C&, const TPropValue&) {}},
  };
  return SetFromTable(kProperties, *this, name, value) || TGraphicControl::SetProperty(name, value);
}

void TSpeedButton::EnabledChanged() {
  // Both presses end on any change, so a button disabled while held does not come back pressed
  // when it is enabled again.
  held_ = false;
  keyHeld_ = false;
  if (!Enabled()) hovering_ = false;
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::mbLeft) {
    held_ = true;
    // Taken from the press itself, so DrawState is right even if no move or enter came before.
    over_ = Contains(x, y);
    // The press now holds the mouse. Only MouseEnter sets this again, so a release alone leads
    // back to Up.
    hovering_ = false;
    Invalidate();
  }
  TGraphicControl::MouseDown(button, shift, x, y);
}

void TSpeedButton::MouseMove(TShiftState shift, int x, int y) {
  const bool over = Contains(x, y);
  // Repaints only when the pointer crosses the button's border, not at each move.
  if (over != over_) {
    over_ = over;
    Invalidate();
  }
  TGraphicControl::MouseMove(shift, x, y);
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::mbLeft && held_) {
    // Cleared before the base class gets the release, so whatever it runs finds the button no
    // longer held.
    held_ = false;
    Invalidate();
  }
  TGraphicControl::MouseUp(button, shift, x, y);
}

void TSpeedButton::MouseEnter() {
  over_ = true;
  // A disabled button must not start hovering, or the flag would outlast its disabling.
  hovering_ = Enabled();
  Invalidate();
}

void TSpeedButton::MouseLeave() {
  over_ = false;
  hovering_ = false;
  Invalidate();
}

void TSpeedButton::KeyPress() {
  keyHeld_ = true;
  Invalidate();
}

void TSpeedButton::KeyRelease(bool click) {
  keyHeld_ = false;
  Invalidate();
  TGraphicControl::KeyRelease(click);
}

QRect TSpeedButton::FocusRect() const {
  // Inside the edge, clear of it whether the button shows raised or pressed.
  return QRect(0, 0, Width(), Height()).adjusted(2, 2, -2, -2);
}

void TSpeedButton::Paint(QPainter& painter) {
  const State state = DrawState();
  const QRect all(0, 0, Width(), Height());
  if (state == State::Pressed) TStyle::DrawEdge(painter, all, TStyle::Edge::Sunken);
  if (state == State::Hover) TStyle::DrawEdge(painter, all, TStyle::Edge::Raised);

  // Glyph and caption are centred together inside the edge, each centred vertically.
  const QRect inner = all.adjusted(1, 1, -1, -1);
  const QString caption = QString::fromStdString(Caption());
  const QFont font = Font().ToQFont();
  const QFontMetrics metrics(font);
  // The glyph is a strip of equal frames side by side: 32 pixels with two glyphs give frames 16
  // wide.
  const int glyphWidth = glyph_.isNull() ? 0 : glyph_.width() / numGlyphs_;
  const int glyphHeight = glyph_.isNull() ? 0 : glyph_.height();
  const int textWidth = caption.isEmpty() ? 0 : metrics.horizontalAdvance(caption);
  const int gap = glyphWidth > 0 && textWidth > 0 ? spacing_ : 0;
  // In a button 100 wide, a glyph of 16, a gap of 4 and a text of 40 make 60. The inside is 98
  // wide and starts at 1, so x is 1 + 39 / 2 = 20.
  const int total = glyphWidth + gap + textWidth;
  // With no margin set the two are centred, halves rounded as the original layout did:
  // (space + 1) / 2, truncated toward zero. A margin keeps the glyph that many pixels from
  // the edge it sits at.
  int x = inner.left() + (inner.width() - total + 1) / 2;
  // With the same sizes and a margin of 4, GlyphLeft starts the block at 5; GlyphRight starts it
  // at 1 + 98 - 4 - 60 = 35, so that it ends 4 short of the inside's right edge.
  if (margin_ >= 0) {
    x = layout_ == Layout::GlyphLeft ? inner.left() + margin_
                                     : inner.left() + inner.width() - margin_ - total;
  }
  const int shift = state == State::Pressed ? 1 : 0;
  int glyphX = x, textX = x + glyphWidth + gap;
  // The two swap places within the same block, so its start and total width still hold.
  if (layout_ == Layout::GlyphRight) {
    textX = x;
    glyphX = x + textWidth + gap;
  }
  const bool disabled = state == State::Disabled;
  if (glyphWidth > 0) {
    // The second frame is the disabled picture; a glyph with one frame has none, so frame 0
    // serves.
    const int frame = disabled && numGlyphs_ > 1 ? 1 : 0;
    const int glyphY = inner.top() + (inner.height() - glyphHeight + 1) / 2;
    painter.drawImage(QPoint(glyphX + shift, glyphY + shift),
                      TStyle::GlyphFrame(glyph_, numGlyphs_, frame, frame > 0));
  }
  if (textWidth > 0) {
    const int textY = inner.top() + (inner.height() - metrics.height() + 1) / 2;
    const QPoint origin(textX + shift, textY + shift);
    if (disabled) {
      TStyle::DrawEngravedText(painter, origin, font, caption);
    } else {
      TStyle::DrawText(painter, origin, font, ColorToQColor(Font().color), caption);
    }
  }
}
