#pragma once

#include <QImage>
#include <QRect>
#include <QString>

class QFont;
class QPainter;

// The drawing rules that several controls share, in the classic look: one-pixel 3-D edges,
// the panel bevels, the disabled look of a glyph and engraved text. Every colour comes from
// the desktop's system colours at the time of painting, so a palette change shows at the
// next repaint.
class TStyle {
 public:
  enum class Edge { Raised, Sunken };

  // A one-pixel edge just inside rect: raised has the highlight on the top and left lines
  // and the shadow on the bottom and right, sunken the other way round.
  static void DrawEdge(QPainter& painter, const QRect& rect, Edge edge);
  // A panel's bevel of `width` one-pixel edges; returns the rectangle inside it.
  static QRect DrawBevel(QPainter& painter, const QRect& rect, Edge edge, int width);

  // A glyph frame with its transparent colour (the strip's bottom-left pixel) cut out; a
  // disabled frame shows white in the highlight colour and #808080 in the shadow colour.
  static QImage GlyphFrame(const QImage& strip, int frames, int frame, bool disabled);

  // One line of text with its top left at `origin`, no smoothing.
  static void DrawText(QPainter& painter, const QPoint& origin, const QFont& font,
                       const QColor& color, const QString& text);
  // The disabled caption: once in the highlight colour one pixel right and down, then in
  // the shadow colour in place.
  static void DrawEngravedText(QPainter& painter, const QPoint& origin, const QFont& font,
                               const QString& text);
  // The keyboard focus mark: a one-pixel dotted line just inside rect, every other pixel
  // inverted, so that it shows on any colour and any picture beneath.
  static void DrawFocusRect(QPainter& painter, const QRect& rect);
};
