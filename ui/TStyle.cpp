#include "TStyle.h"

#include <algorithm>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>

#include "TColor.h"
#include "TDesktopZoom.h"

namespace {

// Whether the font engine can draw `font` at any size; a bitmap face has only its own.
bool Scalable(const QFont& font) {
  const QFontInfo info(font);
  return QFontDatabase::isSmoothlyScalable(info.family(), info.styleName());
}

bool textDrawn = true;

}  // namespace

void TStyle::SetTextDrawn(bool drawn) {
  textDrawn = drawn;
}

void TStyle::DrawEdge(QPainter& painter, const QRect& r, Edge edge) {
  if (r.width() <= 0 || r.height() <= 0) return;
  const QColor light = ColorToQColor(clBtnHighlight);
  const QColor dark = ColorToQColor(clBtnShadow);
  const QColor& topLeft = edge == Edge::Raised ? light : dark;
  const QColor& bottomRight = edge == Edge::Raised ? dark : light;
  painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), topLeft);
  painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), topLeft);
  painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), bottomRight);
  painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), bottomRight);
}

void TStyle::DrawFocusRect(QPainter& painter, const QRect& r) {
  if (r.width() <= 0 || r.height() <= 0) return;
  painter.save();
  // White by difference inverts the colour beneath and keeps it opaque (an XOR would
  // clear the alpha of a backing store that has one).
  painter.setCompositionMode(QPainter::CompositionMode_Difference);
  painter.setPen(Qt::NoPen);
  // Dots at every other pixel of the outline, counted around it so that the corners stay
  // in step.
  auto dot = [&](int x, int y) {
    if (((x - r.left()) + (y - r.top())) % 2 == 0) painter.fillRect(QRect(x, y, 1, 1), Qt::white);
  };
  for (int x = r.left(); x <= r.right(); ++x) {
    dot(x, r.top());
    if (r.bottom() != r.top()) dot(x, r.bottom());
  }
  for (int y = r.top() + 1; y < r.bottom(); ++y) {
    dot(r.left(), y);
    if (r.right() != r.left()) dot(r.right(), y);
  }
  painter.restore();
}

QRect TStyle::DrawBevel(QPainter& painter, const QRect& rect, Edge edge, int width) {
  QRect r = rect;
  for (int i = 0; i < width; ++i) {
    DrawEdge(painter, r, edge);
    r.adjust(1, 1, -1, -1);
  }
  return r;
}

QImage TStyle::GlyphFrame(const QImage& strip, int frames, int frame, bool disabled) {
  const int w = strip.width() / frames;
  QImage image = strip.copy(frame * w, 0, w, strip.height()).convertToFormat(QImage::Format_ARGB32);
  const QRgb transparent = strip.pixel(0, strip.height() - 1) | 0xFF000000u;
  const QRgb light = ColorToQColor(clBtnHighlight).rgb();
  const QRgb dark = ColorToQColor(clBtnShadow).rgb();
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = line[x] | 0xFF000000u;
      if (p == transparent) {
        line[x] = 0;
      } else if (disabled && p == 0xFFFFFFFFu) {
        line[x] = light;
      } else if (disabled && p == 0xFF808080u) {
        line[x] = dark;
      }
    }
  }
  return image;
}

namespace {

// `rect`'s part of what `paint` draws, as at zoom 1, in an image of the target's format.
QImage PaintUnzoomed(const QPainter& painter, const QRect& rect,
                     const std::function<void(QPainter&)>& paint) {
  const QPaintDevice* device = painter.device();
  const QImage::Format format = device != nullptr && device->devType() == QInternal::Image
                                    ? static_cast<const QImage*>(device)->format()
                                    : QImage::Format_ARGB32_Premultiplied;
  QImage image(rect.size(), format);
  image.fill(Qt::transparent);
  QPainter unzoomed(&image);
  unzoomed.translate(-rect.topLeft());
  paint(unzoomed);
  return image;
}

}  // namespace

void TStyle::DrawUnzoomed(QPainter& painter, const QRect& rect,
                          const std::function<void(QPainter&)>& paint) {
  if (TDesktopZoom::Of(painter) == 1 || rect.isEmpty()) {
    paint(painter);
    return;
  }
  const QImage image = PaintUnzoomed(painter, rect, paint);
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(rect, image);
  painter.restore();
}

void TStyle::DrawUnzoomedInStrips(QPainter& painter, const QRect& rect,
                                  const std::function<void(QPainter&)>& paint) {
  // Strips of even widths: a strip a pixel or two wide at an end would cut through the
  // bar's rounded corner, which the style's antialiasing then draws a shade apart.
  const int count = (rect.width() + kStripWidth - 1) / kStripWidth;
  painter.save();
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  for (int i = 0; i < count; ++i) {
    const int left = rect.left() + rect.width() * i / count;
    const int right = rect.left() + rect.width() * (i + 1) / count;
    const QRect strip(left, rect.top(), right - left, rect.height());
    if (painter.hasClipping() && !painter.clipBoundingRect().intersects(strip)) continue;
    painter.drawImage(strip, PaintUnzoomed(painter, strip, paint));
  }
  painter.restore();
}

void TStyle::DrawText(QPainter& painter, const QPoint& origin, const QFont& font,
                      const QColor& color, const QString& text) {
  if (!textDrawn) return;
  if (TDesktopZoom::Of(painter) > 1 && !Scalable(font)) {
    const QFontMetrics metrics(font);
    // Wide enough for overhanging strokes of the last letter.
    const QRect box(origin,
                    QSize(metrics.horizontalAdvance(text) + metrics.maxWidth(), metrics.height()));
    DrawUnzoomed(painter, box, [&](QPainter& p) {
      p.setFont(font);
      p.setPen(color);
      p.drawText(origin + QPoint(0, metrics.ascent()), text);
    });
    return;
  }
  painter.setFont(font);
  painter.setPen(color);
  const QFontMetrics metrics(font);
  painter.drawText(origin + QPoint(0, metrics.ascent()), text);
}

void TStyle::DrawEngravedText(QPainter& painter, const QPoint& origin, const QFont& font,
                              const QString& text) {
  DrawText(painter, origin + QPoint(1, 1), font, ColorToQColor(clBtnHighlight), text);
  DrawText(painter, origin, font, ColorToQColor(clBtnShadow), text);
}
