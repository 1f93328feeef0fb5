#pragma once

#include <cstdint>
#include <memory>

#include "TQueuedReader.h"

// Reads a RIFF WAV file of plain PCM samples. Its header says how long it is: the data
// size, checked against the file's size, so the open reads only the header. A data size of
// 0 or 0xFFFFFFFF (a file streamed, or cut off while written) means the samples go on to
// the file's end; any other plays no more than it says, whatever follows it. Its packets
// keep no state between them, so their timestamps place what a seek lands on exactly.
// (Compressed WAV has no such length: TDecodingReader reads it.)
class TWavReader : public TQueuedReader {
 public:
  TWavReader(std::unique_ptr<TSoundFile> file, TDemuxer demux, TPacketDecoder decoder);

  // Measures the sound, once, right after the open; false when none of it can be read.
  bool Measure();

  bool Seek(std::int64_t frame) override;

 private:
  bool Refill() override;
  // The frames the data chunk's own size, before the samples at byte `start`, has room
  // for; INT64_MAX when it sets no bound.
  std::int64_t ChunkFrames(std::int64_t start);

  // The first packet's timestamp is frame 0; after a seek, the first packet's timestamp
  // says which frame it is.
  std::int64_t zeroPts_ = 0;
  bool haveZeroPts_ = false;
  bool needSync_ = false;
};
