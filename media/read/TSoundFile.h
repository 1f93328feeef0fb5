#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

#include "FFmpegPtr.h"
#include "TMediaBackend.h"
#include "TMediaError.h"

// One sound file open for reading, on our own descriptor. Every read of its bytes goes
// through here: FFmpeg's, through the AVIOContext made here, and our own, at a position
// (pread, which leaves FFmpeg's position alone). Each read is counted into a counter from
// outside, so that a watcher can tell a slow open from a stalled one.
//
// It also keeps the open's limits: from BeginOpen to EndOpen, reading nothing for
// kStallLimit ends the open, and while the header is read (up to EndHeader) so does reading
// more than kHeaderBytes or making more than kHeaderCalls reads and seeks.
//
// Not thread-safe; it must not move once FFmpeg has been given it.
class TSoundFile {
 public:
  // An open that reads nothing for this long has stalled (a disk or share not answering)
  // and fails; one that goes on reading may take its time (an exact scan of a huge file).
  static constexpr std::chrono::seconds kStallLimit = TMediaBackend::kStallLimit;
  // A header that takes more than this much reading, or this many reads and seeks, is not
  // one (a reader walking gigabytes of nothing after the sound, in steps of a few bytes):
  // the open fails as damaged, however fast the reads come.
  static constexpr std::uint64_t kHeaderBytes = std::uint64_t{64} << 20;
  static constexpr std::uint64_t kHeaderCalls = 20000;
  // Once open, a read that fails is tried again for this long (a share coming back, a disk
  // retrying a sector): meanwhile the sound waits, as for a slow read. Failing all along,
  // the file counts as unreadable from there on, and its sound ends there.
  static constexpr std::chrono::seconds kRetryFor{4};
  static constexpr std::chrono::milliseconds kRetryPause{250};

  // Counts into `bytesRead` when given, from whatever thread it runs on.
  explicit TSoundFile(std::atomic<std::uint64_t>* bytesRead = nullptr);
  ~TSoundFile();
  TSoundFile(const TSoundFile&) = delete;
  TSoundFile& operator=(const TSoundFile&) = delete;

  // Opens `path` when it is a regular file with something in it; otherwise says why not.
  TMediaError Open(const std::string& path);
  // Stops counting: the counter may go before the file does.
  void StopCounting() { bytesRead_ = &ownBytes_; }

  // The open's limits (see above).
  void BeginOpen();
  void EndHeader() { headerPhase_ = false; }
  void EndOpen() { deadlineSet_ = false; }
  // Whether the open has run out of time; once it has, it stays so.
  bool Expired();
  bool TimedOut() const { return timedOut_; }
  // Whether it ran out because the header would not end.
  bool HeaderTooLong() const { return headerTooLong_; }

  // FFmpeg's way to the bytes, owned here; nullptr when there is no memory for it.
  AVIOContext* MakeIo();
  // For AVFormatContext::interrupt_callback, with the file as its opaque.
  static int Interrupt(void* self);

  // Reads up to `n` bytes from byte `at` to `to`; returns how many the file has there.
  std::int64_t ReadAt(std::uint8_t* to, std::int64_t n, std::int64_t at);

  // The size when opened, and now (-1 when it cannot be told).
  std::int64_t OpenSize() const { return openSize_; }
  std::int64_t Size() const;
  // Whether the file was cut short since the open and now ends before byte `before`, or
  // has become unreadable.
  bool Cut(std::int64_t before = INT64_MAX) const;
  // Why the file became unreadable after its open; no error while it reads.
  TMediaError ReadFailure() const;
  void ForgetFailure() { failed_ = 0; }

 private:
  // One read from byte `at`, or from the descriptor's position when `at` is negative,
  // counted; the system's result.
  std::int64_t ReadOnce(std::uint8_t* to, std::int64_t n, std::int64_t at);
  static int ReadIo(void* self, std::uint8_t* buffer, int size);
  static std::int64_t SeekIo(void* self, std::int64_t offset, int whence);

  std::atomic<std::uint64_t>* bytesRead_;
  std::atomic<std::uint64_t> ownBytes_{0};
  int fd_ = -1;
  int failed_ = 0;  // the reads' error once they are given up
  std::int64_t openSize_ = 0;
  TIoPtr io_;

  bool deadlineSet_ = false;
  bool headerPhase_ = false;    // reading the header: kHeaderBytes holds
  bool headerTooLong_ = false;  // it ended the open
  bool timedOut_ = false;
  std::uint64_t progressBytes_ = 0;
  std::uint64_t headerStartBytes_ = 0;
  std::uint64_t headerCalls_ = 0;
  std::chrono::steady_clock::time_point lastProgress_;
};
