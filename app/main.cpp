#include <unistd.h>

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <optional>
#include <string>

#include "Fonts.h"
#include "Program.h"
#include "TDesktopZoom.h"
#include "TFileArgument.h"
#include "TMediaPlayerService.h"
#include "TSingleInstance.h"
#include "Unit1.h"

namespace {

// The folder a relative path on the command line is taken from; empty when it is gone.
std::string CurrentFolder() {
  std::string folder(4096, '\0');
  if (::getcwd(folder.data(), folder.size()) == nullptr) return {};
  folder.resize(folder.find('\0'));
  return folder;
}

}  // namespace

int main(int argc, char** argv) {
  // Qt sees the program's own path and nothing else: its own options (-platform, -style,
  // ...) are no business of whoever starts the player. The one argument the player takes,
  // a file to open, is read here.
  int qtArgc = 1;
  char* qtArgv[] = {argv[0], nullptr};
  std::optional<TFileArgument> given;
  if (argc > 1) given.emplace(argv[1], CurrentFolder());
  // On a scaled desktop the whole window is zoomed by a whole number.
  if (const auto complaint = TDesktopZoom::Choose())
    std::fprintf(stderr, "%s\n", complaint->c_str());
  StartReadingFontConfiguration();
  // The window is small: on X11 its pictures go to the server over the connection itself.
  // Through shared memory Qt waits for the server's answer after each paint, a second
  // wake-up every second while playing.
  if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
  QApplication qt(qtArgc, qtArgv);
  // Lets the desktop match the running window with its menu entry and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral(BROOKWAVE_APP_ID));
  {
    TApplication application;
    TMediaPlayerService service(QStringLiteral(BROOKWAVE_APP_ID));
    // One window: a player already on the session bus takes this start's file, or just
    // comes to the front, and this start ends without showing a window. The claim goes on
    // while the window is built; it is settled before the window shows.
    TSingleInstance instance(service);
    RunProgram(application, TShowState::Normal, [&] {
      const TSingleInstance::Claim claim = instance.Wait();
      if (claim == TSingleInstance::Claim::OwnedElsewhere) {
        const QString uri = !given ? QString()
                            : given->Ok()
                                ? QString::fromStdString(TFileArgument::UrlOf(given->Path()))
                                : QString::fromLocal8Bit(argv[1]);
        if (TSingleInstance::HandOver(uri)) {
          application.Terminate();
          return;
        }
      }
      if (claim == TSingleInstance::Claim::Owned) {
        service.SetSender([bus = instance.Bus()](const QDBusMessage& m) { bus.send(m); });
        service.Serve(*Form1);
      }
      // Opened once the window shows, as if chosen in its open dialog.
      if (given) QTimer::singleShot(0, qApp, [&given] { OpenHandedFile(*given); });
    });
  }
  Form1 = nullptr;
  return 0;
}
