// GoogleTest entry point for tests that need a QApplication: offscreen, unscaled, with a
// private runtime directory, and with SDL's silent audio driver unless a test says otherwise.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  unsetenv("QT_SCALE_FACTOR");
  unsetenv("QT_SCREEN_SCALE_FACTORS");
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  if (getenv("XDG_RUNTIME_DIR") == nullptr) {
    std::string dir = "/tmp/brookwave-test-XXXXXX";
    if (mkdtemp(dir.data()) != nullptr) setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  }
  testing::InitGoogleTest(&argc, argv);
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  return RUN_ALL_TESTS();
}
