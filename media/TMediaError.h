#pragma once

#include <string>
#include <utility>

// A failure of the media device: which one, and what may follow its text in brackets (the
// system's reason, a format's name). Every failure the user can meet has one code and one
// text of its own (the table in TMediaError.cpp).
class TMediaError {
 public:
  enum Failure : int {
    kOk = 0,
    kNoDeviceForType,  // no device serves the file's extension
    kFileNotFound,
    kIsFolder,
    kCannotRead,  // permission or I/O error
    kEmptyFile,
    kNotSound,  // FFmpeg cannot read it as sound
    kNoOutput,  // no audio output device could be opened
    kNotOpen,
    kOutOfRange,    // seek target before the start or past the end
    kNotPaused,     // resume when not paused
    kNotRegular,    // a pipe, device or socket
    kTooSlow,       // reading it stalled for longer than an open may wait
    kDamaged,       // a known format whose header cannot be read
    kNoCodec,       // sound in a format the player cannot decode
    kTagsOnly,      // tags but no sound
    kNoSound,       // a sound file without samples
    kSoundDamaged,  // a known format none of whose sound decodes
    kNoMemory,
    kOtherRate,   // not a failure: a notice that part of the sound plays as silence
    kAborted,     // the open was given up: the program is closing
    kReadFailed,  // reads failed while the file played, however often they were tried
    kServerGone,  // the sound server went away while the file played
  };

  TMediaError() = default;
  TMediaError(int code, std::string detail = {})  // NOLINT: a code is an error
      : code_(code), detail_(std::move(detail)) {}

  int Code() const { return code_; }
  const std::string& Detail() const { return detail_; }
  explicit operator bool() const { return code_ != kOk; }
  // The text the user reads.
  std::string Text() const { return Text(code_, detail_); }
  static std::string Text(int code, const std::string& detail = {});

 private:
  int code_ = kOk;
  std::string detail_;
};
