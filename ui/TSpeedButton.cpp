#include "TSpeedButton.h"

#include <QFontMetrics>
#include <QPainter>

#include "TBevel.h"
#include "TProperty.h"

namespace {

TSpeedButton::Layout LayoutValue(const std::string& v) {
  if (v == "blGlyphLeft") return TSpeedButton::Layout::GlyphLeft;
  if (v == "blGlyphRight") return TSpeedButton::Layout::GlyphRight;
  throw Exception("unsupported layout " + v);
}

}  // namespace

TSpeedButton::TSpeedButton(TComponent* owner) : TGraphicControl(owner) {
  SetTransparent(true);
}

TSpeedButton::State TSpeedButton::DrawState() const {
  if (!Enabled()) return State::Disabled;
  if (held_ && over_) return State::Pressed;
  if (hovering_) return State::Hover;
  return State::Up;
}

void TSpeedButton::SetGlyph(const QImage& glyph) {
  glyph_ = glyph;
  Invalidate();
}

bool TSpeedButton::SetProperty(const std::string& name, const TPropValue& value) {
  using C = TSpeedButton;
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
  held_ = false;
  if (!Enabled()) hovering_ = false;
}

void TSpeedButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::mbLeft) {
    held_ = true;
    over_ = Contains(x, y);
    hovering_ = false;
    Invalidate();
  }
  TGraphicControl::MouseDown(button, shift, x, y);
}

void TSpeedButton::MouseMove(TShiftState shift, int x, int y) {
  const bool over = Contains(x, y);
  if (over != over_) {
    over_ = over;
    Invalidate();
  }
  TGraphicControl::MouseMove(shift, x, y);
}

void TSpeedButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
  if (button == TMouseButton::mbLeft && held_) {
    held_ = false;
    Invalidate();
  }
  TGraphicControl::MouseUp(button, shift, x, y);
}

void TSpeedButton::MouseEnter() {
  over_ = true;
  hovering_ = Enabled();
  Invalidate();
}

void TSpeedButton::MouseLeave() {
  over_ = false;
  hovering_ = false;
  Invalidate();
}

void TSpeedButton::Paint(QPainter& painter) {
  const State state = DrawState();
  const QRect all(0, 0, Width(), Height());
  const QColor light = ColorToQColor(clBtnHighlight);
  const QColor dark = ColorToQColor(clBtnShadow);
  if (state == State::Pressed) DrawEdge(painter, all, dark, light);
  if (state == State::Hover) DrawEdge(painter, all, light, dark);

  // Glyph and caption are centred together inside the edge, each centred vertically.
  const QRect inner = all.adjusted(1, 1, -1, -1);
  const QString caption = QString::fromStdString(Caption());
  const QFont font = Font().ToQFont();
  const QFontMetrics metrics(font);
  const int glyphWidth = glyph_.isNull() ? 0 : glyph_.width() / numGlyphs_;
  const int glyphHeight = glyph_.isNull() ? 0 : glyph_.height();
  const int textWidth = caption.isEmpty() ? 0 : metrics.horizontalAdvance(caption);
  const int gap = glyphWidth > 0 && textWidth > 0 ? spacing_ : 0;
  const int total = glyphWidth + gap + textWidth;
  // With no margin set the two are centred, halves rounded as the original layout did:
  // (space + 1) / 2, truncated toward zero. A margin keeps the glyph that many pixels from
  // the edge it sits at.
  int x = inner.left() + (inner.width() - total + 1) / 2;
  if (margin_ >= 0) {
    x = layout_ == Layout::GlyphLeft ? inner.left() + margin_
                                     : inner.left() + inner.width() - margin_ - total;
  }
  const int shift = state == State::Pressed ? 1 : 0;
  int glyphX = x, textX = x + glyphWidth + gap;
  if (layout_ == Layout::GlyphRight) {
    textX = x;
    glyphX = x + textWidth + gap;
  }
  if (glyphWidth > 0) {
    const int frame = state == State::Disabled && numGlyphs_ > 1 ? 1 : 0;
    const int glyphY = inner.top() + (inner.height() - glyphHeight + 1) / 2;
    painter.drawImage(QPoint(glyphX + shift, glyphY + shift), GlyphFrame(frame));
  }
  if (textWidth > 0) {
    painter.setFont(font);
    const int textHeight = metrics.height();
    const int textY = inner.top() + (inner.height() - textHeight + 1) / 2;
    const QRect textRect(textX + shift, textY + shift, textWidth, textHeight);
    if (state == State::Disabled) {
      painter.setPen(light);
      painter.drawText(textRect.translated(1, 1), Qt::AlignLeft | Qt::AlignTop, caption);
      painter.setPen(dark);
    } else {
      painter.setPen(ColorToQColor(Font().color));
    }
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, caption);
  }
}

QImage TSpeedButton::GlyphFrame(int frame) const {
  const int w = glyph_.width() / numGlyphs_;
  QImage image =
      glyph_.copy(frame * w, 0, w, glyph_.height()).convertToFormat(QImage::Format_ARGB32);
  // The strip's bottom-left pixel names its transparent colour.
  const QRgb transparent = glyph_.pixel(0, glyph_.height() - 1) | 0xFF000000u;
  const bool disabledFrame = frame > 0;
  const QRgb light = ColorToQColor(clBtnHighlight).rgb();
  const QRgb dark = ColorToQColor(clBtnShadow).rgb();
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = line[x] | 0xFF000000u;
      if (p == transparent) {
        line[x] = 0;
      } else if (disabledFrame && p == 0xFFFFFFFFu) {
        line[x] = light;
      } else if (disabledFrame && p == 0xFF808080u) {
        line[x] = dark;
      }
    }
  }
  return image;
}
