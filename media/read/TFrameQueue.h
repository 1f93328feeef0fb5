#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

class TSoundFile;

// The frames a reader has placed on the sound's timeline and not yet handed out: what one
// packet decoded to is placed as frames [first, first + count) of the sound, cut or padded
// with silence to exactly that, and silence stands in for whatever did not come. The frame
// number of what it hands out never jumps.
class TFrameQueue {
 public:
  // Frames of `channels` interleaved samples.
  void SetChannels(int channels);

  // Starts over at frame `frame` of a sound of `frameCount` frames: frames before it that
  // are placed later are decoder warm-up, dropped. Returns whether there is anything to
  // decode from there: not in an empty sound, nor in one without packets (`hasPackets`),
  // which plays as silence to its end.
  bool Restart(std::int64_t frame, std::int64_t frameCount, bool hasPackets = true);
  // Drops what is placed, for the next stretch of sound.
  void StartRefill();

  // One packet's frames, as the decoder gives them, before they are placed.
  std::vector<std::int16_t>* Decoded() { return &decoded_; }
  std::int64_t DecodedFrames() const {
    return static_cast<std::int64_t>(decoded_.size() / channels_);
  }

  // Moves `count` decoded frames from `skip` on (silence where they run short) to the
  // placed frames, as frames [first, first + count) of the sound.
  void Place(std::int64_t first, std::int64_t skip, std::int64_t count);
  bool HasPlaced() const { return !pending_.empty(); }
  // Number of the next frame to be placed, and the first one not dropped.
  std::int64_t NextIndex() const { return nextIndex_; }
  void SetNextIndex(std::int64_t frame) { nextIndex_ = frame; }
  std::int64_t DiscardBefore() const { return discardBefore_; }
  // Frames of silence to hand out before the placed frames.
  void AddSilence(std::int64_t frames) { gap_ += frames; }

  // After the last packet: where the sound of `*frameCount` frames ends, and silence up to
  // there. A file cut short since the open now ends where its sound stopped coming, and
  // `*frameCount` says so. Whether there is anything left to hand out.
  bool Finish(const TSoundFile& file, std::int64_t* frameCount);

  // Writes up to `frames` frames to `dst`, calling `refill` (which returns false at the end
  // of the sound) whenever it has none; returns how many.
  template <class Refill>
  std::size_t Read(std::int16_t* dst, std::size_t frames, Refill&& refill);

 private:
  std::size_t channels_ = 1;
  std::vector<std::int16_t> decoded_;  // one packet's frames, converted
  std::vector<std::int16_t> pending_;  // placed frames not yet read
  std::size_t pendingFrom_ = 0;        // first unread frame in pending_
  std::int64_t gap_ = 0;               // frames of silence to give before pending_
  std::int64_t nextIndex_ = 0;         // number of the next frame placed in pending_
  std::int64_t discardBefore_ = 0;     // frames before this one are decoder warm-up: dropped
};

template <class Refill>
std::size_t TFrameQueue::Read(std::int16_t* dst, std::size_t frames, Refill&& refill) {
  std::size_t written = 0;
  while (written < frames) {
    if (gap_ > 0) {
      const std::size_t n = std::min(static_cast<std::size_t>(gap_), frames - written);
      std::fill_n(dst + written * channels_, n * channels_, std::int16_t{0});
      gap_ -= static_cast<std::int64_t>(n);
      written += n;
      continue;
    }
    const std::size_t available = pending_.size() / channels_ - pendingFrom_;
    if (available > 0) {
      const std::size_t n = std::min(available, frames - written);
      std::copy_n(pending_.data() + pendingFrom_ * channels_, n * channels_,
                  dst + written * channels_);
      pendingFrom_ += n;
      written += n;
      continue;
    }
    if (!refill()) break;
  }
  return written;
}
