#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Writers for the two picture kinds the window keeps: uncompressed Windows bitmaps (rows
// bottom-up) and Windows icons (4-bit colour image plus 1-bit mask per size).

struct TRgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const TRgb&) const = default;
};

using TPalette16 = std::array<TRgb, 16>;

// The standard 16-colour palette: 7 is dark grey, 8 light grey.
TPalette16 StandardPalette();

// A 4-bit picture: one palette index per pixel, row 0 at the top.
struct TIndexedPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> index;  // width * height
  std::vector<bool> mask;           // icons only: true where transparent
};

// 24-bit picture, row 0 at the top.
struct TTrueColorPicture {
  int width = 0;
  int height = 0;
  std::vector<TRgb> pixels;
};

std::vector<std::uint8_t> BitmapFile24(const TTrueColorPicture& picture);
std::vector<std::uint8_t> BitmapFile4(const TIndexedPicture& picture, const TPalette16& palette);
// One icon file with one image per picture, in the given order; all share the palette.
std::vector<std::uint8_t> IconFile4(const std::vector<TIndexedPicture>& images,
                                    const TPalette16& palette);

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
