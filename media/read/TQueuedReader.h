#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "TDemuxer.h"
#include "TFrameQueue.h"
#include "TPacketDecoder.h"
#include "TSoundFile.h"
#include "TSoundReader.h"

// What every reader that places decoded packets on the sound's timeline has: the file,
// FFmpeg's demuxer and decoder over it, the queue of frames placed and not yet read, and
// the sound's rate, channels and length. Each reader fills the queue its own way (Refill);
// reading, and the seek's start and failure, are the same for all.
class TQueuedReader : public TSoundReader {
 public:
  int Rate() const override { return rate_; }
  int Channels() const override { return outChannels_; }
  std::int64_t FrameCount() const override { return frameCount_; }
  bool HasOtherRate() const override { return false; }
  std::size_t Read(std::int16_t* dst, std::size_t frames) final;
  void StopCounting() final { file_->StopCounting(); }
  TMediaError ReadFailure() const final { return file_->ReadFailure(); }

 protected:
  // Takes the sound's rate from the decoder, and its channels: more than two are mixed
  // down to two.
  TQueuedReader(std::unique_ptr<TSoundFile> file, TDemuxer demux, TPacketDecoder decoder);

  // Fills the queue with the next stretch of sound; false at the end.
  virtual bool Refill() = 0;

  // A seek's start: the queue starts over at `frame`, and the reads are tried again from
  // the new place. Whether there is anything to decode from there (not in an empty sound,
  // nor in one without packets, `hasPackets`); otherwise the sound has ended.
  bool Restart(std::int64_t frame, bool hasPackets = true);
  // The file cannot be positioned where the seek goes: silence from there to the end keeps
  // the position moving. Returns false, for Seek to return.
  bool CannotPosition();

  std::unique_ptr<TSoundFile> file_;  // before the demuxer, which reads through it
  TDemuxer demux_;
  TPacketDecoder decoder_;
  TFrameQueue queue_;
  int rate_ = 0;
  int outChannels_ = 0;
  std::int64_t frameCount_ = 0;
  bool ended_ = false;  // nothing more comes from the file
};
