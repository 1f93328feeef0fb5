#pragma once

#include "TGraphicControl.h"
#include "TPicture.h"

// Shows a picture: a bitmap scaled into the whole control when stretched (nearest pixel),
// else centred or at the top left; an icon at its own size at the top left, through its mask.
class TImage : public TGraphicControl {
 public:
  explicit TImage(TComponent* owner);
  const TPicture& Picture() const { return picture_; }
  void SetPicture(TPicture picture);
  bool SetProperty(const std::string& name, const TPropValue& value) override;
  void Paint(QPainter& painter) override;

  // The picture scaled to width x height by nearest pixel, as a stretched image shows it.
  static QImage StretchNearest(const QImage& image, int width, int height);

 protected:
  void BoundsChanged() override;

 private:
  TPicture picture_;
  bool stretch_ = false;
  bool center_ = false;
  QImage scaled_;  // the stretched picture, made when first painted
};
