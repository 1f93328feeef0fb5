#pragma once

#include <memory>

#include "TComponent.h"

class QTimer;

// Ticks every Interval ms on the user-interface thread while enabled; each tick runs OnTimer
// if it is set, however it was set. Enabling a running timer does not restart it.
class TTimer : public TComponent {
 public:
  explicit TTimer(TComponent* owner);
  ~TTimer() override;

  bool Enabled() const { return enabled_; }
  // Fails with EOutOfResources when the system gives no timer.
  void SetEnabled(bool enabled);
  int Interval() const { return interval_; }
  void SetInterval(int ms);
  bool Active() const;

  TNotifyEvent OnTimer;

  bool SetProperty(const std::string& name, const TPropValue& value) override;
  bool SetNotifyEvent(const std::string& name, TNotifyEvent handler) override;

 private:
  void Update();
  std::unique_ptr<QTimer> timer_;
  bool enabled_ = true;
  int interval_ = 1000;
};
