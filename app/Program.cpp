#include "Program.h"

#include "Fonts.h"
#include "TGuard.h"
#include "Unit1.h"

void RunProgram(TApplication& application, TShowState state) {
  InstallWindowFonts();
  RegisterUnit1Classes();
  application.SetIcon(QIcon(QStringLiteral(":/resources/pictures/MAINICON.ico")));
  Guarded([&] {
    application.CreateForm(Form1);
    application.Run(state);
  });
}
