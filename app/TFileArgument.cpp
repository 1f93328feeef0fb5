#include "TFileArgument.h"

#include <cctype>

namespace {

// ASCII only: the bytes of a path are not characters of whatever locale the program runs in.
bool IsAsciiAlpha(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsAsciiAlnum(unsigned char c) {
  return IsAsciiAlpha(c) || (c >= '0' && c <= '9');
}

// Whether `text` starts with a URL scheme and "//" ("http://", "smb://"): a plain path
// never does in practice, and a file name such as "a:b.mp3" still reads as a path.
bool HasScheme(const std::string& text) {
  if (text.empty() || !IsAsciiAlpha(static_cast<unsigned char>(text[0]))) return false;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == ':') return text.compare(i + 1, 2, "//") == 0;
    if (!IsAsciiAlnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return false;
}

bool StartsWithNoCase(const std::string& text, const char* prefix) {
  std::size_t i = 0;
  for (; prefix[i] != '\0'; ++i) {
    if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
      return false;
    }
  }
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

TFileArgument::TFileArgument(const std::string& argument, const std::string& folder) {
  if (argument.empty()) {
    error_ = "No file was named";
  } else if (StartsWithNoCase(argument, "file:")) {
    FromUrl(argument);
  } else if (HasScheme(argument)) {
    error_ = argument + " is not a file on this computer";
  } else if (argument[0] == '/') {
    path_ = argument;
  } else if (!folder.empty()) {
    path_ = folder + (folder.back() == '/' ? "" : "/") + argument;
  } else {
    error_ = argument + " is not a full path";
  }
}

void TFileArgument::FromUrl(const std::string& url) {
  // file:///path, file://localhost/path, and the one-slash file:/path some programs write.
  std::string rest = url.substr(5);
  if (rest.compare(0, 2, "//") == 0) {
    const std::size_t slash = rest.find('/', 2);
    const std::string host = rest.substr(2, slash == std::string::npos ? slash : slash - 2);
    if (!host.empty() && !(host.size() == 9 && StartsWithNoCase(host, "localhost"))) {
      error_ = url + " names a file on another computer";
      return;
    }
    rest = slash == std::string::npos ? std::string() : rest.substr(slash);
  }
  // A query or a fragment is no part of a file's path.
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (rest.empty() || rest[0] != '/') {
    error_ = url + " is not a file URL";
    return;
  }
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      path += rest[i];
      continue;
    }
    const int high = i + 2 < rest.size() ? HexValue(rest[i + 1]) : -1;
    const int low = high >= 0 ? HexValue(rest[i + 2]) : -1;
    if (low < 0 || (high == 0 && low == 0)) {
      error_ = url + " is not a file URL";
      return;
    }
    path += static_cast<char>(high * 16 + low);
    i += 2;
  }
  path_ = path;
}

std::string TFileArgument::UrlOf(const std::string& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  for (const char ch : path) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (IsAsciiAlnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      url += ch;
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url;
}
