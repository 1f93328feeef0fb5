#include "TManualAudioOutput.h"

#include <algorithm>
#include <memory>

class TManualAudioOutputProxy : public TAudioOutput {
 public:
  explicit TManualAudioOutputProxy(TManualAudioOutput& clock) : clock_(clock) {}
  ~TManualAudioOutputProxy() override { Close(); }

  // The handler reaches the clock with the open: an output made but never opened (a file
  // handed over that failed) leaves the one of the output that plays.
  void SetLostHandler(Lost lost) override { lost_ = std::move(lost); }
  std::string Open(int rate, int channels, Pull pull) override {
    if (!clock_.failText_.empty()) return clock_.failText_;
    clock_.pull_ = std::move(pull);
    clock_.lost_ = lost_;
    clock_.driven_ = this;
    clock_.rate_ = rate;
    clock_.channels_ = channels;
    clock_.open_ = true;
    clock_.running_ = false;
    clock_.queued_ = 0;
    clock_.heard_.clear();
    ++clock_.opens_;
    opened_ = true;
    return {};
  }
  void Close() override {
    if (!opened_) return;
    opened_ = false;
    if (clock_.driven_ != this) return;
    clock_.driven_ = nullptr;
    clock_.open_ = false;
    clock_.running_ = false;
    clock_.pull_ = nullptr;
    clock_.lost_ = nullptr;
  }
  // Stopping lets what is queued play out as time passes (Advance).
  std::string SetRunning(bool running) override {
    if (!Driven()) return {};
    clock_.running_ = running;
    return {};
  }
  void Drop() override {
    if (Driven()) clock_.DropQueued();
  }
  std::size_t Buffered() override { return Driven() ? clock_.queued_ : 0; }
  bool RealTime() const override { return false; }
  void Lock() override { clock_.lock_.lock(); }
  void Unlock() override { clock_.lock_.unlock(); }

 private:
  bool Driven() const { return clock_.driven_ == this; }

  TManualAudioOutput& clock_;
  Lost lost_;
  bool opened_ = false;
};

TAudioOutputFactory TManualAudioOutput::Factory() {
  return [this] { return std::make_unique<TManualAudioOutputProxy>(*this); };
}

void TManualAudioOutput::DropQueued() {
  // What the output still held is never heard.
  const std::size_t drop = std::min(queued_ * static_cast<std::size_t>(channels_), heard_.size());
  heard_.resize(heard_.size() - drop);
  queued_ = 0;
  running_ = false;
}

void TManualAudioOutput::LoseServer() {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  if (!open_) return;
  if (lost_) lost_();  // while Buffered() still counts what is held, as a real output
  DropQueued();
}

std::size_t TManualAudioOutput::Advance(std::size_t frames) {
  std::lock_guard<std::recursive_mutex> guard(lock_);
  std::size_t supplied = 0;
  std::vector<std::int16_t> period;
  for (std::size_t done = 0; done < frames && open_ && (running_ || queued_ > 0);) {
    const std::size_t n = std::min(Period(), frames - done);
    std::size_t got = 0;
    if (running_) {
      period.assign(n * static_cast<std::size_t>(channels_), 0);
      got = pull_(period.data(), n);
      if (got == TAudioOutput::kWaiting) {
        // Nothing yet: the period passes in silence, and the next one asks again.
        heard_.insert(heard_.end(), period.size(), 0);
        done += n;
        queued_ = queued_ > n ? queued_ - n : 0;
        continue;
      }
      heard_.insert(
          heard_.end(), period.begin(),
          period.begin() + static_cast<std::ptrdiff_t>(got * static_cast<std::size_t>(channels_)));
      if (got == 0) running_ = false;  // as a real output: nothing left, stop asking
    }
    supplied += got;
    done += n;
    // A period of time plays n queued frames while the device hands over `got` new ones.
    queued_ = got > 0 ? std::min(delay_, queued_ + got) : (queued_ > n ? queued_ - n : 0);
  }
  return supplied;
}
