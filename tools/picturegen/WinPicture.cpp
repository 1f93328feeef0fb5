/*
 * Builds Windows bitmap and icon files as byte vectors in memory, which WriteFile then stores on
 * disk. The Put helpers append to one growing vector, so the order of calls is the file layout:
 * headers, palette, colour rows, then an icon's mask rows. Sizes and offsets are worked out before
 * the data they describe is appended, and must agree with what the row writers emit.
 */
#include "WinPicture.h"

#include <cstdio>
#include <stdexcept>

namespace {

// Writes the low byte first by shifting, so the result doesn't depend on the host's byte order.
void Put16(std::vector<std::uint8_t>& out, unsigned v) {
  out.push_back(std::uint8_t(v & 0xFF));
  out.push_back(std::uint8_t((v >> 8) & 0xFF));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Rows are padded to whole 32-bit units: 17 pixels at 4 bits are 68 bits, which take 3 units or 12
// bytes.
int Stride(int width, int bits) {
  return ((width * bits + 31) / 32) * 4;
}

void PutFileHeader(std::vector<std::uint8_t>& out, std::uint32_t fileSize,
                   std::uint32_t pixelOffset) {
  out.push_back('B');
  out.push_back('M');
  Put32(out, fileSize);
  // Covers two reserved 16-bit fields and brings the header to 14 bytes.
  Put32(out, 0);
  Put32(out, pixelOffset);
}

// BITMAPINFOHEADER; heightRows may count a mask below the image (icons).
void PutInfoHeader(std::vector<std::uint8_t>& out, int width, int heightRows, int bits,
                   std::uint32_t imageBytes) {
  Put32(out, 40);
  Put32(out, std::uint32_t(width));
  // A positive height means the rows are stored bottom-up, which is why the row writers start at
  // the last y.
  Put32(out, std::uint32_t(heightRows));
  Put16(out, 1);
  Put16(out, unsigned(bits));
  Put32(out, 0);  // BI_RGB, uncompressed
  Put32(out, imageBytes);
  Put32(out, 0);
  Put32(out, 0);
  Put32(out, 0);  // all 2^bits palette entries
  Put32(out, 0);
}

void PutPalette(std::vector<std::uint8_t>& out, const TPalette16& palette) {
  for (const TRgb& c : palette) {
    out.push_back(c.b);
    out.push_back(c.g);
    out.push_back(c.r);
    // Each entry takes four bytes, the last one reserved.
    out.push_back(0);
  }
}

void Put4BitRows(std::vector<std::uint8_t>& out, const TIndexedPicture& p) {
  const int stride = Stride(p.width, 4);
  for (int y = p.height - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(std::size_t(stride), 0);
    for (int x = 0; x < p.width; ++x) {
      // The mask stops an index above 15 from spilling into the neighbouring pixel's half of the
      // byte; the left pixel takes the high half.
      const std::uint8_t v = p.index[std::size_t(y * p.width + x)] & 0x0F;
      row[std::size_t(x / 2)] |= std::uint8_t(x % 2 == 0 ? v << 4 : v);
    }
    out.insert(out.end(), row.begin(), row.end());
  }
}

void PutMaskRows(std::vector<std::uint8_t>& out, const TIndexedPicture& p) {
  const int stride = Stride(p.width, 1);
  for (int y = p.height - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(std::size_t(stride), 0);
    for (int x = 0; x < p.width; ++x) {
      // A set bit marks a pixel where the background shows through, with the leftmost pixel in the
      // highest bit.
      if (p.mask[std::size_t(y * p.width + x)])
        row[std::size_t(x / 8)] |= std::uint8_t(0x80 >> (x % 8));
    }
    out.insert(out.end(), row.begin(), row.end());
  }
}

// The row writers index without bounds checks, so this has to run before them. A mask is required
// only for icons.
void Check(const TIndexedPicture& p, bool withMask) {
  if (p.width <= 0 || p.height <= 0 || p.index.size() != std::size_t(p.width * p.height) ||
      (withMask && p.mask.size() != p.index.size())) {
    throw std::logic_error("picture of inconsistent size");
  }
}

}  // namespace

TPalette16 StandardPalette() {
  return {{{0x00, 0x00, 0x00},
           {0x80, 0x00, 0x00},
           {0x00, 0x80, 0x00},
           {0x80, 0x80, 0x00},
           {0x00, 0x00, 0x80},
           {0x80, 0x00, 0x80},
           {0x00, 0x80, 0x80},
           {0x80, 0x80, 0x80},
           {0xC0, 0xC0, 0xC0},
           {0xFF, 0x00, 0x00},
           {0x00, 0xFF, 0x00},
           {0xFF, 0xFF, 0x00},
           {0x00, 0x00, 0xFF},
           {0xFF, 0x00, 0xFF},
           {0x00, 0xFF, 0xFF},
           {0xFF, 0xFF, 0xFF}}};
}

std::vector<std::uint8_t> BitmapFile24(const TTrueColorPicture& p) {
  const int stride = Stride(p.width, 24);
  const std::uint32_t imageBytes = std::uint32_t(stride * p.height);
  std::vector<std::uint8_t> out;
  // 54 is the 14-byte file header plus the 40-byte info header; 24-bit pixels need no palette.
  PutFileHeader(out, 54 + imageBytes, 54);
  PutInfoHeader(out, p.width, p.height, 24, imageBytes);
  for (int y = p.height - 1; y >= 0; --y) {
    for (int x = 0; x < p.width; ++x) {
      const TRgb& c = p.pixels[std::size_t(y * p.width + x)];
      out.push_back(c.b);
      out.push_back(c.g);
      out.push_back(c.r);
    }
    // A width of 411 gives 1233 colour bytes in a stride of 1236, so three zeros follow.
    for (int pad = p.width * 3; pad < stride; ++pad) out.push_back(0);
  }
  return out;
}

std::vector<std::uint8_t> BitmapFile4(const TIndexedPicture& p, const TPalette16& palette) {
  Check(p, false);
  const std::uint32_t imageBytes = std::uint32_t(Stride(p.width, 4) * p.height);
  std::vector<std::uint8_t> out;
  // The extra 64 bytes are the 16 palette entries of 4 bytes each.
  PutFileHeader(out, 54 + 64 + imageBytes, 54 + 64);
  PutInfoHeader(out, p.width, p.height, 4, imageBytes);
  PutPalette(out, palette);
  Put4BitRows(out, p);
  return out;
}

// The image bodies are built first because the directory ahead of them records each one's size and
// offset.
std::vector<std::uint8_t> IconFile4(const std::vector<TIndexedPicture>& images,
                                    const TPalette16& palette) {
  std::vector<std::vector<std::uint8_t>> bodies;
  for (const TIndexedPicture& p : images) {
    Check(p, true);
    // The directory has a single byte for each dimension.
    if (p.width > 255 || p.height > 255) throw std::logic_error("icon too large");
    // For 32 x 32 pixels the strides are 16 and 4, giving 640 bytes.
    const std::uint32_t imageBytes =
        std::uint32_t((Stride(p.width, 4) + Stride(p.width, 1)) * p.height);
    std::vector<std::uint8_t> body;
    // Icons count the colour rows and the mask rows together in the height, hence the doubling.
    PutInfoHeader(body, p.width, p.height * 2, 4, imageBytes);
    PutPalette(body, palette);
    Put4BitRows(body, p);
    PutMaskRows(body, p);
    bodies.push_back(std::move(body));
  }
  std::vector<std::uint8_t> out;
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, unsigned(images.size()));
  // The first body follows the 6-byte header and the 16-byte entries, so with three images it
  // starts at byte 54.
  std::uint32_t offset = std::uint32_t(6 + 16 * images.size());
  for (std::size_t i = 0; i < images.size(); ++i) {
    out.push_back(std::uint8_t(images[i].width));
    out.push_back(std::uint8_t(images[i].height));
    out.push_back(16);  // colours
    out.push_back(0);
    Put16(out, 1);  // planes
    Put16(out, 4);  // bits per pixel
    Put32(out, std::uint32_t(bodies[i].size()));
    Put32(out, offset);
    offset += std::uint32_t(bodies[i].size());
  }
  for (const auto& body : bodies) out.insert(out.end(), body.begin(), body.end());
  return out;
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) throw std::runtime_error("cannot write " + path);
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Closing comes first in the test, so the file is closed even after a short write. Buffered data
  // may only reach the disk here, so a failed close counts as a failed write.
  if (std::fclose(f) != 0 || !ok) throw std::runtime_error("cannot write " + path);
}
