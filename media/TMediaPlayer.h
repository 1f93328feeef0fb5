#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "TAudioOutput.h"
#include "TComponent.h"

class TMediaBackend;

enum class TMPModes { mpNotReady, mpStopped, mpPlaying, mpRecording, mpSeeking, mpPaused, mpOpen };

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

  // Where the sound goes on the next Open; SDL's default output unless set. For tests.
  void SetOutputFactory(TAudioOutputFactory factory);

 private:
  void CheckOpen() const;
  void Keep(int result) { error_ = result; }

  std::unique_ptr<TMediaBackend> device_;
  TAudioOutputFactory outputFactory_;
  bool factoryChanged_ = false;
  std::string fileName_;
  bool autoOpen_ = false;
  bool autoRewind_ = true;
  bool visible_ = true;
  int error_ = 0;
};
