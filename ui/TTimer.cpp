/*
 * Runs OnTimer from a Qt timer; the setters store a changed value, and Update stops or restarts
 * the timer to match.
 */
#include "TTimer.h"

#include <QTimer>

#include "EOutOfResources.h"
#include "TGuard.h"
#include "TProperty.h"

TTimer::TTimer(TComponent* owner) : TComponent(owner), timer_(std::make_unique<QTimer>()) {
  // OnTimer is read at each tick, so a handler can be set while the timer runs.
  QObject::connect(timer_.get(), &QTimer::timeout, [this] {
    Guarded([this] {
      if (OnTimer) OnTimer(this);
    });
  });
  Update();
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
  // While enabled, the wait starts over: 1000 changed to 500 after 600 ms ticks at 1100.
  Update();
}

void TTimer::Update() {
  timer_->stop();
  // Qt would fire a zero interval at every event loop pass; here it means stopped, though
  // Enabled() stays true.
  if (!enabled_ || interval_ <= 0) return;
  timer_->start(interval_);
  if (!timer_->isActive()) throw EOutOfResources("Not enough timers available");
}

bool TTimer::SetProperty(const std::string& name, const TPropValue& value) {
  using C = TTimer;
  static const TProperty<C> kProperties[] = {
      {"Enabled", [](C& c, bool v) { c.SetEnabled(v); }},
      {"Interval", [](C& c, int v) { c.SetInterval(v); }},
      // Where the designer drew the component; it has no place in the window.
      {"Left", [](C&, const TPropValue&) {}},
      {"Top", [](C&, const TPropValue&) {}},
  };
  // TComponent gets the name only if the table call returns false.
  return SetFromTable(kProperties, *this, name, value) || TComponent::SetProperty(name, value);
}

bool TTimer::SetNotifyEvent(const std::string& name, TNotifyEvent handler) {
  if (name != "OnTimer") return TComponent::SetNotifyEvent(name, std::move(handler));
  OnTimer = std::move(handler);
  return true;
}
