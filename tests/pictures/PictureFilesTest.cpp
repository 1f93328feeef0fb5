// The picture files of the window, read byte by byte with a parser of their own (not the
// generator's writer), against the sizes, depths, palettes and pixels the window is drawn
// from.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened gives no bytes; the size assertions or the first at() of the
// callers then report it.
Bytes ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes ReadPicture(const std::string& name) {
  return ReadAll(std::string(PICTURE_DIR) + "/" + name);
}

// Little-endian, as BMP and ICO store their fields: the bytes 28 00 00 00 give 40. at() throws
// past the end, so a short file fails its test instead of being read out of bounds.
std::uint32_t U32(const Bytes& b, std::size_t at) {
  return std::uint32_t(b.at(at)) | std::uint32_t(b.at(at + 1)) << 8 |
         std::uint32_t(b.at(at + 2)) << 16 | std::uint32_t(b.at(at + 3)) << 24;
}
std::uint16_t U16(const Bytes& b, std::size_t at) {
  return std::uint16_t(b.at(at) | b.at(at + 1) << 8);
}
// The same four bytes taken as signed, so that a negative height, which marks rows stored
// top-down, shows as negative and is reported.
std::int32_t I32(const Bytes& b, std::size_t at) {
  return std::int32_t(U32(b, at));
}

// One image of a bitmap or icon: its info header at `info`, colours as 0xRRGGBB.
struct Image {
  int width = 0, height = 0, bits = 0;
  // Filled for 4-bit pictures; a 24-bit one carries its colours in the pixels and leaves this
  // empty.
  std::vector<std::uint32_t> palette;
  std::vector<std::uint32_t> pixels;  // row 0 at the top, 0xRRGGBB
  std::vector<int> index;             // 4-bit pictures: palette index per pixel
  std::vector<bool> mask;             // icons: true where transparent
};

// Bytes from one stored row to the next, padded to a multiple of four. 411 pixels of 24 bits take
// 1233 bytes, so the stride is 1236; 16 mask bits take 2 bytes, so it is 4.
int Stride(int width, int bits) {
  return (width * bits + 31) / 32 * 4;
}

// Reads one picture whose info header is at `info` and whose colour rows begin at `pixelsAt`. The
// checks are EXPECTs, so parsing goes on after a wrong field and the result still reaches the
// caller. Any depth but 24 is read as 4-bit; without a palette the lookup there throws.
Image ParseDib(const Bytes& b, std::size_t info, std::size_t pixelsAt, bool icon) {
  Image im;
  EXPECT_EQ(U32(b, info), 40u) << "info header size";
  im.width = I32(b, info + 4);
  const int rows = I32(b, info + 8);
  EXPECT_GT(rows, 0) << "rows are stored bottom-up";
  // An icon's height field counts the colour rows and the mask rows together: a 16-pixel icon
  // stores 32.
  im.height = icon ? rows / 2 : rows;
  EXPECT_EQ(U16(b, info + 12), 1) << "planes";
  im.bits = U16(b, info + 14);
  EXPECT_EQ(U32(b, info + 16), 0u) << "uncompressed";
  // The number of palette entries in use, where 0 stands for the full 16 of this depth. The loop
  // reads 16 either way.
  const std::uint32_t used = U32(b, info + 32);
  if (im.bits == 4) {
    EXPECT_TRUE(used == 0 || used == 16);
    // Entries are four bytes in the order blue, green, red, reserved, hence the red from p + 2;
    // the fourth byte is not looked at.
    for (int i = 0; i < 16; ++i) {
      const std::size_t p = info + 40 + std::size_t(i) * 4;
      im.palette.push_back(std::uint32_t(b.at(p + 2)) << 16 | std::uint32_t(b.at(p + 1)) << 8 |
                           b.at(p));
    }
  }
  const int stride = Stride(im.width, im.bits);
  for (int y = 0; y < im.height; ++y) {
    // The last stored row is the top one, so y = 0 reads height - 1 strides in, and `pixels` comes
    // out top row first.
    const std::size_t row = pixelsAt + std::size_t((im.height - 1 - y) * stride);
    for (int x = 0; x < im.width; ++x) {
      if (im.bits == 24) {
        const std::size_t p = row + std::size_t(x) * 3;
        im.pixels.push_back(std::uint32_t(b.at(p + 2)) << 16 | std::uint32_t(b.at(p + 1)) << 8 |
                            b.at(p));
      } else {
        // Two pixels share a byte, the left one in the high half: 0x7F is index 7, then index 15.
        const int v =
            x % 2 == 0 ? b.at(row + std::size_t(x / 2)) >> 4 : b.at(row + std::size_t(x / 2)) & 15;
        im.index.push_back(v);
        im.pixels.push_back(im.palette.at(std::size_t(v)));
      }
    }
  }
  // The mask follows the colour rows directly and has a stride of its own. For 16 by 16 pixels at
  // 4 bits it starts 8 * 16 = 128 bytes after the colours.
  if (icon) {
    const std::size_t maskAt = pixelsAt + std::size_t(stride * im.height);
    const int maskStride = Stride(im.width, 1);
    for (int y = 0; y < im.height; ++y) {
      const std::size_t row = maskAt + std::size_t((im.height - 1 - y) * maskStride);
      for (int x = 0; x < im.width; ++x) {
        // The leftmost pixel is the highest bit: x = 9 is bit 6 of the row's second byte.
        im.mask.push_back((b.at(row + std::size_t(x / 8)) >> (7 - x % 8)) & 1);
      }
    }
  }
  return im;
}

// The file header takes 14 bytes, with the file's length at byte 2 and the offset of the pixels at
// byte 10; the info header comes right after it.
Image ParseBitmap(const Bytes& b) {
  EXPECT_EQ(b.at(0), 'B');
  EXPECT_EQ(b.at(1), 'M');
  EXPECT_EQ(U32(b, 2), b.size()) << "file size field";
  return ParseDib(b, 14, U32(b, 10), false);
}

// The icon's images in directory order.
std::vector<Image> ParseIcon(const Bytes& b) {
  EXPECT_EQ(U16(b, 0), 0);
  EXPECT_EQ(U16(b, 2), 1) << "type icon";
  std::vector<Image> images;
  // Where the next image has to start. The directory is 6 bytes and 16 more per image, so the
  // first image of a one-image file is at 22.
  std::size_t next = 6 + std::size_t(U16(b, 4)) * 16;
  for (int i = 0; i < U16(b, 4); ++i) {
    const std::size_t e = 6 + std::size_t(i) * 16;
    const std::size_t at = U32(b, e + 12);
    EXPECT_EQ(U16(b, e + 6), 4) << "bits per pixel in the directory";
    // The colour rows come after the 40-byte header and 16 palette entries of 4 bytes.
    Image im = ParseDib(b, at, at + 40 + 64, true);
    EXPECT_EQ(b.at(e), im.width);
    EXPECT_EQ(b.at(e + 1), im.height);
    // Header, palette, colour image and mask, one image after the other to the file's end.
    EXPECT_EQ(at, next);
    // For 16 by 16 pixels: 104 + (8 + 4) * 16 = 296 bytes, which after the 22 of the directory
    // ends a one-image file at 318.
    EXPECT_EQ(U32(b, e + 8),
              40 + 64 + std::uint32_t((Stride(im.width, 4) + Stride(im.width, 1)) * im.height));
    next = at + U32(b, e + 8);
    images.push_back(std::move(im));
  }
  // No bytes may be left over behind the last image.
  EXPECT_EQ(next, b.size());
  return images;
}

// The order counts, since palettes are compared entry by entry: here the dark grey is entry 7 and
// the light grey entry 8.
const std::vector<std::uint32_t> kStandard = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
    0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

// The standard palette with just entries 7 and 8 exchanged for the given colours.
std::vector<std::uint32_t> WithGreys(std::uint32_t dark, std::uint32_t light) {
  std::vector<std::uint32_t> p = kStandard;
  p[7] = dark;
  p[8] = light;
  return p;
}

constexpr std::uint32_t kOlive = 0x808000, kBlue = 0x0000FF, kBlackRgb = 0x000000,
                        kWhite = 0xFFFFFF;

// The lengths follow from the other numbers: headers, palette, then stride times height.
// Image2.bmp is 54 + 1236 * 104 = 128598 bytes; a 32 by 16 button is 54 + 64 + 16 * 16 = 374.
TEST(PictureFiles, SizesDepthsAndFileLengths) {
  struct Case {
    const char* file;
    std::size_t bytes;
    int width, height, bits;
  };
  const Case cases[] = {
      {"Image2.bmp", 128598, 411, 104, 24}, {"Image4.bmp", 127766, 409, 104, 24},
      {"Image5.bmp", 12342, 64, 64, 24},    {"Image6.bmp", 127766, 409, 104, 24},
      {"Image1.bmp", 127766, 409, 104, 24}, {"PauseButton.bmp", 374, 32, 16, 4},
      {"StopButton.bmp", 374, 32, 16, 4},   {"FFButton.bmp", 374, 32, 16, 4},
      {"PlayButton.bmp", 374, 32, 16, 4},   {"RewButton.bmp", 374, 32, 16, 4},
      {"OpenButton.bmp", 246, 16, 16, 4},   {"MinimizeButton.bmp", 246, 16, 16, 4},
      {"CloseButton.bmp", 246, 16, 16, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const Bytes b = ReadPicture(c.file);
    // Ends the test at a wrong length, before the parser meets a missing or cut file.
    ASSERT_EQ(b.size(), c.bytes);
    const Image im = ParseBitmap(b);
    EXPECT_EQ(im.width, c.width);
    EXPECT_EQ(im.height, c.height);
    EXPECT_EQ(im.bits, c.bits);
  }
}

TEST(PictureFiles, PalettesOfTheSmallPictures) {
  const auto p7f = WithGreys(0x7F7F7F, 0xBFBFBF);
  const struct {
    const char* file;
    // A reference, so the palettes named in the table have to outlive it.
    const std::vector<std::uint32_t>& palette;
  } cases[] = {{"PauseButton.bmp", p7f},          {"StopButton.bmp", p7f},
               {"PlayButton.bmp", p7f},           {"FFButton.bmp", kStandard},
               {"RewButton.bmp", kStandard},      {"OpenButton.bmp", kStandard},
               {"MinimizeButton.bmp", kStandard}, {"CloseButton.bmp", kStandard}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(ParseBitmap(ReadPicture(c.file)).palette, c.palette);
  }
}

// The two rings of an enabled frame: blue outside, black inside; olive everywhere else.
struct Symbol {
  // A run of black pixels in one row, both ends included: {5, 5, 6} blackens columns 5 and 6 of
  // row 5.
  int row, from, to;
};

// A 16 by 16 frame, row after row, that the strip test draws highlights, shadows and symbols into.
std::vector<std::uint32_t> Rings() {
  std::vector<std::uint32_t> f(16 * 16, kOlive);
  auto set = [&](int row, int col, std::uint32_t c) { f[std::size_t(row * 16 + col)] = c; };
  // The outer ring ends at 14, so row 15 and column 15 stay olive.
  for (int i = 0; i <= 14; ++i) {
    set(0, i, kBlue), set(14, i, kBlue), set(i, 0, kBlue), set(i, 14, kBlue);
  }
  for (int i = 1; i <= 13; ++i) {
    set(1, i, kBlackRgb), set(13, i, kBlackRgb), set(i, 1, kBlackRgb), set(i, 13, kBlackRgb);
  }
  return f;
}

// Each strip holds two frames side by side, enabled on the left and disabled on the right. The
// test paints the enabled frame itself, derives the disabled one from it, and compares both with
// the file.
TEST(PictureFiles, TransportStripsPixelByPixel) {
  const struct {
    const char* file;
    std::uint32_t darkGrey;
    std::vector<Symbol> symbol;
  } cases[] = {
      {"PauseButton.bmp",
       0x7F7F7F,
       {{5, 5, 6},
        {5, 8, 9},
        {6, 5, 6},
        {6, 8, 9},
        {7, 5, 6},
        {7, 8, 9},
        {8, 5, 6},
        {8, 8, 9},
        {9, 5, 6},
        {9, 8, 9}}},
      {"StopButton.bmp", 0x7F7F7F, {{5, 5, 9}, {6, 5, 9}, {7, 5, 9}, {8, 5, 9}, {9, 5, 9}}},
      {"FFButton.bmp",
       0x808080,
       {{5, 4, 4},
        {5, 8, 8},
        {6, 4, 5},
        {6, 8, 9},
        {7, 4, 6},
        {7, 8, 10},
        {8, 4, 5},
        {8, 8, 9},
        {9, 4, 4},
        {9, 8, 8}}},
      {"PlayButton.bmp",
       0x7F7F7F,
       {{4, 6, 6}, {5, 6, 7}, {6, 6, 8}, {7, 6, 9}, {8, 6, 8}, {9, 6, 7}, {10, 6, 6}}},
      {"RewButton.bmp",
       0x808080,
       {{5, 6, 6},
        {5, 10, 10},
        {6, 5, 6},
        {6, 9, 10},
        {7, 4, 6},
        {7, 8, 10},
        {8, 5, 6},
        {8, 9, 10},
        {9, 6, 6},
        {9, 10, 10}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<std::uint32_t> enabled = Rings();
    auto at = [&](int row, int col) -> std::uint32_t& {
      return enabled[std::size_t(row * 16 + col)];
    };
    // White lies along the top and left, dark grey along the bottom and right. Grey begins at 3,
    // so the corners (2, 12) and (12, 2) stay white.
    for (int i = 2; i <= 12; ++i) at(2, i) = kWhite, at(i, 2) = kWhite;
    for (int i = 3; i <= 12; ++i) at(12, i) = c.darkGrey, at(i, 12) = c.darkGrey;
    // The symbol goes in before the disabled frame is derived, as that takes its shape from every
    // black pixel, ring and symbol alike.
    for (const Symbol& s : c.symbol) {
      for (int col = s.from; col <= s.to; ++col) at(s.row, col) = kBlackRgb;
    }
    // Disabled: dark grey where the enabled frame is black, white one down and right of
    // such a pixel unless that one is black too, olive elsewhere.
    std::vector<std::uint32_t> disabled(16 * 16, kOlive);
    // White is never put on a black pixel's place, so the order of the scan does not matter. In
    // the pause symbol (9, 9) is black and (10, 10) is not: the disabled frame is dark grey at the
    // first and white at the second.
    for (int row = 0; row < 16; ++row) {
      for (int col = 0; col < 16; ++col) {
        if (at(row, col) != kBlackRgb) continue;
        disabled[std::size_t(row * 16 + col)] = c.darkGrey;
        if (row < 15 && col < 15 && at(row + 1, col + 1) != kBlackRgb) {
          disabled[std::size_t((row + 1) * 16 + col + 1)] = kWhite;
        }
      }
    }
    const Image im = ParseBitmap(ReadPicture(c.file));
    ASSERT_EQ(im.pixels.size(), 32u * 16u);
    for (int row = 0; row < 16; ++row) {
      for (int col = 0; col < 32; ++col) {
        // Column 16 of the strip is column 0 of the disabled frame.
        const std::uint32_t want =
            col < 16 ? at(row, col) : disabled[std::size_t(row * 16 + col - 16)];
        EXPECT_EQ(im.pixels[std::size_t(row * 32 + col)], want) << "row " << row << " col " << col;
      }
    }
    EXPECT_EQ(im.pixels[15 * 32], kOlive) << "bottom-left pixel names the transparent colour";
  }
}

// The single glyphs and the note icon, row by row as they are drawn.
const char* const kOpen[16] = {
    "................", ".........HHH....", "........H...H.H.", ".............HH.",
    ".HHH........HHH.", "HBBBHHHHHHH.....", "HBBBBBBBBBH.....", "HBBBBBBBBBH.....",
    "HBBBBHHHHHHHHHHH", "HBBBHTTTTTTTTTH.", "HBBHTTTTTTTTTH..", "HBHTTTTTTTTTH...",
    "HHTTTTTTTTTH....", "HHHHHHHHHHH.....", "................", "................"};
const char* const kMinimize[16] = {
    "................", "................", "................", ".KKKKKKKKKKKKK..",
    ".K...........K..", ".K...........K..", ".K...........K..", ".K...........K..",
    ".K...........K..", ".K...........K..", ".K...........K..", ".KKKKKKKKKKKKK..",
    "................", "................", "................", "................"};
const char* const kClose[16] = {
    "................", "..KKK.........K.", "..KKKK......KK..", "...KKKK....KK...",
    ".....KKK..KK....", "......KKKKK.....", ".......KKK......", "......KKKKK.....",
    ".....KKK..KK....", "....KKK....KK...", "...KKK......K...", "..KKKK.......K..",
    "..KKK...........", "...K..........K.", "................", "................"};
const char* const kNote[16] = {
    ".....KK.........", ".....KKK........", ".....KKKKK......", ".....KKKKKKK....",
    ".....K..KKKK....", ".....K...KKK....", ".....K.....K....", "..KKKK.....K....",
    ".KHKKK.....K....", ".KSKKK.....K....", ".KKKKK..KKKK....", "..KKK..KHKKK....",
    ".......KSKKK....", ".......KKKKK....", "........KKK.....", "................"};

// The colour behind a letter of the drawings. 'S' and '.' give the same grey, so a bitmap cannot
// tell them apart; in the icon the mask does.
std::uint32_t Letter(char c) {
  switch (c) {
    case 'K':
      return 0x000000;
    case 'H':
      return 0xFFFFFF;
    case 'B':
      return 0x0000FF;
    case 'T':
      return 0x008080;
    case 'S':
      return 0xC0C0C0;
    default:
      return 0xC0C0C0;  // '.', transparent light grey in the glyphs
  }
}

TEST(PictureFiles, SingleGlyphsPixelByPixel) {
  const struct {
    const char* file;
    const char* const* rows;
  } cases[] = {
      {"OpenButton.bmp", kOpen}, {"MinimizeButton.bmp", kMinimize}, {"CloseButton.bmp", kClose}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const Image im = ParseBitmap(ReadPicture(c.file));
    ASSERT_EQ(im.pixels.size(), 256u);
    for (int row = 0; row < 16; ++row) {
      for (int col = 0; col < 16; ++col) {
        EXPECT_EQ(im.pixels[std::size_t(row * 16 + col)], Letter(c.rows[row][col]))
            << "row " << row << " col " << col;
      }
    }
  }
}

// An icon is drawn by clearing what its mask leaves opaque and then XORing the colours in, so a
// transparent pixel has to be black to leave the background as it was. Hence both the mask and the
// colour are checked at every pixel.
TEST(PictureFiles, NoteIconPixelByPixelThroughItsMask) {
  const Bytes b = ReadPicture("Image3.ico");
  ASSERT_EQ(b.size(), 318u);
  const std::vector<Image> images = ParseIcon(b);
  // Checked with ASSERT because the next line takes the first image.
  ASSERT_EQ(images.size(), 1u);
  const Image& im = images[0];
  EXPECT_EQ(im.width, 16);
  EXPECT_EQ(im.height, 16);
  EXPECT_EQ(im.bits, 4);
  EXPECT_EQ(im.palette, kStandard);
  for (int row = 0; row < 16; ++row) {
    for (int col = 0; col < 16; ++col) {
      const char c = kNote[row][col];
      const std::size_t i = std::size_t(row * 16 + col);
      EXPECT_EQ(im.mask[i], c == '.') << "row " << row << " col " << col;
      // Under a set mask bit the colour image is black.
      EXPECT_EQ(im.pixels[i], c == '.' ? 0x000000u : Letter(c)) << "row " << row << " col " << col;
    }
  }
}

// Sizes are expected in directory order, largest first. The picture is held to its set of colours
// and their balance, not to single pixels.
TEST(PictureFiles, ApplicationIconSizesPaletteAndColours) {
  const std::vector<Image> images = ParseIcon(ReadPicture("MAINICON.ico"));
  ASSERT_EQ(images.size(), 3u);
  const int sizes[] = {48, 32, 16};
  for (std::size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(sizes[i]);
    const Image& im = images[i];
    EXPECT_EQ(im.width, sizes[i]);
    EXPECT_EQ(im.height, sizes[i]);
    EXPECT_EQ(im.bits, 4);
    EXPECT_EQ(im.palette, WithGreys(0xC0C0C0, 0x808080)) << "entries 7 and 8 swapped";
    // Yellow sign, olive shading, white and light-grey highlights, black shadow; nothing
    // else shows, and the corners are transparent.
    int yellow = 0, olive = 0, white = 0;
    for (std::size_t p = 0; p < im.pixels.size(); ++p) {
      // What lies under the mask is not seen and must not enter the counts.
      if (im.mask[p]) continue;
      const std::uint32_t c = im.pixels[p];
      EXPECT_TRUE(c == 0xFFFF00 || c == kOlive || c == kWhite || c == 0xC0C0C0 || c == 0)
          << std::hex << c;
      yellow += c == 0xFFFF00;
      olive += c == kOlive;
      white += c == kWhite;
    }
    EXPECT_GT(yellow, olive);
    EXPECT_GT(olive, 0);
    EXPECT_GT(white, 0);
    const int n = sizes[i];
    // The four corners as indices into rows of n: for 16 they are 0, 15, 240 and 255.
    for (int corner : {0, n - 1, (n - 1) * n, n * n - 1}) {
      EXPECT_TRUE(im.mask[std::size_t(corner)]);
    }
  }
}

// What the skins' descriptions fix in numbers: the galaxy is more than half black; the
// marbling is deep blue and black only, no brighter than about #2006CB.
TEST(PictureFiles, SkinColourFacts) {
  const Image galaxy = ParseBitmap(ReadPicture("Image2.bmp"));
  int black = 0;
  for (std::uint32_t c : galaxy.pixels) {
    const int r = int(c >> 16), g = int(c >> 8 & 255), b = int(c & 255);
    // A pixel counts as black while its brightest channel is below 24.
    black += std::max({r, g, b}) < 24;
  }
  // Doubling avoids the rounding of a halved count: of 411 * 104 = 42744 pixels, at least 21373
  // must be black.
  EXPECT_GT(black * 2, int(galaxy.pixels.size()));

  const Image marbling = ParseBitmap(ReadPicture("Image5.bmp"));
  int blue = 0;
  for (std::uint32_t c : marbling.pixels) {
    const int r = int(c >> 16), g = int(c >> 8 & 255), b = int(c & 255);
    EXPECT_LE(r, 0x24);
    EXPECT_LE(g, 0x0A);
    EXPECT_LE(b, 0xD0);
    // Red may not exceed blue, so a dark pixel cannot turn reddish within the limits above.
    EXPECT_GE(b, r);
    blue += b > 0x60;
  }
  // Between a fifth and four fifths of the picture is clearly blue: of 4096 pixels, from 820 to
  // 3275. Neither an all-black nor an evenly blue picture passes.
  EXPECT_GT(blue, 64 * 64 / 5);
  EXPECT_LT(blue, 64 * 64 * 4 / 5);
}

// The committed files are exactly what the generator paints; a second run paints the same.
TEST(PictureFiles, GeneratorRemakesTheCommittedBytes) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // directory.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("picturegen-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The single quotes let both paths contain spaces.
  ASSERT_EQ(std::system((std::string("'") + PICTUREGEN + "' '" + dir.string() + "'").c_str()), 0);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    SCOPED_TRACE(entry.path().filename().string());
    EXPECT_EQ(ReadAll(entry.path().string()), ReadPicture(entry.path().filename().string()));
    ++files;
  }
  // The loop compares just what the generator wrote, so a missing file, or an empty directory,
  // would go unnoticed without this count. The tests above read as many: thirteen bitmaps and two
  // icons.
  EXPECT_EQ(files, 15);
  std::filesystem::remove_all(dir);
}

}  // namespace
