#pragma once

#include <cstdint>
#include <vector>

#include "FFmpegPtr.h"

// Turns decoded frames into signed 16-bit interleaved samples at their own rate: mono stays
// mono, more than two channels are mixed down to stereo, and a mono frame of a stereo sound
// takes its sample on both channels.
class TSampleConverter {
 public:
  // Appends the frame's samples to `to` as `outChannels` channels; false when it cannot
  // convert them all.
  bool Append(const AVFrame* frame, int outChannels, std::vector<std::int16_t>* to);
  // Forgets the converter: the next frame sets up a fresh one.
  void Reset();

 private:
  bool SetUp(const AVFrame* frame);

  TSwrPtr swr_;
  int format_ = -1;  // what swr_ was set up for
  int channels_ = 0;
};
