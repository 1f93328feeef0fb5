#pragma once

#include <cstddef>
#include <memory>

#include "TDemuxer.h"
#include "TFrameQueue.h"
#include "TPacketDecoder.h"
#include "TPacketTimeline.h"
#include "TSoundFile.h"
#include "TSoundReader.h"

// Reads a sound whose length only decoding tells: ASF (WMA), compressed WAV (ADPCM, MPEG
// audio in a WAV), and whatever other container FFmpeg reads. The open decodes the whole
// file once and keeps each packet's position, timestamp and first frame; a seek goes to a
// packet a little before the target by its timestamp (by its bytes in a WAV) and places
// what it decodes by the timeline, not by timestamps, so it lands on the frame a play from
// the start reaches.
class TDecodingReader : public TSoundReader {
 public:
  TDecodingReader(std::unique_ptr<TSoundFile> file, TDemuxer demux, TPacketDecoder decoder);

  // Measures the sound, once, right after the open; false when none of it decodes or the
  // open ran out of time.
  bool Measure();

  int Rate() const override { return rate_; }
  int Channels() const override { return outChannels_; }
  std::int64_t FrameCount() const override { return frameCount_; }
  bool HasOtherRate() const override { return false; }
  bool Seek(std::int64_t frame) override;
  std::size_t Read(std::int16_t* dst, std::size_t frames) override;
  void StopCounting() override { file_->StopCounting(); }
  TMediaError ReadFailure() const override { return file_->ReadFailure(); }

 private:
  bool SeekToMark(std::size_t mark);
  // Fills the queue with the next stretch of sound; false at the end.
  bool Refill();

  std::unique_ptr<TSoundFile> file_;  // before the demuxer, which reads through it
  TDemuxer demux_;
  TPacketDecoder decoder_;
  TPacketTimeline timeline_;
  TFrameQueue queue_;
  int rate_ = 0;
  int outChannels_ = 0;
  std::int64_t frameCount_ = 0;
  bool byteSeek_ = false;           // the demuxer can start at any packet's bytes
  std::size_t landingPackets_ = 1;  // whole packets decoded before the preroll of a seek

  // Reading position.
  std::size_t cursor_ = 0;  // the mark the next packet should be
  bool landing_ = true;     // the next packet's place comes from its position
  bool fromStart_ = false;  // this seek decodes from the first packet
  bool ended_ = false;      // nothing more comes from the file
};
