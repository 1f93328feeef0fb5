/*
 * Computes repeatable gradient noise with no stored lattice: hashing the seed with a lattice
 * point's coordinates picks that point's direction. Octave blends the four corners of a cell, and
 * At returns one such layer. Fbm and Ridged hand a shaping function to Sum, which doubles the
 * period along with the frequency, so each octave still repeats over the same tile.
 */
#include "TNoise.h"

#include <cmath>

namespace {

std::uint64_t Hash(std::uint64_t seed, std::int64_t x, std::int64_t y) {
  std::uint64_t h = seed ^ (std::uint64_t(x) * 0x9E3779B97F4A7C15ull) ^
                    (std::uint64_t(y) * 0xC2B2AE3D27D4EB4Full);
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

// Slope and curvature are zero at 0 and 1, so neighbouring cells join without creases.
double Fade(double t) {
  return t * t * t * (t * (t * 6 - 15) + 10);
}

// In C++ -1 % 4 is -1, so adding the period gives 3, the point left of 0 on the tile.
int Wrap(int v, int period) {
  if (period <= 0) return v;
  const int m = v % period;
  return m < 0 ? m + period : m;
}

}  // namespace

double TNoise::Gradient(int ix, int iy, double dx, double dy, int period) const {
  // Sixteen gradient directions, chosen by the lattice point's hash.
  static const double kDirs[16][2] = {
      {1, 0},  {0.9239, 0.3827},   {0.7071, 0.7071},   {0.3827, 0.9239},
      {0, 1},  {-0.3827, 0.9239},  {-0.7071, 0.7071},  {-0.9239, 0.3827},
      {-1, 0}, {-0.9239, -0.3827}, {-0.7071, -0.7071}, {-0.3827, -0.9239},
      {0, -1}, {0.3827, -0.9239},  {0.7071, -0.7071},  {0.9239, -0.3827}};
  const std::uint64_t h = Hash(seed_, Wrap(ix, period), Wrap(iy, period));
  const double* g = kDirs[h & 15];
  return g[0] * dx + g[1] * dy;
}

double TNoise::Octave(double x, double y, int period) const {
  // Floor puts -0.3 in cell -1 at offset 0.7; a plain cast would pick cell 0.
  const double fx = std::floor(x), fy = std::floor(y);
  const int ix = int(fx), iy = int(fy);
  const double dx = x - fx, dy = y - fy;
  const double n00 = Gradient(ix, iy, dx, dy, period);
  const double n10 = Gradient(ix + 1, iy, dx - 1, dy, period);
  const double n01 = Gradient(ix, iy + 1, dx, dy - 1, period);
  const double n11 = Gradient(ix + 1, iy + 1, dx - 1, dy - 1, period);
  const double u = Fade(dx), v = Fade(dy);
  const double a = n00 + u * (n10 - n00);
  const double b = n01 + u * (n11 - n01);
  return 1.4142 * (a + v * (b - a));
}

double TNoise::At(double x, double y) const {
  return Octave(x, y, period_);
}

double TNoise::Fbm(double x, double y, int octaves, double gain) const {
  return Sum(x, y, octaves, gain, [](double v) { return v; });
}

double TNoise::Ridged(double x, double y, int octaves, double gain) const {
  return Sum(x, y, octaves, gain, [](double v) { return 1.0 - std::fabs(v); });
}
