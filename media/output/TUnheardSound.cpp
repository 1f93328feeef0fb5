#include "TUnheardSound.h"

#include <algorithm>

namespace {

// More than a server ever holds for a stream: a silence that ended this long ago is heard.
constexpr std::int64_t kLongestQueue = std::int64_t{1} << 22;

}  // namespace

std::int64_t TUnheardSound::Pending(const ServerTime& time, int streamRate, std::int64_t atNs) {
  std::int64_t delay = 0;
  if (time.rateNum > 0 && time.rateDenom > 0 && streamRate > 0) {
    // The delay counts down in real time from the server's account on, in the graph's ticks;
    // what is left of it, in the stream's frames.
    const std::int64_t num = time.rateNum;
    const std::int64_t denom = time.rateDenom;
    const std::int64_t elapsed =
        std::max<std::int64_t>(atNs - time.nowNs, 0) * denom / (num * 1000000000);
    const std::int64_t left = std::max<std::int64_t>(time.delay - elapsed, 0);
    delay = left * num * streamRate / denom;
  }
  return static_cast<std::int64_t>(time.queued + time.buffered) + delay;
}

void TUnheardSound::Wrote(std::size_t frames, bool sound) {
  if (frames == 0) return;
  const auto n = static_cast<std::int64_t>(frames);
  if (!sound) {
    if (!silences_.empty() && silences_.back().second == written_) {
      silences_.back().second += n;
    } else {
      silences_.emplace_back(written_, written_ + n);
    }
  }
  written_ += n;
  while (!silences_.empty() && silences_.front().second < written_ - kLongestQueue) {
    silences_.pop_front();
  }
}

void TUnheardSound::Silence(std::int64_t frames) {
  std::int64_t from = written_ - std::clamp<std::int64_t>(frames, 0, written_);
  if (from == written_) return;
  // It ends where the last stretch ends, if not after: whatever it reaches joins it.
  while (!silences_.empty() && silences_.back().second >= from) {
    from = std::min(from, silences_.back().first);
    silences_.pop_back();
  }
  silences_.emplace_back(from, written_);
}

std::size_t TUnheardSound::Sound(std::int64_t pending) const {
  const std::int64_t from = written_ - std::clamp<std::int64_t>(pending, 0, written_);
  std::int64_t sound = written_ - from;
  for (const auto& [start, end] : silences_) {
    if (end > from) sound -= end - std::max(start, from);
  }
  return static_cast<std::size_t>(sound);
}

void TUnheardSound::Forget() {
  written_ = 0;
  silences_.clear();
}
