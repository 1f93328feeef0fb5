// Writes each image of a Windows icon file as a PNG named after its size, for the desktop's
// icon theme: icon_png IN.ico OUTDIR  ->  OUTDIR/16.png, OUTDIR/32.png, ...
// The icon file stays the one source of the pictures; this only changes their container.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QImageReader>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: icon_png IN.ico OUTDIR\n");
    return 2;
  }
  int qtArgc = 1;
  QCoreApplication app(qtArgc, argv);  // image format plugins are found through it
  QImageReader reader(QString::fromLocal8Bit(argv[1]), "ico");
  const int count = reader.imageCount();
  if (count <= 0) {
    std::fprintf(stderr, "icon_png: %s: %s\n", argv[1], qPrintable(reader.errorString()));
    return 1;
  }
  QDir().mkpath(QString::fromLocal8Bit(argv[2]));
  for (int i = 0; i < count; ++i) {
    if (!reader.jumpToImage(i)) return 1;
    const QImage image = reader.read();
    if (image.isNull() || image.width() != image.height()) {
      std::fprintf(stderr, "icon_png: %s: image %d is not a square picture\n", argv[1], i);
      return 1;
    }
    const QString out =
        QStringLiteral("%1/%2.png").arg(QString::fromLocal8Bit(argv[2])).arg(image.width());
    if (!image.convertToFormat(QImage::Format_ARGB32).save(out, "PNG")) {
      std::fprintf(stderr, "icon_png: cannot write %s\n", qPrintable(out));
      return 1;
    }
  }
  return 0;
}
