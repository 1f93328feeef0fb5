// The window's faces: Wine's look-alikes loaded from their folder, and a missing face falling
// back to an installed one rather than to whatever the system matches the bare name with.
// gtest_discover_tests runs each test in a process of its own, so faces that one test loads
// are not seen by the other.
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>

#include "Fonts.h"
#include "TFont.h"

namespace {

QString FamilyFor(const char* face) {
  TFont font;
  font.name = face;
  return font.ToQFont().family();
}

const char* const kFaces[] = {"Tahoma", "MS Sans Serif", "Impact", "Tempus Sans ITC"};

}  // namespace

TEST(WindowFonts, WineFacesAreLoadedFromTheirFolder) {
  InstallWindowFonts();
  for (const char* face : {"Tahoma", "MS Sans Serif"}) {
    EXPECT_EQ(QFontInfo(TFont{face}.ToQFont()).family(), QString::fromLatin1(face)) << face;
  }
}

TEST(WindowFonts, AMissingFaceFallsBackToAnInstalledOne) {
  InstallWindowFonts({"/nonexistent/wine/fonts"});
  const QStringList installed = QFontDatabase::families();
  for (const char* face : kFaces) {
    const QString family = FamilyFor(face);
    EXPECT_TRUE(installed.contains(family, Qt::CaseInsensitive) || family == "Sans Serif")
        << face << " is drawn with '" << family.toStdString() << "', which is not installed";
  }
}
