/*
 * Joins the queue to the derived reader, whose Refill is handed over as the queue's source of more
 * frames, and keeps ended_ in step with each seek.
 */
#include "TQueuedReader.h"

#include <algorithm>
#include <utility>

TQueuedReader::TQueuedReader(std::unique_ptr<TSoundFile> file, TDemuxer demux,
                             TPacketDecoder decoder)
    : file_(std::move(file)), demux_(std::move(demux)), decoder_(std::move(decoder)) {
  // The rate and channels are read here, so the decoder has to be open already when it is passed
  // in.
  const AVCodecContext& codec = decoder_.Context();
  rate_ = codec.sample_rate;
  outChannels_ = std::min(codec.ch_layout.nb_channels, 2);
  queue_.SetChannels(outChannels_);
}

std::size_t TQueuedReader::Read(std::int16_t* dst, std::size_t frames) {
  return queue_.Read(dst, frames, [this] { return Refill(); });
}

bool TQueuedReader::Restart(std::int64_t frame, bool hasPackets) {
  // Without this, a read error already given up on would fail every later read at once.
  file_->ForgetFailure();
  ended_ = !queue_.Restart(frame, frameCount_, hasPackets);
  return !ended_;
}

bool TQueuedReader::CannotPosition() {
  ended_ = true;
  queue_.AddSilence(frameCount_ - queue_.DiscardBefore());
  return false;
}
