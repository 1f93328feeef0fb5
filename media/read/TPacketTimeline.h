#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// The sound as the open measured it: every packet of it in file order, with its byte
// position and the number of its first frame. Each packet plays as exactly the frames from
// its first to the next one's first (the last: to where the decoder's drain begins), so the
// timeline, not timestamps, places what a packet decodes to.
class TPacketTimeline {
 public:
  // How far before a seek target decoding starts, as a part of a second: MP3 frames lean on
  // up to half a kilobyte of earlier data and WMA frames overlap their neighbours, so the
  // first frames after a jump are wrong. 200 ms of decoding that is thrown away makes the
  // frames kept those of a play from the start (but for the noise a WMA decoder fills in).
  static constexpr std::int64_t kPrerollDivisor = 5;

  struct Mark {
    std::int64_t pos;    // the packet's byte position
    std::int64_t first;  // number of its first frame
  };

  // Adds the next packet with its timestamp, which tells apart packets a container puts at
  // one position (an ASF packet holds several payloads) and is where a seek goes.
  void Add(std::int64_t pos, std::int64_t first, std::int64_t pts);
  // Every packet at once, for a stream whose packets each have a position of their own
  // (raw MPEG audio): the timeline then has no timestamps.
  void Set(std::vector<Mark> marks) { marks_ = std::move(marks); }
  // The packet drops `frames` decoded frames before its first (the encoder's delay).
  void SkipFront(std::size_t mark, std::int64_t frames) { frontSkips_.push_back({mark, frames}); }
  // The decoder's last frames, given after the last packet, are numbered from `first`.
  void SetDrainFirst(std::int64_t first) { drainFirst_ = first; }

  bool Empty() const { return marks_.empty(); }
  std::size_t Size() const { return marks_.size(); }
  const Mark& operator[](std::size_t mark) const { return marks_[mark]; }
  const Mark& Back() const { return marks_.back(); }
  std::int64_t DrainFirst() const { return drainFirst_; }
  std::int64_t PtsOf(std::size_t mark) const { return pts_[mark]; }

  // Decoded frames the packet drops before its first.
  std::int64_t SkipOf(std::size_t mark) const;
  // How many frames the packet plays as, in a sound of `frameCount` frames.
  std::int64_t CountOf(std::size_t mark, std::int64_t frameCount) const;
  // The packet that holds frame `frame` (the last one whose first is not after it).
  std::size_t MarkOf(std::int64_t frame) const;
  // Where decoding starts to land on frame `frame` of a sound at `rate`: the packet that
  // holds the preroll's first frame, and `before` whole packets more, since the first packet
  // after a jump decodes without what the one before it left in the decoder (a frame begun
  // there, say), however long it is. 0 when the preroll reaches the sound's start.
  std::size_t LandingMark(std::int64_t frame, int rate, std::size_t before) const;
  // The packet with this position and timestamp; Size() when none is. `hint` is tried first.
  std::size_t Find(std::int64_t pos, std::int64_t pts, std::size_t hint) const;

 private:
  struct FrontSkip {
    std::size_t mark;
    std::int64_t frames;
  };

  std::vector<Mark> marks_;
  std::vector<std::int64_t> pts_;  // each mark's timestamp, when given
  std::vector<FrontSkip> frontSkips_;
  std::int64_t drainFirst_ = 0;
};
