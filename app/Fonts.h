#pragma once

// Loads the faces that stand in for the window's fonts and maps the window's face names to
// them. Call once a QApplication exists.
void InstallWindowFonts();
