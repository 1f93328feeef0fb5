#pragma once

#include <string>
#include <vector>

// What a file's tags say of its sound, as FFmpeg reads them (ID3v2 or ID3v1 in an MP3, the
// content description of a WMA, the LIST INFO chunk of a WAV). Empty where the file says
// nothing.
struct TSoundTags {
  std::string title;
  std::vector<std::string> artists;  // a tag may name several
  std::string album;

  bool operator==(const TSoundTags&) const = default;
};
