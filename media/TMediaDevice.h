#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "TAudioOutput.h"
#include "TFade.h"
#include "THeardClock.h"
#include "TMPModes.h"
#include "TMediaError.h"
#include "TSoundTags.h"

class TSoundReader;
class TReadAhead;

// The device layer: one sound file open at a time, driven by a small command set. Every
// command returns 0 or one of TMediaError's codes; ErrorText() words the last failure.
//
// The sound's way, and who owns what on it:
//
//   file --> reader --> read-ahead thread --> device pull --> output --> sound server
//           (read/)      (TReadAhead)        (Pull, here)    (output/)   (PipeWire, SDL)
//
// - The reader (TSoundReader, made by TSoundOpener) decodes the file. The open runs it on
//   the caller's thread, or on a thread of its own while a waiter waits; from then on only
//   the read-ahead thread touches it.
// - TReadAhead decodes about a second ahead on its own thread into a ring under its own
//   mutex; Take and Peek only copy from there, and Seek only asks the thread to go elsewhere.
// - The output calls Pull on its own thread (a test's output: on whoever drives its clock),
//   always holding the output's lock. Pull copies from the read-ahead, shapes the fades
//   (TFade) and counts what it hands over (THeardClock).
// - Commands run on the caller's thread and return promptly. Each takes the output's lock
//   (Guard) while it touches the state shared with the pull: the mode, the length, the fade
//   and the clock. That lock is the one hand-off between the caller and the audio thread,
//   never held for long. Lock order: the output's lock, then the read-ahead's mutex.
// - The output owns what it has been handed until it is heard; Buffered() says how much.
class TMediaDevice {
 public:
  // Pause, stop and a jump while playing fade the sound out over this long, and playing
  // again fades it in (TFade).
  static constexpr int kFadeMs = TFade::kFadeMs;

  explicit TMediaDevice(TAudioOutputFactory outputFactory = nullptr);
  ~TMediaDevice();
  TMediaDevice(const TMediaDevice&) = delete;
  TMediaDevice& operator=(const TMediaDevice&) = delete;

  // The device type that serves a file name, chosen by its extension (case does not matter);
  // empty when none does.
  static std::string DeviceTypeFor(const std::string& path);

  // Waits for an open that runs on a thread of its own, for as long as the window should:
  // `done` says whether it has ended, `progress` how many bytes it has read so far. Returns
  // false to give it up (the program is closing).
  using Waiter = std::function<bool(const std::function<bool()>& done,
                                    const std::function<std::uint64_t()>& progress)>;

  // Stopped at the start on success, closed on failure. With a waiter, the file is read on a
  // thread of its own while the waiter waits (the window goes on meanwhile): an open the
  // waiter stops waiting for fails as too slow, and one it gives up fails with kAborted.
  // Memory (or a thread) running out anywhere in it fails it with kNoMemory.
  int Open(const std::string& path, const Waiter& wait = nullptr);
  int Close();
  int Play();  // from the current position to the end; returns at once
  // Pause, Stop and Seek: on return the position is where Play goes on from.
  int Pause();   // only while playing; otherwise nothing happens
  int Resume();  // only while paused
  int Stop();    // the position stays
  int SeekToStart();
  int Seek(std::int32_t ms);  // stops; refused before 0 or past the length

  bool IsOpen() const { return open_; }
  std::int32_t Length();
  std::int32_t Position();
  TMPModes CurrentMode();

  int LastError() const { return lastError_.Code(); }
  std::string ErrorText() const { return lastError_.Text(); }
  // What the user should know about the open file although it opened (part of it cannot
  // play); empty when nothing.
  const std::string& Notice() const { return notice_; }
  // What the open file's tags say of it; empty when no file is open.
  const TSoundTags& Tags() const { return tags_; }
  // Why the sound ended before its length, when its reads failed for good or its sound
  // server went away while it played; said once: empty from then on, and when nothing went
  // wrong.
  std::string TakeInterruption();
  // Called on the output's thread, under its lock, once the sound has been handed over to
  // its end, or has stopped because the output lost its sound server. Set it before the
  // first open.
  void SetEndHandler(std::function<void()> handler) { endHandler_ = std::move(handler); }

 private:
  class Guard;
  struct Opening;
  // Checks the path and opens its decoder: anything the file can be made to do happens
  // here, on any thread, touching nothing of the device. Running out of memory fails it.
  static void Prepare(Opening& opening) noexcept;
  static void PrepareFile(Opening& opening);
  // Open but for running out of memory, which Open turns into its failure.
  int OpenFile(const std::string& path, const Waiter& wait);
  int Attach(std::unique_ptr<TSoundReader> reader);
  int Fail(int code, const std::string& detail = {});
  // With the lock held: plays from the clock's next frame, fading in unless at the file's
  // start.
  int Start();
  // With the lock held: while playing, the sound from the clock's next frame on fades out
  // over a few milliseconds and then stops; the next frame stays where the fade began, and
  // the position reads it from now on (what the output still holds no longer counts).
  void Halt();
  void Settle();  // with the lock held: playing turns to stopped once the end was heard
  std::size_t Pull(std::int16_t* dst, std::size_t frames) noexcept;
  // With the lock held, on the output's thread: the output lost its sound server. A playing
  // sound stops where it was heard.
  void Lost();
  // The frame being heard.
  std::int64_t Heard();
  std::int32_t ToMs(std::int64_t frames) const;

  TAudioOutputFactory outputFactory_;
  std::string sourceFile_;  // the file being opened, for its output
  std::unique_ptr<TAudioOutput> output_;
  std::unique_ptr<TReadAhead> readAhead_;
  bool realTime_ = true;
  bool open_ = false;

  // Shared with the output's thread; only touched under the output's lock.
  TMPModes mode_ = TMPModes::mpNotReady;
  std::int64_t frames_ = 0;  // the length; less once a file cut short has ended
  TFade fade_;
  THeardClock clock_;

  TMediaError lastError_;
  std::string notice_;
  TSoundTags tags_;
  TMediaError interruption_;  // under the output's lock
  std::function<void()> endHandler_;
};
