#pragma once

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include "TMpegAudioScanner.h"
#include "TPacketTimeline.h"
#include "TQueuedReader.h"

// Reads raw MPEG audio (layers 1 to 3). The open walks every frame header over the raw
// bytes itself (TMpegAudioScanner), far faster than the demuxer would, and the frames are
// then read from their own bytes: each frame is one packet of the timeline. The encoder's
// delay and padding come off the ends when the tag frame says how much they are. A stream
// that changes its rate plays at the rate that holds most of its time; the frames at other
// rates play as silence of their length.
class TMpegReader : public TQueuedReader {
 public:
  TMpegReader(std::unique_ptr<TSoundFile> file, TDemuxer demux, TPacketDecoder decoder);

  // Measures the sound, once, right after the open; false when none of it decodes or the
  // open ran out of time.
  bool Measure();

  bool HasOtherRate() const override { return !otherRate_.empty(); }
  bool Seek(std::int64_t frame) override;

 private:
  // Puts the bytes of frame `mark` in the demuxer's packet; false when the file no longer
  // has them.
  bool ReadFrame(std::size_t mark);
  bool AtOtherRate(std::size_t mark) const;
  // For layer 3: the frame decoding must start at for frame `first` to decode exactly.
  std::size_t ReservoirStart(std::size_t first) const;
  bool Refill() override;

  TMpegAudioScanner frames_;  // reads the frames' bytes
  TPacketTimeline timeline_;
  int channels_ = 0;  // the stream's
  int layer_ = 0;
  std::int64_t soundEnd_ = 0;  // where the frames end
  // Runs of marks [first, end) at another rate than the sound's.
  std::vector<std::pair<std::size_t, std::size_t>> otherRate_;

  // Reading position.
  std::size_t cursor_ = 0;  // the mark the next frame is
  bool landing_ = true;     // the next frame's place starts what is read
};
