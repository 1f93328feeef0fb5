#pragma once

#include <string>
#include <vector>

// Where Wine's look-alike faces live when the font package is installed.
const std::vector<std::string>& WineFontDirs();

// Starts reading the desktop's font configuration (fontconfig's hundred-odd files) on a
// thread of its own. Call before the QApplication exists: the reading then overlaps Qt's
// connection to the display, where the window would otherwise wait for both in turn.
// InstallWindowFonts waits for it to end.
void StartReadingFontConfiguration();

// Loads the faces that stand in for the window's fonts and maps the window's face names to
// them. A face that is missing falls back to the next candidate, and at last to the
// desktop's own sans-serif face, so a missing font package changes the look, never the
// start. Call once a QApplication exists.
void InstallWindowFonts(const std::vector<std::string>& wineFontDirs = WineFontDirs());
