#pragma once

#include <functional>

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

  // Paints `paint` (in the coordinates of `painter`) into `rect` as at zoom 1, then enlarges
  // it to the painter's zoom by nearest neighbour: what the desktop's style or a bitmap face
  // would draw differently at a larger size comes out as its zoom-1 pixels in blocks.
  static void DrawUnzoomed(QPainter& painter, const QRect& rect,
                           const std::function<void(QPainter&)>& paint);
  // DrawUnzoomed in strips of even widths, at most kStripWidth, each painted into an image of its
  // own: pixel for pixel the same picture. Qt's raster engine hands a long run of spans (an
  // antialiased line is one or two a pixel) to a thread pool and waits for it: the desktop
  // style's progress bar woke the pool's threads about nine times at each repaint. In strips of
  // up to 80 pixels, for bars 16 to 48 pixels high, it started no pool thread at all. A strip
  // outside the painter's clip is left out.
  static constexpr int kStripWidth = 64;
  static void DrawUnzoomedInStrips(QPainter& painter, const QRect& rect,
                                   const std::function<void(QPainter&)>& paint);

  // One line of text with its top left at `origin`, no smoothing. A bitmap face, which has
  // no larger size, is enlarged as a picture.
  static void DrawText(QPainter& painter, const QPoint& origin, const QFont& font,
                       const QColor& color, const QString& text);
  // Whether DrawText draws; tests leave the text out to compare everything else exactly.
  static void SetTextDrawn(bool drawn);

  // The disabled caption: once in the highlight colour one pixel right and down, then in
  // the shadow colour in place.
  static void DrawEngravedText(QPainter& painter, const QPoint& origin, const QFont& font,
                               const QString& text);
  // The keyboard focus mark: a one-pixel dotted line just inside rect, every other pixel
  // inverted, so that it shows on any colour and any picture beneath.
  static void DrawFocusRect(QPainter& painter, const QRect& rect);
};
