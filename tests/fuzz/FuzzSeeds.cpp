// Writes the fuzz targets' seed files: short sounds of every kind the fixtures make, and
// damaged copies of some. Usage: fuzz_seeds DIR
#include <cstdio>
#include <string>

#include "Fixtures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_seeds DIR\n");
    return 0;
  }
  using fixtures::Kind;
  const std::string dir = argv[1];
  const Kind kinds[] = {Kind::Wav,         Kind::Mp3Cbr,    Kind::Mp3CbrNoHeader, Kind::Mp3Vbr,
                        Kind::Wma,         Kind::WmaV1,     Kind::Mp3InAsf,       Kind::Mp2,
                        Kind::WavImaAdpcm, Kind::WavMsAdpcm};
  int n = 0;
  for (const Kind kind : kinds) {
    // The device target reads its first byte as the name's choice: 0 .mp3, 1 .wma, 2 .wav.
    const std::string name = std::string(fixtures::Name(kind)) + "." + fixtures::Extension(kind);
    const std::string path =
        fixtures::WriteSound(dir, name, {kind, 22050, 1, 6615, kind == Kind::Mp2 ? 64000 : 0});
    std::string bytes = fixtures::ReadBytes(path);
    const char pick = fixtures::Extension(kind)[2] == 'a'   ? 1
                      : fixtures::Extension(kind)[1] == 'a' ? 2
                                                            : 0;
    fixtures::WriteBytes(dir, name, pick + bytes);
    ++n;
  }
  std::printf("%d seeds in %s\n", n, dir.c_str());
  return 0;
}
