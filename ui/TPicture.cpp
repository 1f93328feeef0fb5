#include "TPicture.h"

#include <QFile>
#include <QImageReader>

#include "Exception.h"

namespace {
std::string& Folder() {
  static std::string folder;
  return folder;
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
  QImageReader reader(name);
  QImage image = reader.read();
  if (image.isNull()) {
    throw Exception("picture " + path +
                    " could not be read: " + reader.errorString().toStdString());
  }
  const Kind kind = name.endsWith(".ico", Qt::CaseInsensitive) ? Kind::Icon : Kind::Bitmap;
  return TPicture(kind, std::move(image));
}
