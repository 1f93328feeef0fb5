#include "TImage.h"

#include <QPainter>
#include <cstdint>

#include "TProperty.h"

TImage::TImage(TComponent* owner) : TGraphicControl(owner) {}

void TImage::SetPicture(TPicture picture) {
  picture_ = std::move(picture);
  scaled_ = QImage();
  Invalidate();
}

bool TImage::SetProperty(const std::string& name, const TPropValue& value) {
  using C = TImage;
  static const TProperty<C> kProperties[] = {
      {"Picture", [](C& c, const std::string& v) { c.SetPicture(TPicture::Load(v)); }},
      {"Stretch", [](C& c, bool v) { c.stretch_ = v; }},
      {"Center", [](C& c, bool v) { c.center_ = v; }},
      // An auto-sized icon control keeps the desktop's icon size stored with it.
      {"AutoSize", [](C&, bool) {}},
  };
  if (!SetFromTable(kProperties, *this, name, value)) {
    return TGraphicControl::SetProperty(name, value);
  }
  Invalidate();
  return true;
}

void TImage::BoundsChanged() {
  scaled_ = QImage();
  TGraphicControl::BoundsChanged();
}

QImage TImage::StretchNearest(const QImage& image, int width, int height) {
  // Each pixel takes the source pixel its left-top corner falls on: no smoothing, and a
  // narrower target simply drops columns.
  const QImage source = image.convertToFormat(QImage::Format_RGB32);
  QImage out(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    const int sy = int(std::int64_t(y) * source.height() / height);
    const auto* from = reinterpret_cast<const QRgb*>(source.constScanLine(sy));
    auto* to = reinterpret_cast<QRgb*>(out.scanLine(y));
    for (int x = 0; x < width; ++x) to[x] = from[std::int64_t(x) * source.width() / width];
  }
  return out;
}

void TImage::Paint(QPainter& painter) {
  if (picture_.Empty()) return;
  const QImage& image = picture_.Image();
  if (image.isNull()) return;  // no memory was to be had for it
  if (picture_.GetKind() == TPicture::Kind::Icon) {
    // An icon keeps its own size at the top left and shows through its mask.
    painter.drawImage(QPoint(0, 0), image);
    return;
  }
  if (stretch_) {
    // Scaled once, when first shown, then copied one to one.
    if (scaled_.isNull() && Width() > 0 && Height() > 0) {
      scaled_ = StretchNearest(image, Width(), Height());
    }
    painter.drawImage(QPoint(0, 0), scaled_);
    return;
  }
  QPoint at(0, 0);
  if (center_) at = QPoint((Width() - image.width()) / 2, (Height() - image.height()) / 2);
  painter.drawImage(at, image);
}
