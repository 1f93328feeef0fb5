#include "Program.h"

#include <QIcon>
#include <QPixmap>

#include "Exception.h"
#include "Fonts.h"
#include "TGuard.h"
#include "TPicture.h"
#include "Unit1.h"

void RunProgram(TApplication& application, TShowState state) {
  InstallWindowFonts();
  RegisterUnit1Classes();
  // Every size of the icon, read by our own reader: Qt's would load image plugins first. A
  // damaged icon leaves the window without one, as Qt's reader would.
  QIcon icon;
  try {
    for (const QImage& image : TPicture::LoadIconImages(":/resources/pictures/MAINICON.ico")) {
      icon.addPixmap(QPixmap::fromImage(image));
    }
  } catch (const Exception&) {
    icon = QIcon();
  }
  application.SetIcon(icon);
  Guarded([&] {
    application.CreateForm(Form1);
    application.Run(state);
  });
}
