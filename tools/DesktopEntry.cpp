// Writes the desktop entry from its template, with the file types it offers the player for
// taken from the player's own table of the formats it plays:
//   desktop_entry IN OUT   copies IN to OUT, @BROOKWAVE_MIME_TYPES@ replaced by the list
// (each type followed by ';', as the desktop entry format ends its lists).
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "TSoundFormats.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: desktop_entry IN OUT\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "desktop_entry: cannot read %s\n", argv[1]);
    return 1;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string types;
  for (const std::string& t : TSoundFormats::MimeTypes()) types += t + ';';
  const std::string token = "@BROOKWAVE_MIME_TYPES@";
  const std::size_t at = text.find(token);
  if (at == std::string::npos) {
    std::fprintf(stderr, "desktop_entry: %s has no %s\n", argv[1], token.c_str());
    return 1;
  }
  text.replace(at, token.size(), types);
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << text;
  return out.flush() ? 0 : 1;
}
