#pragma once

#include <cstddef>
#include <memory>

#include "TPacketTimeline.h"
#include "TQueuedReader.h"

// Reads a sound whose length only decoding tells: ASF (WMA), compressed WAV (ADPCM, MPEG
// audio in a WAV), and whatever other container FFmpeg reads. The open decodes the whole
// file once and keeps each packet's position, timestamp and first frame; a seek goes to a
// packet a little before the target by its timestamp (by its bytes in a WAV) and places
// what it decodes by the timeline, not by timestamps, so it lands on the frame a play from
// the start reaches.
class TDecodingReader : public TQueuedReader {
 public:
  TDecodingReader(std::unique_ptr<TSoundFile> file, TDemuxer demux, TPacketDecoder decoder);

  // Measures the sound, once, right after the open; false when none of it decodes or the
  // open ran out of time.
  bool Measure();

  bool Seek(std::int64_t frame) override;

 private:
  bool SeekToMark(std::size_t mark);
  bool Refill() override;

  TPacketTimeline timeline_;
  bool byteSeek_ = false;           // the demuxer can start at any packet's bytes
  std::size_t landingPackets_ = 1;  // whole packets decoded before the preroll of a seek

  // Reading position.
  std::size_t cursor_ = 0;  // the mark the next packet should be
  bool landing_ = true;     // the next packet's place comes from its position
  bool fromStart_ = false;  // this seek decodes from the first packet
};
