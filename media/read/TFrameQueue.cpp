#include "TFrameQueue.h"

#include <algorithm>

#include "TSoundFile.h"

void TFrameQueue::SetChannels(int channels) {
  channels_ = static_cast<std::size_t>(channels);
  decoded_.reserve(static_cast<std::size_t>(1 << 15) * channels_);
  pending_.reserve(decoded_.capacity());
}

bool TFrameQueue::Restart(std::int64_t frame, std::int64_t frameCount, bool hasPackets) {
  pending_.clear();
  pendingFrom_ = 0;
  gap_ = 0;
  discardBefore_ = frame;
  nextIndex_ = frame;
  if (frameCount == 0) return false;
  if (!hasPackets) {
    gap_ = frameCount - frame;
    return false;
  }
  return true;
}

void TFrameQueue::StartRefill() {
  pending_.clear();
  pendingFrom_ = 0;
}

void TFrameQueue::Place(std::int64_t first, std::int64_t skip, std::int64_t count) {
  const std::int64_t have = DecodedFrames() - skip;
  if (first > nextIndex_) {
    // Packets that should have come did not (the file changed under us): silence.
    gap_ += first - std::max(nextIndex_, discardBefore_) > 0
                ? first - std::max(nextIndex_, discardBefore_)
                : 0;
    nextIndex_ = first;
  }
  std::int64_t from = std::max({nextIndex_, first, discardBefore_});
  const std::int64_t end = first + count;
  for (; from < end; ++from) {
    const std::int64_t k = from - first + skip;  // frame within decoded_
    if (k >= 0 && k < skip + have) {
      const std::int64_t run = std::min(end - from, skip + have - k);
      const auto* src = decoded_.data() + static_cast<std::size_t>(k) * channels_;
      pending_.insert(pending_.end(), src, src + static_cast<std::size_t>(run) * channels_);
      from += run - 1;
    } else {
      const std::int64_t run = end - from;
      pending_.insert(pending_.end(), static_cast<std::size_t>(run) * channels_, 0);
      from += run - 1;
    }
  }
  nextIndex_ = std::max(nextIndex_, end);
}

bool TFrameQueue::Finish(const TSoundFile& file, std::int64_t* frameCount) {
  // The file gave out before its length. Cut short while it plays, its sound now ends
  // there; otherwise what it no longer gives plays as silence, as damage does.
  const std::int64_t from = std::max(nextIndex_, discardBefore_);
  if (from < *frameCount && file.Cut()) *frameCount = from;
  if (*frameCount > from) gap_ += *frameCount - from;
  nextIndex_ = std::max(nextIndex_, *frameCount);
  return !pending_.empty() || gap_ > 0;
}
