#pragma once

#include <string>

// A fresh empty folder under $TMPDIR (or /tmp) for one test, removed with all it holds when
// this goes: also when a failed assertion ends the test early.
class TTempDir {
 public:
  TTempDir();  // throws std::runtime_error when no folder can be made
  ~TTempDir();
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;

  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};
