#include "Fonts.h"

#include <fontconfig/fontconfig.h>

#include <thread>

#include <QFile>
#include <QFont>
#include <QFontDatabase>

#include "TFont.h"

namespace {

struct StandIn {
  const char* face;                   // as the window names it
  std::vector<const char*> families;  // candidates, best first
  int weight;                         // -1: the font's own
};

// fontconfig's nearest match for these names is unsafe (a symbol font can win), so each face
// gets candidates that are known to look right, and never the bare name.
const StandIn kStandIns[] = {
    {"Tahoma", {"Tahoma", "DejaVu Sans", "Liberation Sans"}, -1},
    {"MS Sans Serif", {"MS Sans Serif", "DejaVu Sans", "Liberation Sans"}, -1},
    // A condensed heavy face for the captions, a casual rounded one for the menu.
    {"Impact",
     {"Roboto Condensed", "Liberation Sans Narrow", "DejaVu Sans Condensed"},
     QFont::Bold},
    {"Tempus Sans ITC", {"Comic Neue", "DejaVu Sans"}, QFont::Bold},
};

// The reading ahead; always ended before the program is.
struct ConfigurationReader {
  std::thread thread;
  void Wait() {
    if (thread.joinable()) thread.join();
  }
  ~ConfigurationReader() { Wait(); }
};

ConfigurationReader& Reader() {
  static ConfigurationReader reader;
  return reader;
}

}  // namespace

void StartReadingFontConfiguration() {
  ConfigurationReader& reader = Reader();
  if (reader.thread.joinable()) return;
  try {
    // fontconfig keeps what FcInit reads as its current configuration, which Qt's font
    // database then uses instead of reading its own.
    reader.thread = std::thread([] { FcInit(); });
  } catch (...) {
    // No thread to be had: Qt reads the configuration when it first needs it.
  }
}

const std::vector<std::string>& WineFontDirs() {
  static const std::vector<std::string> dirs = {"/usr/share/wine/fonts",
                                                "/usr/local/share/wine/fonts"};
  return dirs;
}

void InstallWindowFonts(const std::vector<std::string>& wineFontDirs) {
  Reader().Wait();
  // Wine's look-alikes are not in fontconfig's index; load them by file from the first
  // folder that has each.
  for (const char* file : {"tahoma.ttf", "tahomabd.ttf", "ms_sans_serif.ttf"}) {
    for (const std::string& dir : wineFontDirs) {
      const QString path = QString::fromStdString(dir + "/" + file);
      if (QFile::exists(path) && QFontDatabase::addApplicationFont(path) >= 0) break;
    }
  }
  const QStringList installed = QFontDatabase::families();
  for (const StandIn& standIn : kStandIns) {
    std::string family = "Sans Serif";  // the desktop's own choice of a plain face
    for (const char* candidate : standIn.families) {
      if (installed.contains(QLatin1String(candidate), Qt::CaseInsensitive)) {
        family = candidate;
        break;
      }
    }
    TFont::Substitute(standIn.face, family, standIn.weight);
  }
}
