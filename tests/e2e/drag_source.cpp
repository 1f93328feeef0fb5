// A drag source for the end-to-end scripts, as a file manager is one: a small window titled
// "drag source" whose press starts a drag of the URLs given (text/uri-list), offered for
// copy, move and link. xdotool cannot drag from one program to another, but it can press
// here, move, and release over the target. Once the drag ends it prints what the target did
// (copy, move, link or ignore) and exits.
//
//   drag_source URL...
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QWidget>
#include <cstdio>

namespace {

const char* ActionName(Qt::DropAction action) {
  switch (action) {
    case Qt::CopyAction:
      return "copy";
    case Qt::MoveAction:
      return "move";
    case Qt::LinkAction:
      return "link";
    default:
      return "ignore";
  }
}

class Source : public QWidget {
 public:
  explicit Source(QByteArray uriList) : uriList_(std::move(uriList)) {}

 protected:
  void mousePressEvent(QMouseEvent*) override {
    auto* urls = new QMimeData;
    urls->setData(QStringLiteral("text/uri-list"), uriList_);
    auto* drag = new QDrag(this);
    drag->setMimeData(urls);
    const Qt::DropAction done =
        drag->exec(Qt::CopyAction | Qt::MoveAction | Qt::LinkAction, Qt::CopyAction);
    std::printf("%s\n", ActionName(done));
    std::fflush(stdout);
    QApplication::quit();
  }

 private:
  QByteArray uriList_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: drag_source URL...\n");
    return 2;
  }
  QApplication app(argc, argv);
  // A uri-list has one URL a line, each ended by CR LF.
  QByteArray uriList;
  for (int i = 1; i < argc; ++i) uriList += QByteArray(argv[i]) + "\r\n";
  Source source(uriList);
  source.setWindowTitle(QStringLiteral("drag source"));
  source.setFixedSize(80, 80);
  source.show();
  return QApplication::exec();
}
