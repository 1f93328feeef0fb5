#include "Fixtures.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <stdexcept>

#include <unistd.h>

namespace fixtures {
namespace {

void Check(int ret, const char* what) {
  if (ret < 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(ret, text, sizeof text);
    throw std::runtime_error(std::string("fixture: ") + what + ": " + text);
  }
}

std::uint32_t Mix(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

std::string Join(const std::string& dir, const std::string& name) {
  return dir + "/" + name;
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("fixture: cannot write " + path);
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("fixture: cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Frames [first, first + count) of the signal, so long files need not be held whole.
std::vector<std::int16_t> SignalPart(int rate, int channels, std::int64_t first,
                                     std::int64_t count) {
  std::vector<std::int16_t> out(static_cast<std::size_t>(count * channels));
  for (std::int64_t k = 0; k < count; ++k) {
    const std::int64_t i = first + k;
    const double t = static_cast<double>(i) / rate;
    for (int c = 0; c < channels; ++c) {
      // A tone rising 100 Hz per second from a pitch of its own per channel, plus noise.
      // The phase wraps every 100 s so that hour-long benchmark files stay in tune.
      const double f0 = 220.0 + 110.0 * c;
      const double tw = std::fmod(t, 100.0);
      const double tone = 9000.0 * std::sin(2.0 * std::numbers::pi * (f0 * tw + 50.0 * tw * tw));
      const auto key = static_cast<std::uint32_t>(i * channels + c);
      const double noise = static_cast<double>(Mix(key) % 3001U) - 1500.0;
      out[static_cast<std::size_t>(k * channels + c)] = static_cast<std::int16_t>(tone + noise);
    }
  }
  return out;
}

struct Encoding {
  const char* muxer;
  const char* encoder;
  bool vbr;
  bool header;  // Xing/LAME header (MP3 only)
};

Encoding EncodingOf(Kind kind) {
  switch (kind) {
    case Kind::Wav:
      return {"wav", "pcm_s16le", false, false};
    case Kind::Mp3Cbr:
      return {"mp3", "libmp3lame", false, true};
    case Kind::Mp3CbrNoHeader:
      return {"mp3", "libmp3lame", false, false};
    case Kind::Mp3Vbr:
      return {"mp3", "libmp3lame", true, true};
    case Kind::Mp3VbrNoHeader:
      return {"mp3", "libmp3lame", true, false};
    case Kind::Wma:
      return {"asf", "wmav2", false, false};
  }
  throw std::logic_error("fixture: unknown kind");
}

// Encodes `sound` into `path`; `id3` keeps or drops the MP3 muxer's own ID3v2 tag.
void Encode(const std::string& path, const Sound& sound, bool id3) {
  const Encoding enc = EncodingOf(sound.kind);
  AVFormatContext* fmt = nullptr;
  Check(avformat_alloc_output_context2(&fmt, nullptr, enc.muxer, path.c_str()), "muxer");
  const AVCodec* codec = avcodec_find_encoder_by_name(enc.encoder);
  if (codec == nullptr) throw std::runtime_error(std::string("fixture: no encoder ") + enc.encoder);
  AVStream* stream = avformat_new_stream(fmt, nullptr);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  SwrContext* swr = nullptr;
  try {
    ctx->sample_rate = sound.rate;
    av_channel_layout_default(&ctx->ch_layout, sound.channels);
    ctx->sample_fmt = codec->sample_fmts != nullptr ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    ctx->time_base = AVRational{1, sound.rate};
    if (enc.vbr) {
      ctx->flags |= AV_CODEC_FLAG_QSCALE;
      ctx->global_quality = FF_QP2LAMBDA * 4;
    } else if (sound.kind != Kind::Wav) {
      ctx->bit_rate = sound.kind == Kind::Wma ? 96000 : 128000;
    }
    if (fmt->oformat->flags & AVFMT_GLOBALHEADER) ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    Check(avcodec_open2(ctx, codec, nullptr), "encoder");
    Check(avcodec_parameters_from_context(stream->codecpar, ctx), "parameters");
    stream->time_base = ctx->time_base;
    Check(avio_open(&fmt->pb, path.c_str(), AVIO_FLAG_WRITE), "open");
    AVDictionary* options = nullptr;
    if (std::strcmp(enc.muxer, "mp3") == 0) {
      av_dict_set(&options, "write_xing", enc.header ? "1" : "0", 0);
      if (!id3) av_dict_set(&options, "id3v2_version", "0", 0);
    }
    const int headerRet = avformat_write_header(fmt, &options);
    av_dict_free(&options);
    Check(headerRet, "header");

    Check(swr_alloc_set_opts2(&swr, &ctx->ch_layout, ctx->sample_fmt, sound.rate, &ctx->ch_layout,
                              AV_SAMPLE_FMT_S16, sound.rate, 0, nullptr),
          "converter");
    Check(swr_init(swr), "converter");

    const bool anySize = (codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) != 0;
    const bool smallLast = (codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;
    const int block = ctx->frame_size > 0 && !anySize ? ctx->frame_size : 1024;

    auto drain = [&] {
      while (true) {
        const int r = avcodec_receive_packet(ctx, packet);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
        Check(r, "encode");
        av_packet_rescale_ts(packet, ctx->time_base, stream->time_base);
        packet->stream_index = stream->index;
        Check(av_interleaved_write_frame(fmt, packet), "write");
      }
    };

    for (std::int64_t at = 0; at < sound.frames; at += block) {
      const int n = static_cast<int>(std::min<std::int64_t>(block, sound.frames - at));
      const int size = (n < block && !smallLast && !anySize) ? block : n;  // pad with silence
      std::vector<std::int16_t> chunk = SignalPart(sound.rate, sound.channels, at, n);
      chunk.resize(static_cast<std::size_t>(size * sound.channels), 0);
      av_frame_unref(frame);
      frame->nb_samples = size;
      frame->format = ctx->sample_fmt;
      frame->sample_rate = sound.rate;
      Check(av_channel_layout_copy(&frame->ch_layout, &ctx->ch_layout), "layout");
      Check(av_frame_get_buffer(frame, 0), "frame");
      const auto* in = reinterpret_cast<const std::uint8_t*>(chunk.data());
      Check(swr_convert(swr, frame->data, size, &in, size), "convert");
      frame->pts = at;
      Check(avcodec_send_frame(ctx, frame), "encode");
      drain();
    }
    Check(avcodec_send_frame(ctx, nullptr), "flush");
    drain();
    Check(av_write_trailer(fmt), "trailer");
  } catch (...) {
    swr_free(&swr);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
    if (fmt->pb != nullptr) avio_closep(&fmt->pb);
    avformat_free_context(fmt);
    throw;
  }
  swr_free(&swr);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&ctx);
  avio_closep(&fmt->pb);
  avformat_free_context(fmt);
}

}  // namespace

const char* Extension(Kind kind) {
  switch (kind) {
    case Kind::Wav:
      return "wav";
    case Kind::Wma:
      return "wma";
    default:
      return "mp3";
  }
}

const char* Name(Kind kind) {
  switch (kind) {
    case Kind::Wav:
      return "Wav";
    case Kind::Mp3Cbr:
      return "Mp3Cbr";
    case Kind::Mp3CbrNoHeader:
      return "Mp3CbrNoHeader";
    case Kind::Mp3Vbr:
      return "Mp3Vbr";
    case Kind::Mp3VbrNoHeader:
      return "Mp3VbrNoHeader";
    case Kind::Wma:
      return "Wma";
  }
  return "?";
}

std::int64_t FramesFor(int rate, std::int64_t ms) {
  return ms * rate / 1000;
}

std::vector<std::int16_t> Signal(int rate, int channels, std::int64_t frames) {
  return SignalPart(rate, channels, 0, frames);
}

std::string MakeTempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/brookwave-fixtures-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("fixture: mkdtemp failed");
  return pattern;
}

void RemoveTree(const std::string& dir) {
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

std::string WriteSound(const std::string& dir, const std::string& name, const Sound& sound) {
  const std::string path = Join(dir, name);
  Encode(path, sound, true);
  return path;
}

std::string WriteBytes(const std::string& dir, const std::string& name, const std::string& bytes) {
  const std::string path = Join(dir, name);
  WriteAll(path, bytes);
  return path;
}

std::string WriteRandomBytes(const std::string& dir, const std::string& name, std::size_t size,
                             std::uint32_t seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<char>(Mix(static_cast<std::uint32_t>(i) * 2654435761U + seed) & 0xFF);
  }
  return WriteBytes(dir, name, bytes);
}

std::string WriteEmptyWav(const std::string& dir, const std::string& name, int rate, int channels) {
  auto le = [](std::string& s, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  std::string h = "RIFF";
  le(h, 36, 4);
  h += "WAVEfmt ";
  le(h, 16, 4);
  le(h, 1, 2);  // PCM
  le(h, static_cast<std::uint32_t>(channels), 2);
  le(h, static_cast<std::uint32_t>(rate), 4);
  le(h, static_cast<std::uint32_t>(rate * channels * 2), 4);
  le(h, static_cast<std::uint32_t>(channels * 2), 2);
  le(h, 16, 2);
  h += "data";
  le(h, 0, 4);
  return WriteBytes(dir, name, h);
}

std::string WriteMp3WithPicture(const std::string& dir, const std::string& name, const Sound& sound,
                                std::size_t pictureBytes) {
  const std::string bare = Join(dir, name + ".bare");
  Encode(bare, sound, false);
  const std::string audio = ReadAll(bare);
  std::filesystem::remove(bare);

  std::string body;
  body.push_back('\0');  // text encoding
  body += "image/jpeg";
  body.push_back('\0');
  body.push_back('\3');  // front cover
  body.push_back('\0');  // empty description
  std::string picture(pictureBytes, '\0');
  for (std::size_t i = 0; i < pictureBytes; ++i) {
    picture[i] = static_cast<char>(Mix(static_cast<std::uint32_t>(i) + 77U) & 0xFF);
  }
  body += picture;
  std::string frame = "APIC";
  const auto size = static_cast<std::uint32_t>(body.size());
  for (int shift = 24; shift >= 0; shift -= 8) frame.push_back(static_cast<char>(size >> shift));
  frame += std::string(2, '\0');  // frame flags
  frame += body;
  // ID3v2.3 header; its size is written 7 bits per byte.
  std::string tag = "ID3";
  tag.push_back('\3');
  tag.push_back('\0');
  tag.push_back('\0');
  const auto tagSize = static_cast<std::uint32_t>(frame.size());
  for (int shift = 21; shift >= 0; shift -= 7) {
    tag.push_back(static_cast<char>((tagSize >> shift) & 0x7F));
  }
  return WriteBytes(dir, name, tag + frame + audio);
}

std::string WriteTruncated(const std::string& dir, const std::string& name,
                           const std::string& source, std::size_t keepBytes) {
  std::string bytes = ReadAll(source);
  bytes.resize(std::min(bytes.size(), keepBytes));
  return WriteBytes(dir, name, bytes);
}

Decoded DecodeAll(const std::string& path) {
  Decoded out;
  AVFormatContext* fmt = nullptr;
  Check(avformat_open_input(&fmt, path.c_str(), nullptr, nullptr), "open");
  AVCodecContext* ctx = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  SwrContext* swr = nullptr;
  try {
    Check(avformat_find_stream_info(fmt, nullptr), "stream info");
    const AVCodec* codec = nullptr;
    const int index = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    Check(index, "audio stream");
    ctx = avcodec_alloc_context3(codec);
    Check(avcodec_parameters_to_context(ctx, fmt->streams[index]->codecpar), "parameters");
    ctx->pkt_timebase = fmt->streams[index]->time_base;
    Check(avcodec_open2(ctx, codec, nullptr), "decoder");
    out.rate = ctx->sample_rate;
    out.channels = std::min(ctx->ch_layout.nb_channels, 2);
    AVChannelLayout outLayout{};
    av_channel_layout_default(&outLayout, out.channels);
    AVChannelLayout inLayout{};
    av_channel_layout_default(&inLayout, ctx->ch_layout.nb_channels);

    // Goes on past frames that do not decode, as other players do: a damaged frame costs
    // its own sound, never the rest of the file.
    auto receive = [&] {
      while (true) {
        const int r = avcodec_receive_frame(ctx, frame);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
        if (r < 0) return;
        // A stray header in damaged data can name another rate or layout: not this sound.
        if (frame->sample_rate != out.rate ||
            frame->ch_layout.nb_channels != ctx->ch_layout.nb_channels) {
          av_frame_unref(frame);
          continue;
        }
        if (swr == nullptr) {
          Check(
              swr_alloc_set_opts2(
                  &swr, &outLayout, AV_SAMPLE_FMT_S16, out.rate,
                  frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC ? &inLayout : &frame->ch_layout,
                  static_cast<AVSampleFormat>(frame->format), out.rate, 0, nullptr),
              "converter");
          Check(swr_init(swr), "converter");
        }
        const std::size_t at = out.samples.size();
        out.samples.resize(at + static_cast<std::size_t>(frame->nb_samples * out.channels));
        auto* dst = reinterpret_cast<std::uint8_t*>(out.samples.data() + at);
        const int n =
            swr_convert(swr, &dst, frame->nb_samples,
                        const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
        Check(n, "convert");
        out.samples.resize(at + static_cast<std::size_t>(n * out.channels));
        av_frame_unref(frame);
      }
    };
    while (av_read_frame(fmt, packet) >= 0) {
      if (packet->stream_index == index) {
        avcodec_send_packet(ctx, packet);  // a refused packet is skipped like a bad frame
        receive();
      }
      av_packet_unref(packet);
    }
    if (avcodec_send_packet(ctx, nullptr) >= 0) receive();
  } catch (...) {
    swr_free(&swr);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
    avformat_close_input(&fmt);
    throw;
  }
  swr_free(&swr);
  av_frame_free(&frame);
  av_packet_free(&packet);
  avcodec_free_context(&ctx);
  avformat_close_input(&fmt);
  return out;
}

std::int64_t FindBlock(const std::vector<std::int16_t>& haystack,
                       const std::vector<std::int16_t>& needle) {
  if (needle.empty()) return 0;
  const auto it = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end());
  return it == haystack.end() ? -1 : static_cast<std::int64_t>(it - haystack.begin());
}

}  // namespace fixtures
