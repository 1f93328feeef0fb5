#include <QApplication>

#include "Fonts.h"
#include "TApplication.h"
#include "TGuard.h"
#include "Unit1.h"

int main(int, char** argv) {
  // Qt sees the program's own path and nothing else: the player reads no command line.
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  QApplication qt(qtArgc, qtArgv);
  InstallWindowFonts();
  {
    TApplication application;
    application.SetIcon(QIcon(QStringLiteral(":/resources/MAINICON.ico")));
    RegisterUnit1Classes();
    Guarded([&] {
      application.CreateForm(Form1);
      application.Run();
    });
  }
  Form1 = nullptr;
  return 0;
}
