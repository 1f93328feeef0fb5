#include "Fonts.h"

#include <QFont>
#include <QFontDatabase>

#include "TFont.h"

void InstallWindowFonts() {
  // Wine's look-alikes are not in fontconfig's index; load them by file.
  QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/tahoma.ttf"));
  QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/tahomabd.ttf"));
  QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/wine/fonts/ms_sans_serif.ttf"));
  TFont::Substitute("Tahoma", "Tahoma");
  TFont::Substitute("MS Sans Serif", "MS Sans Serif");
  // A condensed heavy face for the captions, a casual rounded one for the menu.
  TFont::Substitute("Impact", "Roboto Condensed", QFont::Bold);
  TFont::Substitute("Tempus Sans ITC", "Comic Neue", QFont::Bold);
}
