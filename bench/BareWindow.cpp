// The floors for the window benchmark: a bare Qt window of the player's size with a
// one-second timer, and nothing else; with the argument "text", the same window showing one
// line of text in the desktop's default font, which is the least a window with words in it
// costs (Qt then reads the font configuration and loads a face before the window maps).
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <cstring>
#include <memory>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.setWindowFlags(Qt::FramelessWindowHint);
  window.resize(403, 109);
  std::unique_ptr<QLabel> label;
  if (argc > 1 && std::strcmp(argv[1], "text") == 0) {
    label = std::make_unique<QLabel>(QStringLiteral("0:00 / 3:25"), &window);
  }
  window.show();
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [] {});
  timer.start(1000);
  return app.exec();
}
