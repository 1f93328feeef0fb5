#include "TTimer.h"

#include <QTimer>

#include "EOutOfResources.h"
#include "TGuard.h"

TTimer::TTimer(TComponent* owner) : TComponent(owner), timer_(std::make_unique<QTimer>()) {
  QObject::connect(timer_.get(), &QTimer::timeout, [this] {
    Guarded([this] {
      if (OnTimer) OnTimer(this);
    });
  });
}

TTimer::~TTimer() {
  timer_->stop();
}

bool TTimer::Active() const {
  return timer_->isActive();
}

void TTimer::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Update();
}

void TTimer::SetInterval(int ms) {
  if (ms == interval_) return;
  interval_ = ms;
  Update();
}

void TTimer::Update() {
  timer_->stop();
  if (!enabled_ || interval_ <= 0 || !OnTimer) return;
  timer_->start(interval_);
  if (!timer_->isActive()) throw EOutOfResources("Not enough timers available");
}

bool TTimer::SetProperty(const std::string& name, const TPropValue& value) {
  if (name == "Enabled") {
    SetEnabled(value.Bool());
  } else if (name == "Interval") {
    SetInterval(value.Int());
  } else if (name == "Left" || name == "Top") {
    // Where the designer drew the component; it has no place in the window.
  } else {
    return TComponent::SetProperty(name, value);
  }
  return true;
}

bool TTimer::SetNotifyEvent(const std::string& name, TNotifyEvent handler) {
  if (name != "OnTimer") return TComponent::SetNotifyEvent(name, std::move(handler));
  OnTimer = std::move(handler);
  Update();
  return true;
}
