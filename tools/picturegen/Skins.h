#pragma once

#include "TRaster.h"

// The five skins, painted from noise, gradients and simple shapes. Each painter is seeded
// with a constant, so it gives the same picture on every run.
TRaster PaintGalaxy();     // Image2, 411 x 104
TRaster PaintPlanet();     // Image4, 409 x 104
TRaster PaintMarbling();   // Image5, 64 x 64, a tile
TRaster PaintSeascape();   // Image6, 409 x 104
TRaster PaintStarField();  // Image1, 409 x 104
