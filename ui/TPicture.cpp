#include "TPicture.h"

#include <QFile>
#include <QImageReader>

#include "Exception.h"

TPicture TPicture::Load(const std::string& path) {
  QString name = QString::fromStdString(path);
  if (!name.startsWith(':') && !name.startsWith('/')) name = ":/resources/pictures/" + name;
  QImageReader reader(name);
  QImage image = reader.read();
  if (image.isNull()) {
    throw Exception("picture " + path +
                    " could not be read: " + reader.errorString().toStdString());
  }
  const Kind kind = name.endsWith(".ico", Qt::CaseInsensitive) ? Kind::Icon : Kind::Bitmap;
  return TPicture(kind, std::move(image));
}
