#pragma once

#include <vector>

#include "WinPicture.h"

// A colour in floating point, 0..1 per channel as stored (values above 1 clip).
struct TColorF {
  double r = 0, g = 0, b = 0;
  TColorF operator+(const TColorF& o) const { return {r + o.r, g + o.g, b + o.b}; }
  TColorF operator*(double k) const { return {r * k, g * k, b * k}; }
};

inline TColorF Mix(const TColorF& a, const TColorF& b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

inline TColorF Hex(unsigned rgb) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

// A canvas of floating-point colours that the skin painters work on.
class TRaster {
 public:
  TRaster(int width, int height)
      : width_(width), height_(height), pixels_(std::size_t(width * height)) {}

  int Width() const { return width_; }
  int Height() const { return height_; }
  TColorF& At(int x, int y) { return pixels_[std::size_t(y * width_ + x)]; }
  const TColorF& At(int x, int y) const { return pixels_[std::size_t(y * width_ + x)]; }

  // Adds light: a round glow of the given colour around (x, y), falling off like a Gaussian
  // of the given radius.
  void AddGlow(double x, double y, double radius, const TColorF& color);
  // Lays a colour over a pixel with the given opacity.
  void Blend(int x, int y, const TColorF& color, double alpha);
  // Stored as 8-bit colour; a fixed ordered dither keeps soft gradients free of bands.
  TTrueColorPicture ToPicture() const;

 private:
  int width_;
  int height_;
  std::vector<TColorF> pixels_;
};
