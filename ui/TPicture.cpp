#include "TPicture.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImageReader>
#include <QList>
#include <QResource>
#include <QRgb>
#include <cstdlib>
#include <cstring>

#include "Exception.h"

namespace {

std::string& Folder() {
  static std::string folder;
  return folder;
}

std::uint32_t U32(const QByteArray& b, qsizetype at) {
  return std::uint32_t(std::uint8_t(b[at])) | std::uint32_t(std::uint8_t(b[at + 1])) << 8 |
         std::uint32_t(std::uint8_t(b[at + 2])) << 16 |
         std::uint32_t(std::uint8_t(b[at + 3])) << 24;
}

std::uint16_t U16(const QByteArray& b, qsizetype at) {
  return std::uint16_t(std::uint8_t(b[at]) | std::uint8_t(b[at + 1]) << 8);
}

// The bytes a device-independent bitmap's header at `at` says follow it: palette, colour
// image and, for an icon, the mask. Zero when the header itself is not sound.
std::int64_t DibBytes(const QByteArray& b, qsizetype at, bool icon) {
  if (b.size() < at + 40 || U32(b, at) < 40) return 0;
  const std::int64_t width = std::int32_t(U32(b, at + 4));
  std::int64_t height = std::int32_t(U32(b, at + 8));
  const int bits = U16(b, at + 14);
  if (height < 0) height = -height;
  if (icon) height /= 2;
  if (width <= 0 || height <= 0 || width > 65535 || height > 65535) return 0;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return 0;
  std::int64_t colours = bits <= 8 ? (U32(b, at + 32) != 0 ? U32(b, at + 32) : 1 << bits) : 0;
  const std::int64_t stride = (width * bits + 31) / 32 * 4;
  std::int64_t bytes = U32(b, at) + colours * 4 + stride * height;
  if (icon) bytes += (width + 31) / 32 * 4 * height;
  return bytes;
}

// What is wrong with a bitmap file's bytes, or empty when nothing is.
std::string BitmapFault(const QByteArray& b) {
  if (b.size() < 14 + 40 || b[0] != 'B' || b[1] != 'M' || DibBytes(b, 14, false) == 0) {
    return "is not a Windows bitmap";
  }
  if (U32(b, 16 + 14) != 0) return "is a compressed bitmap";
  const std::int64_t pixels = U32(b, 10);
  const std::int64_t width = std::int32_t(U32(b, 18));
  const std::int64_t height = std::abs(std::int64_t(std::int32_t(U32(b, 22))));
  const std::int64_t stride = (width * U16(b, 28) + 31) / 32 * 4;
  if (pixels + stride * height > b.size() || 14 + DibBytes(b, 14, false) > b.size()) {
    return "is truncated";
  }
  return {};
}

std::string IconFault(const QByteArray& b) {
  if (b.size() < 6 + 16 || U16(b, 0) != 0 || U16(b, 2) != 1 || U16(b, 4) == 0) {
    return "is not a Windows icon";
  }
  const int count = U16(b, 4);
  if (b.size() < 6 + 16 * count) return "is truncated";
  for (int i = 0; i < count; ++i) {
    const qsizetype entry = 6 + 16 * i;
    const std::int64_t size = U32(b, entry + 8), offset = U32(b, entry + 12);
    if (offset + size > b.size() || offset + 40 > b.size()) return "is truncated";
    const std::int64_t needed = DibBytes(b, qsizetype(offset), true);
    if (needed == 0) return "is not a Windows icon";
    if (offset + needed > b.size()) return "is truncated";
  }
  return {};
}

// How many palette entries the device-independent bitmap whose header starts at `at` has.
std::int64_t PlainColours(const QByteArray& b, qsizetype at) {
  const int bits = U16(b, at + 14);
  return bits <= 8 ? (U32(b, at + 32) != 0 ? U32(b, at + 32) : 1 << bits) : 0;
}

// Its palette, as Qt reads it.
QList<QRgb> DibPalette(const QByteArray& b, qsizetype at) {
  const int colours = int(PlainColours(b, at));
  QList<QRgb> palette;
  for (int i = 0; i < colours; ++i) {
    const qsizetype c = at + qsizetype(U32(b, at)) + 4 * i;
    palette.append(qRgb(std::uint8_t(b[c + 2]), std::uint8_t(b[c + 1]), std::uint8_t(b[c])));
  }
  return palette;
}

// A picture of this size as Qt's reader would make it, or a null one beyond Qt's reader's
// allocation limit or the memory at hand.
QImage NewImage(int width, int height, QImage::Format format) {
  if (std::int64_t(width) * height * 4 > std::int64_t(QImageReader::allocationLimit()) << 20) {
    return {};
  }
  return QImage(width, height, format);
}

// The palette index of pixel x of a row of a palette bitmap with `bits` (1, 4 or 8) a pixel.
int DibIndex(const uchar* row, int x, int bits) {
  switch (bits) {
    case 1:
      return (row[x / 8] >> (7 - x % 8)) & 1;
    case 4:
      return (row[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 15;
    default:
      return row[x];
  }
}

// A bitmap file, read here rather than through QImageReader, which scans Qt's image plugins
// and maps several of them, with libjpeg, before the window can show, even for a bitmap.
// Gives what Qt's bitmap reader gives, format and palette included: a palette picture as
// Indexed8, a true-colour one as RGB32. The bytes were checked by BitmapFault.
// Whether a checked bitmap file is in a form our reader decodes whole (the rest go through
// Qt's reader).
bool OwnBitmapForm(const QByteArray& b) {
  constexpr qsizetype at = 14;
  return U32(b, at) == 40 && U16(b, at + 14) != 1 && PlainColours(b, at) <= 256;
}

QImage BitmapImage(const QByteArray& b) {
  constexpr qsizetype at = 14;
  const int bits = U16(b, at + 14);
  if (!OwnBitmapForm(b)) {
    // Forms our pictures do not use, some of which Qt reads its own way: Qt's reader.
    return QImage::fromData(b, "BMP");
  }
  const int width = std::int32_t(U32(b, at + 4));
  const std::int32_t signedHeight = std::int32_t(U32(b, at + 8));
  const bool bottomUp = signedHeight > 0;
  const int height = int(std::abs(std::int64_t(signedHeight)));
  const qsizetype stride = (qsizetype(width) * bits + 31) / 32 * 4;
  const auto* pixels = reinterpret_cast<const uchar*>(b.constData()) + U32(b, 10);
  const QImage::Format format = bits <= 8 ? QImage::Format_Indexed8 : QImage::Format_RGB32;
  QImage image = NewImage(width, height, format);
  if (image.isNull()) return image;
  const QList<QRgb> palette = DibPalette(b, at);
  if (bits <= 8) image.setColorTable(palette);
  for (int y = 0; y < height; ++y) {
    const uchar* row = pixels + stride * (bottomUp ? height - 1 - y : y);
    uchar* out = image.scanLine(y);
    switch (bits) {
      case 4:
        for (int x = 0; x < width; ++x) out[x] = uchar(DibIndex(row, x, 4));
        break;
      case 8:
        std::memcpy(out, row, std::size_t(width));
        break;
      default: {
        const int step = bits / 8;
        auto* rgb = reinterpret_cast<QRgb*>(out);
        for (int x = 0; x < width; ++x) {
          const uchar* p = row + step * x;
          rgb[x] = qRgb(p[2], p[1], p[0]);
        }
      }
    }
  }
  return image;
}

// One image of an icon file, read here rather than through Qt's icon plugin: loading that
// plugin makes Qt scan its image plugins and map several of them, with libjpeg, before the
// window can show. Decodes the way that plugin does, pixel for pixel: the colour picture
// shows where its mask is clear and is transparent elsewhere. The bytes were checked by
// IconFault.
QImage IconImage(const QByteArray& b, int entry) {
  const qsizetype at = qsizetype(U32(b, 6 + 16 * entry + 12));
  const qsizetype header = qsizetype(U32(b, at));
  const int bits = U16(b, at + 14);
  if (header != 40 || bits > 8 || PlainColours(b, at) > 256) {
    // Forms our pictures do not use, some of which Qt reads its own way: Qt's reader.
    QBuffer buffer;
    buffer.setData(b);
    QImageReader reader(&buffer, "ICO");
    QImage image;
    if (reader.jumpToImage(entry)) reader.read(&image);
    return image;
  }
  const int width = std::int32_t(U32(b, at + 4));
  const std::int32_t doubled = std::int32_t(U32(b, at + 8));
  const bool bottomUp = doubled > 0;
  const int height = int(std::abs(std::int64_t(doubled)) / 2);
  const QList<QRgb> palette = DibPalette(b, at);
  const qsizetype pixels = at + header + 4 * palette.size();
  const qsizetype stride = (qsizetype(width) * bits + 31) / 32 * 4;
  const qsizetype maskStride = (qsizetype(width) + 31) / 32 * 4;
  const qsizetype mask = pixels + stride * height;
  const auto* data = reinterpret_cast<const uchar*>(b.constData());
  QImage image = NewImage(width, height, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return image;
  for (int y = 0; y < height; ++y) {
    const int stored = bottomUp ? height - 1 - y : y;
    const uchar* row = data + pixels + stride * stored;
    const uchar* maskRow = data + mask + maskStride * stored;
    auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < width; ++x) {
      const bool transparent = (maskRow[x / 8] >> (7 - x % 8)) & 1;
      const int index = DibIndex(row, x, bits);
      out[x] = transparent ? 0 : index < palette.size() ? palette[index] : qRgb(0, 0, 0);
    }
  }
  return image;
}

// The bytes of a picture file, checked, and whether it is an icon.
QByteArray ReadPicture(const std::string& path, bool& icon) {
  QString name = QString::fromStdString(path);
  if (!name.startsWith(':') && !name.startsWith('/') && !Folder().empty()) {
    name = QString::fromStdString(Folder()) + '/' + name;
  }
  icon = name.endsWith(".ico", Qt::CaseInsensitive);
  if (!icon && !name.endsWith(".bmp", Qt::CaseInsensitive)) {
    throw Exception("picture " + path + " is neither a bitmap (.bmp) nor an icon (.ico)");
  }
  QByteArray bytes;
  const QResource resource(name);
  if (name.startsWith(':') && resource.isValid() &&
      resource.compressionAlgorithm() == QResource::NoCompression) {
    // In place in the program file: only the pages read are ever loaded.
    bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                    qsizetype(resource.size()));
  } else {
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly)) throw Exception("picture " + path + " is missing");
    bytes = file.readAll();
  }
  // The bytes are checked first, so that a failure says what is wrong with the file.
  const std::string fault = icon ? IconFault(bytes) : BitmapFault(bytes);
  if (!fault.empty()) throw Exception("picture " + path + " " + fault);
  return bytes;
}

}  // namespace

void TPicture::SetFolder(std::string folder) {
  Folder() = std::move(folder);
}

TPicture TPicture::Load(const std::string& path) {
  bool icon = false;
  QByteArray bytes = ReadPicture(path, icon);
  if (!icon && OwnBitmapForm(bytes)) {
    // Checked, and in a form our reader decodes whole: decoded when first shown.
    TPicture picture;
    picture.kind_ = Kind::Bitmap;
    picture.bytes_ = std::move(bytes);
    return picture;
  }
  QImage image = icon ? IconImage(bytes, 0) : BitmapImage(bytes);
  if (image.isNull()) throw Exception("picture " + path + " could not be decoded");
  return TPicture(icon ? Kind::Icon : Kind::Bitmap, std::move(image));
}

const QImage& TPicture::Image() const {
  if (!bytes_.isEmpty()) {
    image_ = BitmapImage(bytes_);
    bytes_ = QByteArray();
  }
  return image_;
}

std::vector<QImage> TPicture::LoadIconImages(const std::string& path) {
  bool icon = false;
  const QByteArray bytes = ReadPicture(path, icon);
  if (!icon) throw Exception("picture " + path + " is not an icon (.ico)");
  std::vector<QImage> images;
  for (int i = 0; i < U16(bytes, 4); ++i) images.push_back(IconImage(bytes, i));
  return images;
}
