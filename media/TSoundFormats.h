#pragma once

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <vector>

// The kinds of sound file the player takes, in one table, a row for each extension: the
// extension by which the device layer accepts a file, whether the open dialog offers it
// (and the failure for a file of another type names it), the device type that serves it,
// and the names the desktop gives such files (shared-mime-info's name first, then its
// aliases). The device's check, the failure's text, the desktop entry's file types and the
// media interface's list all come from here, so that the desktop offers the player exactly
// the files it opens.
class TSoundFormats {
 public:
  struct Format {
    const char* extension;  // lower case, no dot
    bool offered;           // an alias the dialog leaves out opens all the same
    const char* deviceType;
    std::array<const char*, 4> mimeTypes;  // unused places null
  };

  static constexpr Format kFormats[] = {
      {"mp3", true, "mpegaudio", {"audio/mpeg", "audio/mp3", "audio/x-mp3", "audio/x-mpeg"}},
      {"mp2", false, "mpegaudio", {"audio/mp2", "audio/x-mp2"}},
      {"wma", true, "windowsaudio", {"audio/x-ms-wma"}},
      {"wav", true, "waveaudio", {"audio/x-wav", "audio/wav", "audio/vnd.wave"}},
      // The same files as .wav: the desktop names them by those types.
      {"wave", false, "waveaudio", {}},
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
      if (ext == f.extension) return f.deviceType;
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

  // The extensions the open dialog offers, in the table's order.
  static std::vector<std::string> OfferedExtensions() {
    std::vector<std::string> offered;
    for (const Format& f : kFormats) {
      if (f.offered) offered.emplace_back(f.extension);
    }
    return offered;
  }

  // The offered extensions as a sentence names them: ".mp3, .wma and .wav".
  static std::string OfferedList() {
    const std::vector<std::string> offered = OfferedExtensions();
    std::string list;
    for (std::size_t i = 0; i < offered.size(); ++i) {
      if (i > 0) list += i + 1 == offered.size() ? " and " : ", ";
      list += '.' + offered[i];
    }
    return list;
  }
};
