/*
 * Translates between frame numbers, packets and byte positions by binary search over the marks,
 * which therefore have to be in ascending order both of position and of first frame.
 */
#include "TPacketTimeline.h"

#include <algorithm>

void TPacketTimeline::Add(std::int64_t pos, std::int64_t first, std::int64_t pts) {
  marks_.push_back({pos, first});
  pts_.push_back(pts);
}

std::int64_t TPacketTimeline::SkipOf(std::size_t mark) const {
  for (const FrontSkip& s : frontSkips_) {
    if (s.mark == mark) return s.frames;
  }
  return 0;
}

std::int64_t TPacketTimeline::CountOf(std::size_t mark, std::int64_t frameCount) const {
  const std::int64_t next = mark + 1 < marks_.size() ? marks_[mark + 1].first : drainFirst_;
  // With firsts 0 and 1152, a drain from 2304 and a sound of 2000 frames, mark 1 plays 2000 - 1152
  // = 848 frames. A mark that starts past the end gives 0.
  return std::max<std::int64_t>(std::min(next, frameCount) - marks_[mark].first, 0);
}

std::size_t TPacketTimeline::LandingMark(std::int64_t frame, int rate, std::size_t before) const {
  // At 44100 the preroll is 8820 frames, so frame 20000 starts from 11180. With packets of 1152
  // frames that is mark 9, or mark 8 when `before` is 1.
  const std::int64_t start = frame - rate / kPrerollDivisor;
  if (start <= 0) return 0;
  const std::size_t m = MarkOf(start);
  // The indexes are unsigned, so the step back is capped at m to stop at 0 instead of wrapping
  // round.
  return m - std::min(m, before);
}

std::size_t TPacketTimeline::MarkOf(std::int64_t frame) const {
  // This finds the first mark that starts after the frame, and the one before it holds the frame.
  const auto it = std::upper_bound(marks_.begin(), marks_.end(), frame,
                                   [](std::int64_t f, const Mark& k) { return f < k.first; });
  return it == marks_.begin() ? 0 : static_cast<std::size_t>(it - marks_.begin()) - 1;
}

std::size_t TPacketTimeline::Find(std::int64_t pos, std::int64_t pts, std::size_t hint) const {
  auto matches = [&](std::size_t i) {
    return marks_[i].pos == pos && (pts_.empty() || pts_[i] == pts);
  };
  if (hint < marks_.size() && matches(hint)) return hint;
  auto it = std::lower_bound(marks_.begin(), marks_.end(), pos,
                             [](const Mark& m, std::int64_t p) { return m.pos < p; });
  // Packets at one position lie next to each other, so a short walk from the first of them is
  // enough.
  for (; it != marks_.end() && it->pos == pos; ++it) {
    const auto i = static_cast<std::size_t>(it - marks_.begin());
    if (matches(i)) return i;
  }
  return marks_.size();
}
