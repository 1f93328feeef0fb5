#pragma once

#include <memory>
#include <string>

#include "TAudioOutput.h"

// The output the player plays through, chosen at each open: PipeWire's own stream where a
// PipeWire server answers with somewhere to play sound, SDL's everywhere else (PulseAudio
// without PipeWire, ALSA) and wherever the user has named one of SDL's drivers in
// SDL_AUDIODRIVER. Everything else is the chosen output's.
class TChosenAudioOutput : public TAudioOutput {
 public:
  std::string Open(int rate, int channels, Pull pull) override;
  void SetSourceFile(const std::string& path) override { path_ = path; }
  void SetLostHandler(Lost lost) override { lost_ = std::move(lost); }
  void Close() override {
    if (chosen_) chosen_->Close();
  }
  std::string SetRunning(bool running) override { return chosen_->SetRunning(running); }
  void Drop() override { chosen_->Drop(); }
  std::size_t Buffered() override { return chosen_->Buffered(); }
  void Lock() override { chosen_->Lock(); }
  void Unlock() override { chosen_->Unlock(); }

 private:
  std::string path_;
  Lost lost_;
  std::unique_ptr<TAudioOutput> chosen_;
};
