#pragma once

#include <cstdint>

// Seeded gradient noise in two dimensions, optionally periodic so that a tile wraps without
// a seam. Values lie roughly in [-1, 1].
class TNoise {
 public:
  explicit TNoise(std::uint64_t seed, int period = 0) : seed_(seed), period_(period) {}

  double At(double x, double y) const;
  // Fractal sum of octaves, each twice the frequency and `gain` times the amplitude.
  double Fbm(double x, double y, int octaves, double gain = 0.5) const;
  // Like Fbm but of folded octaves: sharp ridges, good for clouds and filaments.
  double Ridged(double x, double y, int octaves, double gain = 0.5) const;

 private:
  double Gradient(int ix, int iy, double dx, double dy, int period) const;
  double Octave(double x, double y, int period) const;
  // Octaves, each shaped by `shape`, at twice the frequency and `gain` times the amplitude
  // of the one before, normalised by the total amplitude.
  template <class Shape>
  double Sum(double x, double y, int octaves, double gain, Shape shape) const {
    double sum = 0, amplitude = 1, norm = 0;
    int period = period_;
    for (int i = 0; i < octaves; ++i) {
      sum += amplitude * shape(Octave(x, y, period));
      norm += amplitude;
      amplitude *= gain;
      x *= 2;
      y *= 2;
      period *= 2;
    }
    return sum / norm;
  }

  std::uint64_t seed_;
  int period_;
};
