// GoogleTest entry point for tests that need a QApplication: offscreen, unscaled, with a
// private runtime directory, and with SDL's silent audio driver unless a test says otherwise.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  unsetenv("QT_SCALE_FACTOR");
  unsetenv("QT_SCREEN_SCALE_FACTORS");
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  std::string runtimeDir;
  if (getenv("XDG_RUNTIME_DIR") == nullptr) {
    const char* tmp = getenv("TMPDIR");
    runtimeDir =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/brookwave-test-XXXXXX";
    if (mkdtemp(runtimeDir.data()) != nullptr) {
      setenv("XDG_RUNTIME_DIR", runtimeDir.c_str(), 1);
    } else {
      runtimeDir.clear();
    }
  }
  testing::InitGoogleTest(&argc, argv);
  int result = 0;
  {
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    result = RUN_ALL_TESTS();
  }
  // The runtime directory was made for this run alone.
  std::error_code ignored;
  if (!runtimeDir.empty()) std::filesystem::remove_all(runtimeDir, ignored);
  return result;
}
