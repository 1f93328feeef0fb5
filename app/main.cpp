#include <QApplication>

#include "Fonts.h"
#include "Program.h"
#include "Unit1.h"

int main(int, char** argv) {
  // Qt sees the program's own path and nothing else: the player reads no command line.
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  // The window scales itself by its own rule on a desktop of another resolution, pictures
  // staying one to one; Qt's scaling of whole windows would scale them twice.
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  StartReadingFontConfiguration();
  QApplication qt(qtArgc, qtArgv);
  // Lets the desktop match the running window with its menu entry and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral(BROOKWAVE_APP_ID));
  {
    TApplication application;
    RunProgram(application);
  }
  Form1 = nullptr;
  return 0;
}
