#include "Program.h"

#include <QIcon>
#include <QPixmap>

#include "Exception.h"
#include "Fonts.h"
#include "TFileArgument.h"
#include "TGuard.h"
#include "TPicture.h"
#include "Unit1.h"

void RunProgram(TApplication& application, TShowState state, const std::function<void()>& built) {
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
    if (built) built();
    application.Run(state);
  });
}

void OpenHandedFile(const TFileArgument& file) {
  Guarded([&] {
    if (!file.Ok()) throw Exception(file.Error());
    if (Form1 != nullptr) Form1->OpenGivenFile(file.Path());
  });
}
