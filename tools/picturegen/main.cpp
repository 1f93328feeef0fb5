// Writes every picture of the window and the application icon into one directory:
//   picturegen <directory>
// The pictures are painted from fixed seeds, so each run writes the same bytes.
#include <cstdio>
#include <exception>
#include <string>

#include "Glyphs.h"
#include "Skins.h"
#include "WinPicture.h"

// Paints each picture in memory, encodes it as a 24-bit bitmap, a 4-bit bitmap or a 4-bit icon,
// and passes the bytes to WriteFile under the directory given. The pictures go one after another,
// so a std::exception from painting, encoding or writing stops the run there: its text goes to
// stderr, the result is 1, and files written before it stay on disk. A wrong number of arguments
// returns 2 before anything is painted.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
    return 2;
  }
  // The slash is added in any case: "out" gives "out/Image1.bmp", and "out/" gives
  // "out//Image1.bmp", which names the same file on Linux.
  const std::string dir = std::string(argv[1]) + "/";
  try {
    WriteFile(dir + "Image1.bmp", BitmapFile24(PaintStarField().ToPicture()));
    WriteFile(dir + "Image2.bmp", BitmapFile24(PaintGalaxy().ToPicture()));
    WriteFile(dir + "Image4.bmp", BitmapFile24(PaintPlanet().ToPicture()));
    WriteFile(dir + "Image5.bmp", BitmapFile24(PaintMarbling().ToPicture()));
    WriteFile(dir + "Image6.bmp", BitmapFile24(PaintSeascape().ToPicture()));

    const struct {
      const char* name;
      TTransportSymbol symbol;
    } strips[] = {{"PauseButton", TTransportSymbol::Pause},
                  {"StopButton", TTransportSymbol::Stop},
                  {"FFButton", TTransportSymbol::FastForward},
                  {"PlayButton", TTransportSymbol::Play},
                  {"RewButton", TTransportSymbol::Rewind}};
    for (const auto& s : strips) {
      // Picture and palette are both chosen by the same symbol, since the pixels are only indices
      // into that palette.
      WriteFile(dir + s.name + ".bmp",
                BitmapFile4(TransportStrip(s.symbol), TransportPalette(s.symbol)));
    }
    WriteFile(dir + "OpenButton.bmp", BitmapFile4(OpenFolderGlyph(), StandardPalette()));
    WriteFile(dir + "MinimizeButton.bmp", BitmapFile4(MinimizeGlyph(), StandardPalette()));
    WriteFile(dir + "CloseButton.bmp", BitmapFile4(CloseGlyph(), StandardPalette()));
    WriteFile(dir + "Image3.ico", IconFile4({NoteIcon()}, StandardPalette()));
    WriteFile(dir + "MAINICON.ico",
              IconFile4({AppIcon(48), AppIcon(32), AppIcon(16)}, AppIconPalette()));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "picturegen: %s\n", e.what());
    return 1;
  }
  return 0;
}
