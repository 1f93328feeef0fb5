// Writes the fuzz targets' seed files: short sounds of every kind the fixtures make, and
// damaged copies of some. Usage: fuzz_seeds DIR
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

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
  // Streams that change their channel mode or their rate mid-way, and a few frames amid
  // junk: the paths where frames of another kind are kept or played as silence.
  const struct {
    const char* name;
    std::vector<fixtures::Sound> parts;
  } joined[] = {
      {"ChannelChange.mp3",
       {{Kind::Mp3CbrNoHeader, 22050, 1, 2304}, {Kind::Mp3CbrNoHeader, 22050, 2, 2304}}},
      {"RateChange.mp3",
       {{Kind::Mp3CbrNoHeader, 22050, 2, 2304}, {Kind::Mp3CbrNoHeader, 24000, 2, 2304}}},
  };
  for (const auto& j : joined) {
    const std::string path = fixtures::WriteJoinedMp3(dir, j.name, j.parts);
    fixtures::WriteBytes(dir, j.name, '\0' + fixtures::ReadBytes(path));
    ++n;
  }
  // WAV headers whose fields are at their extremes, before a little sound: rates no sound
  // card plays, and channel counts, block sizes and data sizes from nothing to their most.
  const std::vector<std::int16_t> sound = fixtures::Signal(8000, 1, 1600);
  const auto header = [&](const std::string& name, const fixtures::WavFields& fields) {
    const std::string path = fixtures::WriteWav(dir, name, fields, sound);
    fixtures::WriteBytes(dir, name, '\2' + fixtures::ReadBytes(path));
    ++n;
  };
  constexpr std::uint32_t kSoundBytes = 3200;
  for (const std::uint32_t rate : {0U, 1U, 999U, 768001U, 0x7FFFFFFFU, 0xFFFFFFFFU}) {
    header("Rate" + std::to_string(rate) + ".wav", {.rate = rate, .dataBytes = kSoundBytes});
  }
  for (const std::uint16_t channels : std::initializer_list<std::uint16_t>{0, 1, 255, 65535}) {
    header("Channels" + std::to_string(channels) + ".wav",
           {.channels = channels,
            .blockAlign = static_cast<std::uint16_t>(channels * 2),
            .dataBytes = kSoundBytes});
  }
  for (const std::uint16_t block : std::initializer_list<std::uint16_t>{0, 1, 65535}) {
    header("BlockSize" + std::to_string(block) + ".wav",
           {.blockAlign = block, .dataBytes = kSoundBytes});
  }
  for (const std::uint32_t data : {0U, 1U, 3U, 100000U, 0xFFFFFFFFU}) {
    header("DataSize" + std::to_string(data) + ".wav", {.dataBytes = data});
  }
  const std::string frames = fixtures::ReadBytes(
      fixtures::WriteSound(dir, "Short.mp2", {Kind::Mp2, 22050, 1, 2304, 64000}));
  const std::string junk = fixtures::ReadBytes(fixtures::WriteRandomBytes(dir, "junk", 600, 7));
  fixtures::WriteBytes(dir, "ShortAmidJunk.mp3", '\0' + junk + frames + junk);
  ++n;
  std::printf("%d seeds in %s\n", n, dir.c_str());
  return 0;
}
