#include "Glyphs.h"

#include <cmath>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace {

enum : std::uint8_t {
  kBlack = 0,
  kOlive = 3,
  kTeal = 6,
  kDarkGrey = 7,
  kLightGrey = 8,
  kYellow = 11,
  kBlue = 12,
  kIconLightGrey = 7,  // entry 7 is light grey in the application icon's palette
  kWhite = 15,
};

// Pixel art: one string per row; each character names a palette index.
TIndexedPicture FromArt(const std::vector<std::string_view>& rows, std::uint8_t transparent,
                        bool iconMask) {
  TIndexedPicture p;
  p.height = int(rows.size());
  p.width = int(rows.begin()->size());
  for (std::string_view row : rows) {
    if (int(row.size()) != p.width) throw std::logic_error("ragged pixel art");
    for (char c : row) {
      std::uint8_t index = 0;
      switch (c) {
        case '.':
          index = transparent;
          break;
        case 'K':
          index = kBlack;
          break;
        case 'H':
          index = kWhite;
          break;
        case 'B':
          index = kBlue;
          break;
        case 'T':
          index = kTeal;
          break;
        case 'S':
          index = kLightGrey;
          break;
        case 'D':
          index = kDarkGrey;
          break;
        case 'O':
          index = kOlive;
          break;
        case 'Y':
          index = kYellow;
          break;
        case 'L':
          index = kIconLightGrey;
          break;
        default:
          throw std::logic_error("unknown pixel art colour");
      }
      p.index.push_back(index);
      if (iconMask) p.mask.push_back(c == '.');
    }
  }
  return p;
}

// The symbols on the face of the miniature transport button, rows and columns 3-11.
std::vector<std::string_view> SymbolArt(TTransportSymbol symbol) {
  switch (symbol) {
    case TTransportSymbol::Pause:
      return {".........", ".........", "..KK.KK..", "..KK.KK..", "..KK.KK..",
              "..KK.KK..", "..KK.KK..", ".........", "........."};
    case TTransportSymbol::Stop:
      return {".........", ".........", "..KKKKK..", "..KKKKK..", "..KKKKK..",
              "..KKKKK..", "..KKKKK..", ".........", "........."};
    case TTransportSymbol::FastForward:
      return {".........", ".........", ".K...K...", ".KK..KK..", ".KKK.KKK.",
              ".KK..KK..", ".K...K...", ".........", "........."};
    case TTransportSymbol::Play:
      return {".........", "...K.....", "...KK....", "...KKK...", "...KKKK..",
              "...KKK...", "...KK....", "...K.....", "........."};
    case TTransportSymbol::Rewind:
      return {".........", ".........", "...K...K.", "..KK..KK.", ".KKK.KKK.",
              "..KK..KK.", "...K...K.", ".........", "........."};
  }
  throw std::logic_error("unknown symbol");
}

}  // namespace

TIndexedPicture TransportStrip(TTransportSymbol symbol) {
  // The enabled frame: a miniature button with a blue ring, a black ring and a bevel.
  const TIndexedPicture enabled = FromArt(
      {
          "BBBBBBBBBBBBBBB.",
          "BKKKKKKKKKKKKKB.",
          "BKHHHHHHHHHHHKB.",
          "BKH.........DKB.",
          "BKH.........DKB.",
          "BKH.........DKB.",
          "BKH.........DKB.",
          "BKH.........DKB.",
          "BKH.........DKB.",
          "BKH.........DKB.",
          "BKH.........DKB.",
          "BKH.........DKB.",
          "BKHDDDDDDDDDDKB.",
          "BKKKKKKKKKKKKKB.",
          "BBBBBBBBBBBBBBB.",
          "................",
      },
      kOlive, false);
  const TIndexedPicture face = FromArt(SymbolArt(symbol), kOlive, false);

  TIndexedPicture strip;
  strip.width = 32;
  strip.height = 16;
  strip.index.assign(32 * 16, kOlive);
  auto at = [&](int x, int y) -> std::uint8_t& { return strip.index[std::size_t(y * 32 + x)]; };
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) at(x, y) = enabled.index[std::size_t(y * 16 + x)];
  }
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 9; ++x) {
      if (face.index[std::size_t(y * 9 + x)] == kBlack) at(3 + x, 3 + y) = kBlack;
    }
  }
  // The disabled frame engraves the black pixels: dark grey in place, white one pixel right
  // and down where the enabled frame is not black.
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      if (at(x, y) != kBlack) continue;
      at(16 + x, y) = kDarkGrey;
      if (x + 1 < 16 && y + 1 < 16 && at(x + 1, y + 1) != kBlack) at(16 + x + 1, y + 1) = kWhite;
    }
  }
  return strip;
}

TPalette16 TransportPalette(TTransportSymbol symbol) {
  TPalette16 palette = StandardPalette();
  if (symbol == TTransportSymbol::Pause || symbol == TTransportSymbol::Stop ||
      symbol == TTransportSymbol::Play) {
    palette[7] = {0x7F, 0x7F, 0x7F};
    palette[8] = {0xBF, 0xBF, 0xBF};
  }
  return palette;
}

TIndexedPicture OpenFolderGlyph() {
  return FromArt({"................", ".........HHH....", "........H...H.H.", ".............HH.",
                  ".HHH........HHH.", "HBBBHHHHHHH.....", "HBBBBBBBBBH.....", "HBBBBBBBBBH.....",
                  "HBBBBHHHHHHHHHHH", "HBBBHTTTTTTTTTH.", "HBBHTTTTTTTTTH..", "HBHTTTTTTTTTH...",
                  "HHTTTTTTTTTH....", "HHHHHHHHHHH.....", "................", "................"},
                 kLightGrey, false);
}

TIndexedPicture MinimizeGlyph() {
  return FromArt({"................", "................", "................", ".KKKKKKKKKKKKK..",
                  ".K...........K..", ".K...........K..", ".K...........K..", ".K...........K..",
                  ".K...........K..", ".K...........K..", ".K...........K..", ".KKKKKKKKKKKKK..",
                  "................", "................", "................", "................"},
                 kLightGrey, false);
}

TIndexedPicture CloseGlyph() {
  return FromArt({"................", "..KKK.........K.", "..KKKK......KK..", "...KKKK....KK...",
                  ".....KKK..KK....", "......KKKKK.....", ".......KKK......", "......KKKKK.....",
                  ".....KKK..KK....", "....KKK....KK...", "...KKK......K...", "..KKKK.......K..",
                  "..KKK...........", "...K..........K.", "................", "................"},
                 kLightGrey, false);
}

TIndexedPicture NoteIcon() {
  return FromArt({".....KK.........", ".....KKK........", ".....KKKKK......", ".....KKKKKKK....",
                  ".....K..KKKK....", ".....K...KKK....", ".....K.....K....", "..KKKK.....K....",
                  ".KHKKK.....K....", ".KSKKK.....K....", ".KKKKK..KKKK....", "..KKK..KHKKK....",
                  ".......KSKKK....", ".......KKKKK....", "........KKK.....", "................"},
                 kBlack, true);
}

TPalette16 AppIconPalette() {
  TPalette16 palette = StandardPalette();
  std::swap(palette[7], palette[8]);
  return palette;
}

namespace {

// The peace sign as a shape: how much of a pixel of a size x size image it covers, found by
// sampling the pixel on a fine grid. The ring's outer radius and the stroke width scale with
// the size; strokes run from the centre up, and down-left and down-right at 45 degrees.
double PeaceCoverage(int size, double px, double py) {
  const double c = size / 2.0;
  const double outer = size * 0.46;
  const double ring = size * 0.115;
  const double half = size * 0.06;
  int inside = 0;
  const int n = 6;
  for (int sy = 0; sy < n; ++sy) {
    for (int sx = 0; sx < n; ++sx) {
      const double x = px + (sx + 0.5) / n - c;
      const double y = py + (sy + 0.5) / n - c;
      const double r = std::sqrt(x * x + y * y);
      bool in = r <= outer && r >= outer - ring;
      if (r < outer) {
        // Vertical stroke through the whole circle.
        if (std::fabs(x) <= half) in = true;
        // Two strokes from the centre down to the ring at 45 degrees on either side.
        if (y >= 0) {
          const double d = std::fabs(std::fabs(x) - y) / std::sqrt(2.0);
          if (d <= half) in = true;
        }
      }
      if (in) ++inside;
    }
  }
  return double(inside) / (n * n);
}

TIndexedPicture PaintedAppIcon(int size) {
  TIndexedPicture p;
  p.width = p.height = size;
  std::vector<bool> shape(std::size_t(size * size));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x)
      shape[std::size_t(y * size + x)] = PeaceCoverage(size, x, y) >= 0.5;
  }
  auto in = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < size && y < size && shape[std::size_t(y * size + x)];
  };
  const int outline = size >= 48 ? 2 : 1;
  const double c = size / 2.0;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      std::uint8_t colour = kBlack;
      bool transparent = true;
      if (in(x, y)) {
        transparent = false;
        colour = kYellow;
        bool lowerRightEdge = false;
        for (int d = 1; d <= outline; ++d) {
          if (!in(x + d, y) || !in(x, y + d) || !in(x + d, y + d)) lowerRightEdge = true;
        }
        const bool upperLeftEdge = !in(x - 1, y) || !in(x, y - 1) || !in(x - 1, y - 1);
        const double dx = x + 0.5 - c, dy = y + 0.5 - c;
        const bool outerRim = std::sqrt(dx * dx + dy * dy) > size * 0.46 - 1.5;
        if (lowerRightEdge) {
          colour = kOlive;
        } else if (upperLeftEdge && outerRim && dx + dy < -size * 0.1) {
          // Highlights along the ring's upper left: white, with light grey here and there.
          colour = (x + 2 * y) % 5 == 0 ? kIconLightGrey : kWhite;
        } else if (upperLeftEdge && size >= 48) {
          colour = kOlive;  // a thin outline all round at the largest size
        }
      } else if (in(x - 1, y - 1) || (in(x - 1, y) && in(x, y - 1))) {
        // A black shadow line just outside the lower right edge.
        if (x + 0.5 - c + y + 0.5 - c > 0) {
          transparent = false;
          colour = kBlack;
        }
      }
      p.index.push_back(colour);
      p.mask.push_back(transparent);
    }
  }
  return p;
}

}  // namespace

TIndexedPicture AppIcon(int size) {
  if (size != 16) return PaintedAppIcon(size);
  // Drawn by hand: at 16 pixels the painted shape loses its strokes to the outline.
  return FromArt({"................", ".....HHHHYY.....", "...LHYYYYYYYY...", "..HYY..YO..YYO..",
                  "..LY...YO...YO..", ".HY....YO....YO.", ".HY....YO....YO.", ".LY....YO....YOK",
                  ".HY...YYYO...YOK", ".LY..YOYOYO..YOK", ".YY.YO.YO.YO.YOK", "..YYO..YO..YYOK.",
                  "..OY...YO...YOK.", "...OYYYYYYYYOK..", ".....OOOOOOK....", "......KKKKK....."},
                 kBlack, true);
}
