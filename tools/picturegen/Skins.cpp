#include "Skins.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "TNoise.h"
#include "TRandom.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

double Smooth(double e0, double e1, double x) {
  const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

// Stars: mostly faint single points, a few brighter ones with a small halo.
void ScatterStars(TRaster& raster, TRandom& random, int count, const TColorF& tint,
                  double brightness) {
  for (int i = 0; i < count; ++i) {
    const double x = random.Uniform(0, raster.Width());
    const double y = random.Uniform(0, raster.Height());
    const double m = std::pow(random.Uniform(), 3.0) * brightness;
    const TColorF c = Mix(TColorF{1, 1, 1}, tint, random.Uniform());
    const int px = int(x), py = int(y);
    raster.At(px, py) = raster.At(px, py) + c * (0.25 + 0.9 * m);
    if (m > 0.35) raster.AddGlow(x, y, 0.6 + 0.8 * m, c * (0.35 * m));
  }
}

struct TCrater {
  double x, y, z;  // unit direction of the crater's centre
  double radius;   // angular radius
  double depth;
};

std::vector<TCrater> MakeCraters(TRandom& random, int count, double minRadius, double maxRadius) {
  std::vector<TCrater> craters;
  for (int i = 0; i < count; ++i) {
    // Uniform on the front hemisphere.
    const double z = random.Uniform(0.05, 1.0);
    const double a = random.Uniform(0, 2 * kPi);
    const double s = std::sqrt(1 - z * z);
    // Few large craters, many small ones.
    const double r = minRadius * std::pow(maxRadius / minRadius, std::pow(random.Uniform(), 2.2));
    craters.push_back({s * std::cos(a), s * std::sin(a), z, r, random.Uniform(0.6, 1.2)});
  }
  return craters;
}

// A grey cratered ball lit from the direction (lx, ly, lz); returns false outside the ball.
bool ShadeBall(double dx, double dy, double radius, const std::vector<TCrater>& craters,
               const TNoise& noise, double lx, double ly, double lz, double& light,
               double& albedo) {
  const double nx = dx / radius, ny = dy / radius;
  const double rr = nx * nx + ny * ny;
  if (rr > 1) return false;
  const double nz = std::sqrt(1 - rr);
  // The surface as a height field over the sphere: craters are bowls with a raised rim.
  double gx = 0, gy = 0, gz = 0;
  // Darker plains in broad patches, and a fine mottling.
  const double plains = Smooth(0.05, 0.3, noise.Fbm(nx * 1.8 + 7, ny * 1.8 + nz, 4));
  albedo = 0.7 - 0.2 * plains + 0.08 * noise.Fbm(nx * 6 - 3, ny * 6 + 5, 4);
  for (const TCrater& c : craters) {
    const double dot = std::clamp(nx * c.x + ny * c.y + nz * c.z, -1.0, 1.0);
    const double d = std::acos(dot);
    const double t = d / c.radius;
    if (t > 1.6) continue;
    // dh/dt of h(t) = depth * (t^2 - 1) inside, plus a rim bump at t = 1.
    double slope = t < 1 ? 2 * t * c.depth : 0;
    const double rim = (t - 1) / 0.22;
    slope += -2 * rim / 0.22 * 0.45 * c.depth * std::exp(-rim * rim);
    slope /= c.radius;
    // Downhill direction in the tangent plane, away from the crater's centre.
    double wx = nx - c.x * dot, wy = ny - c.y * dot, wz = nz - c.z * dot;
    const double wl = std::sqrt(wx * wx + wy * wy + wz * wz);
    if (wl < 1e-9) continue;
    wx /= wl;
    wy /= wl;
    wz /= wl;
    const double k = 0.13 * slope * c.radius * 6;
    gx += wx * k;
    gy += wy * k;
    gz += wz * k;
    if (t < 0.85) albedo -= 0.05 * c.depth;   // floors a little darker
    if (t > 0.9 && t < 1.15) albedo += 0.06;  // bright rims
  }
  double mx = nx - gx, my = ny - gy, mz = nz - gz;
  const double ml = std::sqrt(mx * mx + my * my + mz * mz);
  mx /= ml;
  my /= ml;
  mz /= ml;
  light = std::max(0.0, mx * lx + my * ly + mz * lz);
  // The terminator: the ball's own shape decides the day side.
  light *= Smooth(-0.12, 0.25, nx * lx + ny * ly + nz * lz);
  return true;
}

}  // namespace

TRaster PaintGalaxy() {
  TRaster r(411, 104);
  TNoise noise(0x6A1A);
  TRandom random(0x2002);
  const double cx = 148, cy = 60;
  const double tilt = -0.12, incline = 0.33;
  const double winding = 2.0;
  const double ct = std::cos(tilt), st = std::sin(tilt);
  for (int y = 0; y < r.Height(); ++y) {
    for (int x = 0; x < r.Width(); ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      const double u = dx * ct + dy * st;
      const double v = (-dx * st + dy * ct) / incline;
      const double rad = std::sqrt(u * u + v * v) + 1e-6;
      const double phi = std::atan2(v, u);
      // Two logarithmic arms; the disk reaches further to the right.
      const double reach = 40 + 66 * Smooth(-60, 170, u);
      const double envelope = std::exp(-rad / reach);
      const double warp = 0.6 * noise.Fbm(u / 40, v / 40, 3);
      const double armPhase = 2 * (phi - winding * std::log(rad / 7));
      const double arm = std::pow(0.5 + 0.5 * std::cos(armPhase + warp), 2.5);
      const double dust = std::pow(0.5 + 0.5 * std::cos(armPhase + warp - 0.9), 10.0);
      const double clumps = 0.5 + 0.5 * noise.Fbm(u / 8 + 11, v / 8, 4);
      double disk = envelope * (0.26 + 2.1 * arm * clumps);
      disk *= 1 - 0.6 * dust * Smooth(5, 18, rad);
      disk = std::max(0.0, disk - 0.05);  // the outskirts fade into black
      const double bulge = std::exp(-std::pow(rad / 13.0, 1.1));
      const double core = std::exp(-(rad * rad) / 30.0);
      TColorF c = Mix(Hex(0x0E2C9A), Hex(0x5C94FF), Smooth(0, 0.6, disk)) * (disk * 1.7);
      c = c + Mix(Hex(0x7FA6FF), Hex(0xDDEBFF), bulge) * (0.95 * bulge);
      c = c + TColorF{1, 1, 1} * core;
      r.At(x, y) = c;
    }
  }
  // Young star clusters strung along the arms.
  for (int i = 0; i < 60; ++i) {
    const double rad = random.Uniform(10, 170);
    const double phi = winding * std::log(rad / 7) + (i % 2) * kPi + random.Uniform(-0.2, 0.2);
    const double u = rad * std::cos(phi), v = rad * std::sin(phi) * incline;
    const double reach = 40 + 66 * Smooth(-60, 170, u);
    const double x = cx + u * ct - v * st, y = cy + u * st + v * ct;
    const double fade = std::exp(-rad / (reach * 1.6));
    r.AddGlow(x, y, random.Uniform(0.5, 0.9), Hex(0xA8CCFF) * (random.Uniform(0.2, 0.6) * fade));
  }
  ScatterStars(r, random, 200, Hex(0xBFD4FF), 0.8);
  return r;
}

TRaster PaintPlanet() {
  TRaster r(409, 104);
  TNoise gas(0x4A11), warp(0x4A12), detail(0x4A13);
  TRandom random(0x4004);
  // The nebula: violet-blue drifts on the left, an orange and white glow at the top right.
  for (int y = 0; y < r.Height(); ++y) {
    for (int x = 0; x < r.Width(); ++x) {
      const double px = x / 70.0, py = y / 70.0;
      const double wx = warp.Fbm(px, py, 4), wy = warp.Fbm(px + 5.2, py + 1.3, 4);
      const double n = gas.Fbm(px + 1.6 * wx, py + 1.6 * wy, 6);
      const double filament = std::pow(gas.Ridged(px * 1.6 + wx, py * 1.6 + wy, 5), 4.0);
      const double left = 1 - Smooth(80, 330, x);
      const double violetDensity = Smooth(-0.25, 0.55, n) * (0.35 + 0.65 * left);
      TColorF c = Hex(0x04030A);
      c = c + Mix(Hex(0x20186A), Hex(0x6A46C4), Smooth(0.2, 0.9, violetDensity)) *
                  (0.9 * violetDensity);
      c = c + Hex(0x8A70E0) * (0.35 * filament * violetDensity);
      // The glow at the top right, ragged by the same gas.
      const double gx = (x - 398.0) / 120.0, gy = (y - 14.0) / 70.0;
      const double g = std::exp(-(gx * gx + gy * gy) * 2.2) * (0.65 + 0.55 * n + 0.4 * filament);
      c = c + Mix(Hex(0x801C10), Hex(0xFF8A2A), Smooth(0.1, 0.6, g)) * (1.1 * g);
      c = c + Hex(0xFFF2D8) * (1.4 * std::pow(std::max(0.0, g - 0.45), 2.0) * 3);
      // Dark dust between the two.
      const double dust = Smooth(0.1, 0.6, detail.Fbm(px * 1.3 + 3, py * 1.3, 5));
      c = c * (1 - 0.45 * dust);
      r.At(x, y) = c;
    }
  }
  ScatterStars(r, random, 300, Hex(0xFFE8C8), 1.0);

  // The planet, lit from the glow at the top right, and its moon below it.
  const double lx = 0.72, ly = -0.55, lz = 0.38;
  const double ll = std::sqrt(lx * lx + ly * ly + lz * lz);
  TNoise surface(0x4A14), moonSurface(0x4A15);
  const std::vector<TCrater> craters = MakeCraters(random, 140, 0.025, 0.24);
  const std::vector<TCrater> moonCraters = MakeCraters(random, 18, 0.08, 0.35);
  struct Ball {
    double x, y, radius;
    const std::vector<TCrater>* craters;
    const TNoise* noise;
    double tone;
  } balls[] = {{262, 52, 34, &craters, &surface, 1.0},
               {236, 93, 7.5, &moonCraters, &moonSurface, 0.85}};
  for (const Ball& b : balls) {
    for (int y = 0; y < r.Height(); ++y) {
      for (int x = 0; x < r.Width(); ++x) {
        // Four samples a pixel keep the limb smooth.
        double cover = 0, sum = 0;
        for (int s = 0; s < 4; ++s) {
          const double sx = x + 0.25 + 0.5 * (s % 2) - b.x, sy = y + 0.25 + 0.5 * (s / 2) - b.y;
          double light = 0, albedo = 0;
          if (!ShadeBall(sx, sy, b.radius, *b.craters, *b.noise, lx / ll, ly / ll, lz / ll, light,
                         albedo)) {
            continue;
          }
          cover += 0.25;
          sum += 0.25 * (0.03 + 1.05 * light * albedo * b.tone);
        }
        if (cover == 0) continue;
        const double v = sum / cover;
        // Grey with a faint warm cast from the glow.
        const TColorF c{v * 1.02, v * 0.98, v * 0.95};
        r.Blend(x, y, c, cover);
      }
    }
  }
  return r;
}

TRaster PaintMarbling() {
  TRaster r(64, 64);
  // Periodic noise, so the tile has no seam.
  TNoise warp(0x5505, 4), warp2(0x5506, 2), vein(0x5507, 8), shade(0x5508, 4);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      const double px = x / 16.0, py = y / 16.0;
      const double w1 = warp.Fbm(px, py, 4), w2 = warp2.Fbm(x / 32.0, y / 32.0, 3);
      // Wavy bands running across the tile, bent and pulled by the noise, some of them
      // split by thinner bands of a second, finer pattern.
      const double phase = 2 * kPi * (x + 4 * y) / 64.0 + 3.4 * w1 + 3.4 * w2;
      const double s = std::sin(phase) + 0.45 * std::sin(2 * phase + 2.5 * w2 + 1.0);
      // Uneven widths: the threshold itself wanders.
      const double edge = 0.2 * vein.Fbm(x / 8.0 + 2, y / 8.0, 2);
      double band = Smooth(-0.25 + edge, 0.55 + edge, s);
      // Deep blue of changing strength along the bands, with fine grain.
      const double strength = 0.55 + 0.45 * Smooth(-0.4, 0.4, shade.Fbm(px, py + 3, 3));
      const double grain = 0.5 + 0.5 * vein.Fbm(x / 4.0, y / 4.0, 2);
      const double v = band * strength * (0.82 + 0.22 * grain);
      // Black to deep blue, at most about #2006CB.
      r.At(x, y) = Mix(Hex(0x000000), Hex(0x2006CB), std::clamp(v, 0.0, 1.0));
    }
  }
  return r;
}

TRaster PaintSeascape() {
  TRaster r(409, 104);
  TNoise cloud(0x6601), cloudWarp(0x6602), sea(0x6603), sand(0x6604), glitter(0x6605);
  const double horizon = 58;
  const double sunX = 352;
  for (int y = 0; y < r.Height(); ++y) {
    for (int x = 0; x < r.Width(); ++x) {
      TColorF c;
      if (y < horizon) {
        // Heavy storm clouds in rolls, darkest at the top, over a pale band of light along
        // the horizon.
        const double px = x / 90.0, py = y / 36.0;
        const double w = cloudWarp.Fbm(px, py, 4);
        const double n = cloud.Fbm(px * 1.3 + 0.9 * w, py * 1.8 + 0.6 * w, 6);
        const double billow = cloud.Fbm(px * 2.2 + 1.5 * w, py * 2.6 + w, 5);
        const double lowLight = Smooth(horizon - 24, horizon - 1, y);
        const double density =
            Smooth(-0.45, 0.25, n + 0.45 * (1 - lowLight) - 0.35 * lowLight * lowLight);
        const TColorF sky = Mix(Hex(0x6E757C), Hex(0xE8E4D4), lowLight);
        // Lit rims where the billows bulge, deep shade between them.
        const double rim = Smooth(0.0, 0.5, billow);
        TColorF shade = Mix(Hex(0x1C2026), Hex(0x555B63), rim);
        shade = Mix(shade, Hex(0x8A9096), 0.6 * std::pow(rim, 2.5) * (1 - 0.6 * y / horizon));
        shade = shade * (0.8 + 0.35 * Smooth(0, horizon, y));
        c = Mix(sky, shade, density * (0.97 - 0.5 * lowLight * lowLight));
        // Rain in streaks beneath the heaviest clouds.
        const double rain = Smooth(0.55, 0.8, cloud.Fbm(x / 14.0 + y / 60.0, 7.0, 3)) * lowLight;
        c = Mix(c, Hex(0x5A6068), 0.35 * rain);
        // Light breaking through low over the sea on the right.
        const double sx = (x - sunX) / 60.0, sy = (y - horizon + 4) / 14.0;
        const double sun = std::exp(-(sx * sx + sy * sy));
        c = c + Hex(0xFFF4DC) * (0.55 * sun * (1 - 0.6 * density));
      } else {
        // The sea: waves stretched along the horizon, finer towards it.
        const double depth = y - horizon + 1;
        const double z = 30.0 / depth;
        const double wx = x / (20.0 + depth * 1.4), wy = z * 2.2;
        const double wave = sea.Fbm(wx, wy, 5);
        const double crest = std::pow(std::max(0.0, sea.Ridged(wx * 1.5, wy * 1.3, 3) - 0.55), 2.0);
        const double near = Smooth(0, 46, depth);
        c = Mix(Hex(0x5E8E86), Hex(0x1C5048), near);
        c = Mix(c, Hex(0x0E3434), 0.45 + 0.5 * wave);
        c = c + Hex(0xB8D0C8) * (1.6 * crest);
        // Sun glitter: bright sparks in a cone widening from the horizon below the sun.
        const double spread = 10 + depth * 1.6;
        const double cone = std::exp(-std::pow((x - sunX) / spread, 2.0));
        const double spark = glitter.At(x * 0.7, y * 1.4) * 0.5 + sea.At(x * 0.31, y * 0.9) * 0.5;
        const double glint = std::pow(std::max(0.0, spark), 3.0) * 9 * cone;
        c = c + Hex(0xFFF8E0) * (glint + 0.35 * cone * (1 - near * 0.5));
        // Sand at the lower left, behind a line of surf.
        const double shore = horizon + 4 + x * 0.2 + 3 * sand.Fbm(x / 25.0, 3.0, 3);
        const double inland = y - shore;
        if (inland > -3) {
          const double grain = sand.Fbm(x / 3.0, y / 1.5, 3);
          const double ripples =
              0.5 + 0.5 * std::sin(x * 0.35 + y * 0.9 + 2 * sand.Fbm(x / 15.0, y / 8.0, 2));
          TColorF dry = Mix(Hex(0xB49C74), Hex(0xD8C49A), 0.5 + 0.5 * grain);
          dry = dry * (0.94 + 0.06 * ripples);
          const TColorF wet = Mix(Hex(0x76684E), Hex(0x9C8A68), 0.5 + 0.5 * grain);
          const TColorF beach = Mix(wet, dry, Smooth(1, 9, inland));
          const double foamLine = std::exp(-std::pow((inland + 0.5) / 1.6, 2.0)) *
                                  (0.6 + 0.4 * sea.Fbm(x / 6.0, 9.0, 2));
          c = Mix(c, beach, Smooth(-2, 1, inland));
          c = Mix(c, Hex(0xF4F4EE), 0.85 * foamLine);
        }
      }
      r.At(x, y) = c;
    }
  }
  return r;
}

TRaster PaintStarField() {
  TRaster r(409, 104);
  TNoise blue(0x1101), teal(0x1102), warp(0x1103), dust(0x1104);
  TRandom random(0x1001);
  for (int y = 0; y < r.Height(); ++y) {
    for (int x = 0; x < r.Width(); ++x) {
      const double px = x / 80.0, py = y / 60.0;
      const double wx = warp.Fbm(px, py, 4), wy = warp.Fbm(px + 3.1, py - 2.4, 4);
      const double b = Smooth(-0.1, 0.6, blue.Fbm(px + 1.2 * wx, py + 1.2 * wy, 6));
      const double t = Smooth(0.0, 0.6, teal.Fbm(px * 1.3 - wy, py * 1.3 + wx, 6));
      const double strands = std::pow(blue.Ridged(px * 2 + wx, py * 2 + wy, 5), 5.0);
      TColorF c = Hex(0x01030A);
      c = c + Hex(0x1A3C9C) * (0.75 * b);
      c = c + Hex(0x128C8C) * (0.6 * t);
      c = c + Hex(0x5AA8D8) * (0.25 * strands * std::max(b, t));
      // Brownish dust along the bottom.
      const double bottom = Smooth(55, 88, y);
      const double d = Smooth(-0.15, 0.35, dust.Fbm(x / 40.0, y / 20.0, 5)) * bottom;
      c = Mix(c, Hex(0x6A4828) * (0.75 + 0.6 * dust.Fbm(x / 9.0, y / 6.0, 3)), 0.9 * d);
      r.At(x, y) = c;
    }
  }
  ScatterStars(r, random, 700, Hex(0x9FF4FF), 0.9);
  // A few bright stars with glow and short spikes.
  for (int i = 0; i < 14; ++i) {
    const double x = random.Uniform(4, 405), y = random.Uniform(4, 96);
    const double m = random.Uniform(0.5, 1.0);
    const TColorF c = Mix(Hex(0xE8FFFF), Hex(0x8CEBFF), random.Uniform());
    r.AddGlow(x, y, 1.2 + 1.3 * m, c * (0.6 * m));
    r.AddGlow(x, y, 0.6, TColorF{1, 1, 1} * (1.2 * m));
    if (m > 0.75) {
      for (int k = 2; k <= 6; ++k) {
        const double f = 0.5 * m * (1 - k / 7.0);
        for (const auto& [sx, sy] : {std::pair{k, 0}, {-k, 0}, {0, k}, {0, -k}}) {
          const int qx = int(x) + sx, qy = int(y) + sy;
          if (qx >= 0 && qy >= 0 && qx < r.Width() && qy < r.Height()) {
            r.At(qx, qy) = r.At(qx, qy) + c * f;
          }
        }
      }
    }
  }
  return r;
}
