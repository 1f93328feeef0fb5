#pragma once

#include <string>

// What a file handed to the player from outside names: a command-line argument (a path, or a
// file:// URL as desktops hand over) or a media controller's URI. Only a file on this machine
// is ever meant: any other URL is refused here, before anything opens it.
class TFileArgument {
 public:
  // The local path that `argument` names, or an empty path and Error() saying why not. A
  // file URL is percent-decoded to the path's own bytes; a plain path is taken as it is, a
  // relative one against `folder` (refused when `folder` is empty).
  TFileArgument(const std::string& argument, const std::string& folder);

  const std::string& Path() const { return path_; }
  const std::string& Error() const { return error_; }
  bool Ok() const { return error_.empty(); }

  // `path` as a file URL, each byte outside the unreserved set and '/' percent-encoded.
  static std::string UrlOf(const std::string& path);

 private:
  void FromUrl(const std::string& url);

  std::string path_;
  std::string error_;
};
