#include "TImage.h"

#include <QPainter>

#include "TProperty.h"

TImage::TImage(TComponent* owner) : TGraphicControl(owner) {}

void TImage::SetPicture(TPicture picture) {
  picture_ = std::move(picture);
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

void TImage::Paint(QPainter& painter) {
  if (picture_.Empty()) return;
  const QImage& image = picture_.Image();
  if (picture_.GetKind() == TPicture::Kind::Icon) {
    painter.drawImage(QPoint(0, 0), image);
    return;
  }
  QRect dest(QPoint(0, 0), image.size());
  if (stretch_) {
    dest = QRect(0, 0, Width(), Height());
  } else if (center_) {
    dest.moveTo((Width() - image.width()) / 2, (Height() - image.height()) / 2);
  }
  painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter.drawImage(dest, image);
}
