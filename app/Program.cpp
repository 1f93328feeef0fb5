#include "Program.h"

#include <QIcon>
#include <QPixmap>
#include <utility>
#include <vector>

#include "Exception.h"
#include "Fonts.h"
#include "TFileArgument.h"
#include "TGuard.h"
#include "TImage.h"
#include "TPicture.h"
#include "Unit1.h"

void RunProgram(TApplication& application, TShowState state, const std::function<void()>& built) {
  InstallWindowFonts();
  RegisterUnit1Classes();
  // Every size of the icon, read by our own reader: Qt's would load image plugins first. A
  // damaged icon leaves the window without one, as Qt's reader would.
  QIcon icon;
  try {
    const std::vector<QImage> images =
        TPicture::LoadIconImages(":/resources/pictures/MAINICON.ico");
    for (const QImage& image : images) icon.addPixmap(QPixmap::fromImage(image));
    // A task bar on a zoomed desktop asks for larger sizes; whole-number enlargements of
    // the drawn ones stay crisp where Qt would smooth them.
    for (const auto& [size, factor] : {std::pair{32, 2}, {48, 2}, {32, 4}}) {
      for (const QImage& image : images) {
        if (image.width() != size) continue;
        icon.addPixmap(
            QPixmap::fromImage(TImage::StretchNearest(image, size * factor, size * factor)));
      }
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
