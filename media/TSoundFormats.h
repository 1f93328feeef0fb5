#pragma once

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

// The kinds of sound file the player takes, in one table: the extensions by which the device
// layer accepts a file, the device type that serves them, and the names the desktop gives
// such files (shared-mime-info's name first, then its aliases). The device's check, the
// desktop entry's file types and the media interface's list all come from here, so that the
// desktop offers the player exactly the files it opens.
class TSoundFormats {
 public:
  struct Format {
    const char* deviceType;
    std::array<const char*, 2> extensions;  // lower case, no dot; unused places null
    std::array<const char*, 4> mimeTypes;   // unused places null
  };

  static constexpr Format kFormats[] = {
      {"mpegaudio", {"mp3"}, {"audio/mpeg", "audio/mp3", "audio/x-mp3", "audio/x-mpeg"}},
      {"mpegaudio", {"mp2"}, {"audio/mp2", "audio/x-mp2"}},
      {"windowsaudio", {"wma"}, {"audio/x-ms-wma"}},
      {"waveaudio", {"wav", "wave"}, {"audio/x-wav", "audio/wav", "audio/vnd.wave"}},
  };

  // The device type that serves a file name, chosen by its extension (case does not
  // matter); empty when none does.
  static std::string DeviceTypeFor(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    for (const Format& f : kFormats) {
      for (const char* e : f.extensions) {
        if (e != nullptr && ext == e) return f.deviceType;
      }
    }
    return {};
  }

  // Every MIME type of the table, in its order.
  static std::vector<std::string> MimeTypes() {
    std::vector<std::string> types;
    for (const Format& f : kFormats) {
      for (const char* t : f.mimeTypes) {
        if (t != nullptr) types.emplace_back(t);
      }
    }
    return types;
  }
};
