#pragma once

#include <QRect>
#include <cstdint>

#include "TWinControl.h"

// A horizontal progress bar: one band filled from the left in proportion
// (Position - Min) / (Max - Min). The whole signed 32-bit range is taken.
class TProgressBar : public TWinControl {
 public:
  explicit TProgressBar(TComponent* owner);

  std::int32_t Min() const { return min_; }
  std::int32_t Max() const { return max_; }
  std::int32_t Position() const { return position_; }
  std::int32_t Step() const { return step_; }
  void SetMin(std::int32_t value);
  void SetMax(std::int32_t value);
  // Clamped to the range, as the bar shows no position outside it.
  void SetPosition(std::int32_t value);

  bool SetProperty(const std::string& name, const TPropValue& value) override;

 protected:
  void PaintBackground(QPainter& painter) override;

 private:
  // What the bar shows at `value`, as a number that changes whenever a pixel would. With
  // the desktop's default style the band's edge moves by whole pixels, so a position that
  // moves it less than one leaves the bar as it was (a long file's bar changes every few
  // seconds, not at every tick). With any other style every position counts.
  std::int64_t Drawn(std::int32_t value) const;
  static bool FusionStyle();
  QRect Contents() const;  // where the style puts the band
  // Columns beside the band's end that the style shades.
  static constexpr int kBandEndShade = 4;

  std::int32_t min_ = 0, max_ = 100, position_ = 0, step_ = 10;
};
