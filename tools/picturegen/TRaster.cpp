/*
 * Adds light and blends colour on a floating-point canvas, then turns it into 8-bit pixels. Sums
 * may pass 1 while painting, since clamping waits until ToPicture.
 */
#include "TRaster.h"

#include <algorithm>
#include <cmath>

void TRaster::AddGlow(double x, double y, double radius, const TColorF& color) {
  // At three radii the Gaussian has dropped to about 0.011, so the cut-off edge hardly shows.
  const int reach = int(std::ceil(radius * 3));
  const int x0 = std::max(0, int(x) - reach), x1 = std::min(width_ - 1, int(x) + reach);
  const int y0 = std::max(0, int(y) - reach), y1 = std::min(height_ - 1, int(y) + reach);
  for (int py = y0; py <= y1; ++py) {
    for (int px = x0; px <= x1; ++px) {
      const double dx = px + 0.5 - x, dy = py + 0.5 - y;
      const double k = std::exp(-(dx * dx + dy * dy) / (2 * radius * radius));
      At(px, py) = At(px, py) + color * k;
    }
  }
}

void TRaster::Blend(int x, int y, const TColorF& color, double alpha) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  At(x, y) = Mix(At(x, y), color, std::clamp(alpha, 0.0, 1.0));
}

TTrueColorPicture TRaster::ToPicture() const {
  static const int kBayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  TTrueColorPicture p;
  p.width = width_;
  p.height = height_;
  p.pixels.reserve(pixels_.size());
  for (int y = 0; y < height_; ++y) {
    for (int x = 0; x < width_; ++x) {
      // The offset runs from 1/32 to 31/32. A level of 100.25 thus becomes 101 in 4 of 16 cells
      // and 100 in the rest, keeping the average.
      const double d = (kBayer[y & 3][x & 3] + 0.5) / 16.0;
      auto q = [&](double v) {
        return std::uint8_t(std::clamp(std::floor(v * 255.0 + d), 0.0, 255.0));
      };
      const TColorF& c = At(x, y);
      p.pixels.push_back({q(c.r), q(c.g), q(c.b)});
    }
  }
  return p;
}
