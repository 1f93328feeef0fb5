#include "TPicture.h"

#include <QByteArray>
#include <QFile>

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

}  // namespace

void TPicture::SetFolder(std::string folder) {
  Folder() = std::move(folder);
}

TPicture TPicture::Load(const std::string& path) {
  QString name = QString::fromStdString(path);
  if (!name.startsWith(':') && !name.startsWith('/') && !Folder().empty()) {
    name = QString::fromStdString(Folder()) + '/' + name;
  }
  const bool icon = name.endsWith(".ico", Qt::CaseInsensitive);
  if (!icon && !name.endsWith(".bmp", Qt::CaseInsensitive)) {
    throw Exception("picture " + path + " is neither a bitmap (.bmp) nor an icon (.ico)");
  }
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) throw Exception("picture " + path + " is missing");
  const QByteArray bytes = file.readAll();
  // The bytes are checked first, so that a failure says what is wrong with the file.
  const std::string fault = icon ? IconFault(bytes) : BitmapFault(bytes);
  if (!fault.empty()) throw Exception("picture " + path + " " + fault);
  QImage image = QImage::fromData(bytes, icon ? "ICO" : "BMP");
  if (image.isNull()) throw Exception("picture " + path + " could not be decoded");
  return TPicture(icon ? Kind::Icon : Kind::Bitmap, std::move(image));
}
