#pragma once

#include <cstdint>
#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
#include <libswresample/swresample.h>
}

// FFmpeg's objects, each owned by one smart pointer that frees it with its own function.

struct TFormatCloser {
  // Closes the demuxer; an AVIOContext of ours stays with its owner.
  void operator()(AVFormatContext* p) const { avformat_close_input(&p); }
};
struct TCodecFree {
  void operator()(AVCodecContext* p) const { avcodec_free_context(&p); }
};
struct TPacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct TFrameFree {
  void operator()(AVFrame* p) const { av_frame_free(&p); }
};
struct TSwrFree {
  void operator()(SwrContext* p) const { swr_free(&p); }
};
struct TAvFree {
  void operator()(std::uint8_t* p) const { av_free(p); }
};
struct TIoFree {
  // The context's buffer may have been replaced by FFmpeg: the one it holds now is freed.
  void operator()(AVIOContext* p) const {
    av_freep(&p->buffer);
    avio_context_free(&p);
  }
};

using TFormatPtr = std::unique_ptr<AVFormatContext, TFormatCloser>;
using TCodecPtr = std::unique_ptr<AVCodecContext, TCodecFree>;
using TPacketPtr = std::unique_ptr<AVPacket, TPacketFree>;
using TFramePtr = std::unique_ptr<AVFrame, TFrameFree>;
using TSwrPtr = std::unique_ptr<SwrContext, TSwrFree>;
using TAvBufferPtr = std::unique_ptr<std::uint8_t, TAvFree>;
using TIoPtr = std::unique_ptr<AVIOContext, TIoFree>;
