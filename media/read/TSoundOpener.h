#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "TMediaError.h"
#include "TSoundReader.h"
#include "TSoundTags.h"

class TSoundFile;

// Opens a sound file: finds out what it is through FFmpeg, gives it to the reader its
// container needs (the table in TSoundOpener.cpp), has that measure the sound, and says in
// our terms why a file cannot be played.
class TSoundOpener {
 public:
  // Counts the bytes the open reads into `bytesRead` when given (from whatever thread it
  // runs on), so that a watcher can tell a slow open from a stalled one; the reader goes on
  // counting there until its StopCounting().
  explicit TSoundOpener(std::atomic<std::uint64_t>* bytesRead = nullptr);
  ~TSoundOpener();
  TSoundOpener(const TSoundOpener&) = delete;
  TSoundOpener& operator=(const TSoundOpener&) = delete;

  // The reader of the file at `path`, measured and at its start; nullptr when the file
  // cannot be played, and Failure() says why.
  std::unique_ptr<TSoundReader> Open(const std::string& path);
  const TMediaError& Failure() const { return failure_; }
  // What the file's tags say of it, as FFmpeg reads them.
  const TSoundTags& Tags() const { return tags_; }

 private:
  std::unique_ptr<TSoundReader> OpenReader(const std::string& path);
  std::unique_ptr<TSoundReader> Fail(TMediaError failure);
  // Why FFmpeg's reader could not open the file, in our terms.
  std::unique_ptr<TSoundReader> FailOpen(int code, bool formatKnown);

  std::atomic<std::uint64_t>* bytesRead_;
  std::unique_ptr<TSoundFile> file_;  // until its reader takes it
  TMediaError failure_;
  TSoundTags tags_;
};
