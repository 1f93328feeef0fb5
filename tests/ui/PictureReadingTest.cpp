// The picture reader decodes bitmaps and icons itself (Qt's reader would load image plugins
// at start-up). What it gives must be what Qt's reader gives, format, palette and every
// pixel: the window's looks are tested against pictures read that way.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <cstdint>
#include <string>

#include "Exception.h"
#include "TPicture.h"

namespace {

// Low byte first, as bitmap and icon files store numbers: 300 goes out as 0x2C, 0x01.
void Put16(QByteArray& b, int v) {
  b.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}

// Takes 64 bits so that byte-array sizes pass without narrowing. A negative height goes out in
// two's complement: -5 becomes FB FF FF FF.
void Put32(QByteArray& b, std::int64_t v) {
  for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xff));
}

// A 40-byte header, palette and pixel rows of a width x height picture with `bits` a pixel;
// `heightField` is what the header says (doubled for an icon, negative for top-down rows).
// Every pixel and palette entry differs from its neighbours, so a misplaced one shows.
QByteArray Dib(int width, int height, int heightField, int bits, bool withMask) {
  QByteArray b;
  Put32(b, 40);
  Put32(b, width);
  Put32(b, heightField);
  Put16(b, 1);
  Put16(b, bits);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 0);
  Put32(b, 0);
  // Palette entries: 2, 16 or 200 for 1, 4 or 8 bits, none above. BitmapFile repeats this sum to
  // find where the pixels start, so the two must stay alike.
  const int colours = bits <= 8 ? (bits == 8 ? 200 : 1 << bits) : 0;
  Put32(b, bits == 8 ? colours : 0);  // an 8-bit palette that is not full
  Put32(b, 0);
  for (int i = 0; i < colours; ++i) {
    // Stored blue, green, red and a zero byte, each cut to its low eight bits: entry 1 is 7, 254,
    // 18, 0.
    b.append(char(i * 7)).append(char(255 - i)).append(char(i * 13 + 5)).append(char(0));
  }
  // Rows are padded to whole 4-byte groups: 13 pixels of 24 bits fill 39 bytes and take 40.
  const int stride = (width * bits + 31) / 32 * 4;
  for (int y = 0; y < height; ++y) {
    QByteArray row(stride, 0);
    for (int x = 0; x < width; ++x) {
      const int v = x * 3 + y * 5;
      switch (bits) {
        case 1:
          // The leftmost pixel sits in the highest bit.
          row[x / 8] = char(row[x / 8] | ((v & 1) << (7 - x % 8)));
          break;
        case 4:
          row[x / 2] = char(row[x / 2] | ((v & 15) << (x % 2 == 0 ? 4 : 0)));
          break;
        case 8:
          // The remainder keeps the index inside the short palette: the last pixel of a 33 x 33
          // picture has v = 256 and gets entry 56.
          row[x] = char(v % colours);
          break;
        default:
          // One byte a channel, each with its own slope and start, so swapped channels show: v = 3
          // gives 3, 56, 109 and, at 32 bits, 162.
          for (int c = 0; c < bits / 8; ++c) row[x * bits / 8 + c] = char(v * (c + 1) + c * 50);
      }
    }
    b.append(row);
  }
  if (withMask) {
    // The mask follows the colour rows with one bit a pixel, whatever the colour depth, and pads
    // its own rows: 33 pixels take 8 bytes.
    const int maskStride = (width + 31) / 32 * 4;
    for (int y = 0; y < height; ++y) {
      QByteArray row(maskStride, 0);
      for (int x = 0; x < width; ++x) {
        // A set bit makes the pixel transparent; here they run in diagonals, every third pixel of
        // a row.
        if ((x + y) % 3 == 0) row[x / 8] = char(row[x / 8] | (1 << (7 - x % 8)));
      }
      b.append(row);
    }
  }
  return b;
}

QByteArray BitmapFile(int width, int height, int bits, bool topDown) {
  const QByteArray dib = Dib(width, height, topDown ? -height : height, bits, false);
  const int colours = bits <= 8 ? (bits == 8 ? 200 : 1 << bits) : 0;
  QByteArray b("BM");
  Put32(b, 14 + dib.size());
  Put32(b, 0);
  // Where the pixels start, past both headers and the palette: 854 for 8 bits, 54 for 24.
  Put32(b, 14 + 40 + 4 * colours);
  return b + dib;
}

QByteArray IconFile(const std::vector<std::pair<int, int>>& sizesAndBits) {
  QByteArray b;
  Put16(b, 0);
  Put16(b, 1);
  Put16(b, int(sizesAndBits.size()));
  std::vector<QByteArray> dibs;
  for (const auto& [size, bits] : sizesAndBits)
    dibs.push_back(Dib(size, size, 2 * size, bits, true));
  // The images lie behind the 6-byte header and one 16-byte entry each, so the first of five
  // starts at 86.
  std::int64_t offset = 6 + 16 * std::int64_t(sizesAndBits.size());
  for (std::size_t i = 0; i < dibs.size(); ++i) {
    const auto [size, bits] = sizesAndBits[i];
    // Width and height get one byte each, so sizes must stay below 256. The colour count is 2 or
    // 16, and 0 for deeper images.
    b.append(char(size)).append(char(size)).append(char(bits <= 4 ? 1 << bits : 0)).append('\0');
    Put16(b, 1);
    Put16(b, bits);
    Put32(b, dibs[i].size());
    Put32(b, offset);
    offset += dibs[i].size();
  }
  for (const QByteArray& dib : dibs) b.append(dib);
  return b;
}

// Every image Qt's reader finds in the bytes.
std::vector<QImage> QtImages(const QByteArray& bytes, const char* format) {
  QBuffer buffer;
  buffer.setData(bytes);
  QImageReader reader(&buffer, format);
  std::vector<QImage> images;
  for (QImage image; reader.read(&image);) {
    images.push_back(image);
    if (!reader.jumpToNextImage()) break;
  }
  return images;
}

// The assertion leaves only this helper; the calling test goes on to its next picture. Format and
// palette are compared apart from the pixels so that a failure tells which differs.
void ExpectSame(const QImage& ours, const QImage& qts, const std::string& what) {
  ASSERT_FALSE(qts.isNull()) << what;
  EXPECT_EQ(ours.format(), qts.format()) << what;
  EXPECT_EQ(ours.colorTable(), qts.colorTable()) << what;
  EXPECT_TRUE(ours == qts) << what;
}

class PictureReading : public testing::Test {
 protected:
  // The file closes on return, so its bytes are written out before the caller opens the path.
  // Writing a name again replaces the old contents.
  std::string Write(const QString& name, const QByteArray& bytes) {
    QFile file(dir_.filePath(name));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return file.fileName().toStdString();
  }
  QTemporaryDir dir_;
};

TEST_F(PictureReading, BitmapsOfEveryDepthAndRowOrderReadAsQtReadsThem) {
  for (int bits : {1, 4, 8, 24, 32}) {
    for (bool topDown : {false, true}) {
      // A width of 13 leaves the last byte part-filled at 1 and 4 bits, and rows padded at each
      // depth but 32.
      const QByteArray bytes = BitmapFile(13, 5, bits, topDown);
      const std::string what = std::to_string(bits) + " bits" + (topDown ? ", top-down" : "");
      const TPicture picture = TPicture::Load(Write("p.bmp", bytes));
      EXPECT_EQ(picture.GetKind(), TPicture::Kind::Bitmap);
      ExpectSame(picture.Image(), QImage::fromData(bytes, "BMP"), what);
    }
  }
}

TEST_F(PictureReading, IconsOfEveryDepthReadAsQtReadsThemThroughTheirMasks) {
  // Each image has its own size, so images given in the wrong order cannot match.
  const QByteArray bytes = IconFile({{20, 1}, {16, 4}, {33, 8}, {12, 24}, {8, 32}});
  const std::string path = Write("i.ico", bytes);
  const std::vector<QImage> qts = QtImages(bytes, "ICO");
  const std::vector<QImage> ours = TPicture::LoadIconImages(path);
  ASSERT_EQ(ours.size(), 5u);
  ASSERT_EQ(qts.size(), 5u);
  for (std::size_t i = 0; i < ours.size(); ++i)
    ExpectSame(ours[i], qts[i], "image " + std::to_string(i));
  const TPicture picture = TPicture::Load(path);
  EXPECT_EQ(picture.GetKind(), TPicture::Kind::Icon);
  ExpectSame(picture.Image(), qts[0], "the picture is the first image");
  // A bitmap handed to the icon loader must be refused with the library's own exception.
  EXPECT_THROW(TPicture::LoadIconImages(Write("p.bmp", BitmapFile(2, 2, 4, false))), Exception);
}

TEST_F(PictureReading, TheProgramsOwnPicturesReadAsQtReadsThem) {
  const QDir pictures(QStringLiteral(PICTURE_DIR));
  const QStringList names = pictures.entryList({"*.bmp", "*.ico"}, QDir::Files);
  // Without a minimum, a wrong or empty directory would pass with nothing compared.
  ASSERT_GE(names.size(), 10);
  for (const QString& name : names) {
    QFile file(pictures.filePath(name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    const std::string path = pictures.filePath(name).toStdString();
    if (name.endsWith(".ico")) {
      const std::vector<QImage> qts = QtImages(bytes, "ICO");
      const std::vector<QImage> ours = TPicture::LoadIconImages(path);
      ASSERT_EQ(ours.size(), qts.size()) << name.toStdString();
      for (std::size_t i = 0; i < ours.size(); ++i) ExpectSame(ours[i], qts[i], name.toStdString());
    } else {
      ExpectSame(TPicture::Load(path).Image(), QImage::fromData(bytes, "BMP"), name.toStdString());
    }
  }
}

}  // namespace
