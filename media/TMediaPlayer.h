#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TAudioOutput.h"
#include "TComponent.h"

#include "TMPModes.h"
#include "TMediaBackend.h"

// What changed in the player, for those who follow it as it goes (the desktop's media
// controls, a screen reader): its mode, a jump of its position, its length, its file.
enum class TMediaChange { Mode, Position, Length, File };

// The window's invisible media player: opens FileName on the device that serves its
// extension and forwards the transport commands. Only Open reports the device's answer;
// the other commands fail only when no file is open, and otherwise their result just
// becomes the last error code.
class TMediaPlayer : public TComponent {
 public:
  explicit TMediaPlayer(TComponent* owner);
  ~TMediaPlayer() override;

  const std::string& FileName() const { return fileName_; }
  void SetFileName(std::string path) { fileName_ = std::move(path); }
  bool AutoOpen() const { return autoOpen_; }
  void SetAutoOpen(bool on) { autoOpen_ = on; }
  bool AutoRewind() const { return autoRewind_; }
  void SetAutoRewind(bool on) { autoRewind_ = on; }
  bool Visible() const { return visible_; }

  bool SetProperty(const std::string& name, const TPropValue& value) override;
  void Loaded() override;

  void Open();
  // Opens `path` in place of the open file, for a file handed over from outside: it opens on
  // a device of its own while the open file goes on, and takes that file's place (FileName
  // with it) only once it has opened. When it cannot be opened this fails as Open does, and
  // nothing has changed: the open file keeps its mode, its position and its sound.
  void OpenInstead(const std::string& path);
  void Close();
  void Play();
  void Pause();
  void Resume();
  void Stop();
  void Rewind();
  std::int32_t Length();
  std::int32_t Position();
  void SetPosition(std::int32_t ms);
  TMPModes Mode();
  int Error() const { return error_; }
  std::string ErrorMessage() const;
  // What the user should know about the file that opened, though it did (part of it cannot
  // play); empty when nothing.
  std::string Notice() const;
  // What the open file's tags say of it; empty when no file is open.
  TSoundTags Tags() const;
  // Why the sound ended early (its reads failed for good while it played), once: empty
  // after that, and when it ended as it should.
  std::string TakeInterruption();

  // Where the sound goes on the next Open; unless set, the output chosen for the desktop
  // (TChosenAudioOutput: PipeWire's own stream where a server answers, else SDL). For tests.
  void SetOutputFactory(TAudioOutputFactory factory);

  // Listeners hear of each change once, on the caller's thread, after the request that
  // made it. The end of the sound comes on the output's thread: it reaches listeners
  // through the poster, which runs a function on the window's thread after a delay in
  // milliseconds. Without a poster, the end is heard of at the next request.
  using Listener = std::function<void(TMediaPlayer& player, TMediaChange change)>;
  using Poster = std::function<void(int delayMs, std::function<void()> run)>;
  int AddListener(Listener listener);
  void RemoveListener(int id);
  void SetPoster(Poster poster) { poster_ = std::move(poster); }

  // Open reads the file on a thread of its own while the waiter keeps the window going (see
  // TMediaDevice::Open); without one it reads on the caller's thread. An open given up
  // because the program is closing throws a silent EAbort.
  void SetWaiter(TMediaBackend::Waiter waiter) { waiter_ = std::move(waiter); }

 private:
  void CheckOpen() const;
  // A device that plays through the output factory and tells the end of its sound here.
  std::unique_ptr<TMediaBackend> MakeDevice();
  // Throws for the error `result` of opening a file on `device`.
  [[noreturn]] static void ThrowOpenError(int result, const TMediaBackend& device);
  void Keep(int result) { error_ = result; }
  // Tells the listeners what changed since they last heard; `jumped` when the position
  // moved other than by playing.
  void Announce(bool jumped = false);
  // The sound reached its end: announce the stop once the output has played it out.
  void EndReached();
  void WatchEnd(int triesLeft);

  struct Seen {
    TMPModes mode = TMPModes::mpNotReady;
    std::int32_t length = 0;
    std::string file;
    bool operator==(const Seen&) const = default;
  };
  Seen Now();

  std::unique_ptr<TMediaBackend> device_;
  TAudioOutputFactory outputFactory_;
  bool factoryChanged_ = false;
  std::string fileName_;
  bool autoOpen_ = false;
  bool autoRewind_ = true;
  bool visible_ = true;
  int error_ = 0;
  std::vector<std::pair<int, Listener>> listeners_;
  int nextListener_ = 1;
  Poster poster_;
  TMediaBackend::Waiter waiter_;
  Seen seen_;
  // Lets a posted function find out that the player is gone.
  std::shared_ptr<TMediaPlayer*> self_ = std::make_shared<TMediaPlayer*>(this);
};
