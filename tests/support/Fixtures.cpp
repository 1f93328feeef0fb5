/*
 * Makes sound files for tests, decodes them to reference samples, and compares recorded sound with
 * that reference. A signal computed from frame numbers alone is encoded through FFmpeg, or samples
 * are written as WAV bytes by hand; further writers cut, join, tag or damage files. DecodeAll
 * gives 16-bit interleaved samples, and the three comparisons walk a recording against them,
 * answering with an empty string when it fits and with a description of the first difference when
 * it does not. Failed file access and FFmpeg set-up errors are thrown as exceptions.
 */
#include "Fixtures.h"

#include <sys/stat.h>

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

// FFmpeg reports failure as a negative number. Zero and above pass, so results that are also
// values, such as a stream index or a frame count, can be checked the same way.
void Check(int ret, const char* what) {
  if (ret < 0) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(ret, text, sizeof text);
    throw std::runtime_error(std::string("fixture: ") + what + ": " + text);
  }
}

// Scrambles a number into noise that is the same on each run and machine. The shifts and the odd
// multipliers, modulo 2^32, can all be undone, so different inputs never give the same output.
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
  // Samples are interleaved: frame k of this part has its channels at k * channels onwards.
  std::vector<std::int16_t> out(static_cast<std::size_t>(count * channels));
  for (std::int64_t k = 0; k < count; ++k) {
    const std::int64_t i = first + k;
    const double t = static_cast<double>(i) / rate;
    for (int c = 0; c < channels; ++c) {
      // A tone rising 100 Hz per second from a pitch of its own per channel, plus noise.
      // The phase wraps every 100 s so that hour-long benchmark files stay in tune.
      const double f0 = 220.0 + 110.0 * c;
      // The phase f0 * t + 50 * t * t has the pitch f0 + 100 * t, so channel 0 is at 420 Hz after
      // 2 s. At 100 s it is a whole number of cycles, 22000 + 500000 for channel 0, and starting
      // again from 0 makes no jump.
      const double tw = std::fmod(t, 100.0);
      const double tone = 9000.0 * std::sin(2.0 * std::numbers::pi * (f0 * tw + 50.0 * tw * tw));
      // Numbered from the start of the file, not of this part, so the noise is the same however
      // the file is divided into parts. Frame 10 of the second channel in stereo has key 21.
      const auto key = static_cast<std::uint32_t>(i * channels + c);
      // From -1500 to 1500. With the tone's 9000 the sum stays within 10500 either way and fits 16
      // bits.
      const double noise = static_cast<double>(Mix(key) % 3001U) - 1500.0;
      out[static_cast<std::size_t>(k * channels + c)] = static_cast<std::int16_t>(tone + noise);
    }
  }
  return out;
}

// How a kind is made: names that FFmpeg looks up, and the settings that tell apart kinds sharing
// an encoder.
struct Encoding {
  const char* muxer;
  const char* encoder;
  bool vbr;
  bool header;  // Xing/LAME header (MP3 only)
};

// A kind not listed ends in the throw below. A new kind also needs its place in Extension and
// Name, and in WriteSound if its header wants correcting.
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
    case Kind::WmaV1:
      return {"asf", "wmav1", false, false};
    case Kind::Mp3InAsf:
      return {"asf", "libmp3lame", false, false};
    case Kind::Mp2:
      return {"mp2", "mp2", false, false};
    case Kind::WavImaAdpcm:
      return {"wav", "adpcm_ima_wav", false, false};
    case Kind::WavMsAdpcm:
      return {"wav", "adpcm_ms", false, false};
  }
  throw std::logic_error("fixture: unknown kind");
}

// Encodes `sound` into `path`; `id3` keeps or drops the MP3 muxer's own ID3v2 tag.
void Encode(const std::string& path, const Sound& sound, bool id3) {
  const Encoding enc = EncodingOf(sound.kind);
  AVFormatContext* fmt = nullptr;
  // The muxer is chosen by name, so the extension of `path` has no say in the format.
  Check(avformat_alloc_output_context2(&fmt, nullptr, enc.muxer, path.c_str()), "muxer");
  const AVCodec* codec = avcodec_find_encoder_by_name(enc.encoder);
  if (codec == nullptr) throw std::runtime_error(std::string("fixture: no encoder ") + enc.encoder);
  AVStream* stream = avformat_new_stream(fmt, nullptr);
  AVCodecContext* ctx = avcodec_alloc_context3(codec);
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  SwrContext* swr = nullptr;
  // Every throw from here on passes the catch block, which frees what exists and throws on. The
  // converter and the output file may not have been made yet: swr_free accepts a null converter,
  // and the file is closed after a check.
  try {
    ctx->sample_rate = sound.rate;
    av_channel_layout_default(&ctx->ch_layout, sound.channels);
    // The encoder's first listed format is used. The signal is always made in 16 bits, and the
    // converter below brings it to this format.
    ctx->sample_fmt = codec->sample_fmts != nullptr ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
    ctx->time_base = AVRational{1, sound.rate};
    // Variable rate is steered by a quality, given in FFmpeg's lambda units, and goes before any
    // bit rate in `sound`. Otherwise a bit rate above 0 is taken, and the defaults follow by kind.
    if (enc.vbr) {
      ctx->flags |= AV_CODEC_FLAG_QSCALE;
      ctx->global_quality = FF_QP2LAMBDA * 4;
    } else if (sound.bitRate > 0) {
      ctx->bit_rate = sound.bitRate;
    } else if (sound.kind == Kind::Wma || sound.kind == Kind::WmaV1) {
      ctx->bit_rate = 96000;
    } else if (sound.kind == Kind::Mp2) {
      ctx->bit_rate = 192000;
    } else {
      ctx->bit_rate = 128000;
    }
    // Some containers keep the codec's set-up data in their own header. The encoder has to know
    // this before it is opened.
    if (fmt->oformat->flags & AVFMT_GLOBALHEADER) ctx->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    Check(avcodec_open2(ctx, codec, nullptr), "encoder");
    Check(avcodec_parameters_from_context(stream->codecpar, ctx), "parameters");
    // Merely a wish: avformat_write_header may choose another unit for the stream, which is why
    // drain rescales the timestamps of each packet.
    stream->time_base = ctx->time_base;
    Check(avio_open(&fmt->pb, path.c_str(), AVIO_FLAG_WRITE), "open");
    for (const auto& [key, value] : sound.tags) {
      av_dict_set(&fmt->metadata, key.c_str(), value.c_str(), 0);
    }
    AVDictionary* options = nullptr;
    if (std::strcmp(enc.muxer, "mp3") == 0) {
      // Set both ways, so that a kind without the header does not depend on the muxer's default.
      av_dict_set(&options, "write_xing", enc.header ? "1" : "0", 0);
      if (!id3) av_dict_set(&options, "id3v2_version", "0", 0);
      // Written only beside an ID3v2 tag, which WriteSound then takes off.
      if (sound.id3v1) av_dict_set(&options, "write_id3v1", "1", 0);
    }
    // The result is kept until the options are freed, as a throw in between would leave them
    // allocated.
    const int headerRet = avformat_write_header(fmt, &options);
    av_dict_free(&options);
    Check(headerRet, "header");

    // Rate and channels are the same on both sides and just the sample format changes. Nothing is
    // held back for resampling, so each call gives as many frames as it takes.
    Check(swr_alloc_set_opts2(&swr, &ctx->ch_layout, ctx->sample_fmt, sound.rate, &ctx->ch_layout,
                              AV_SAMPLE_FMT_S16, sound.rate, 0, nullptr),
          "converter");
    Check(swr_init(swr), "converter");

    const bool anySize = (codec->capabilities & AV_CODEC_CAP_VARIABLE_FRAME_SIZE) != 0;
    const bool smallLast = (codec->capabilities & AV_CODEC_CAP_SMALL_LAST_FRAME) != 0;
    // Encoders with a fixed frame size get blocks of exactly that size; those that take any size,
    // such as PCM, get 1024 frames at a time.
    const int block = ctx->frame_size > 0 && !anySize ? ctx->frame_size : 1024;

    // Takes every packet the encoder has ready. EAGAIN means it wants more sound first, EOF that
    // it has given everything after the flush; both end the loop without an error.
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
      // With blocks of 1152 frames, a sound of 2500 leaves 196 for the last; an encoder that takes
      // no short last frame gets these and 956 frames of silence, so the file can be longer than
      // asked for.
      const int size = (n < block && !smallLast && !anySize) ? block : n;  // pad with silence
      // Made block by block, so an hour of sound takes no more memory than a minute.
      std::vector<std::int16_t> chunk = SignalPart(sound.rate, sound.channels, at, n);
      chunk.resize(static_cast<std::size_t>(size * sound.channels), 0);
      // The encoder may still hold the previous buffer. Letting go of it and taking a new one each
      // time keeps its samples from being overwritten.
      av_frame_unref(frame);
      frame->nb_samples = size;
      frame->format = ctx->sample_fmt;
      frame->sample_rate = sound.rate;
      Check(av_channel_layout_copy(&frame->ch_layout, &ctx->ch_layout), "layout");
      Check(av_frame_get_buffer(frame, 0), "frame");
      const auto* in = reinterpret_cast<const std::uint8_t*>(chunk.data());
      Check(swr_convert(swr, frame->data, size, &in, size), "convert");
      // The time base is one tick per frame, so the frame number is the timestamp.
      frame->pts = at;
      Check(avcodec_send_frame(ctx, frame), "encode");
      drain();
    }
    // A null frame tells the encoder that the sound is over. The packets it held back must be
    // written before the trailer, which completes the file.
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

// The container decides, so MP3 sound inside ASF gets "wma". The default covers the four MP3
// kinds.
const char* Extension(Kind kind) {
  switch (kind) {
    case Kind::Wav:
      return "wav";
    case Kind::Wma:
    case Kind::WmaV1:
    case Kind::Mp3InAsf:
      return "wma";
    case Kind::Mp2:
      return "mp2";
    case Kind::WavImaAdpcm:
    case Kind::WavMsAdpcm:
      return "wav";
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
    case Kind::WmaV1:
      return "WmaV1";
    case Kind::Mp3InAsf:
      return "Mp3InAsf";
    case Kind::Mp2:
      return "Mp2";
    case Kind::WavImaAdpcm:
      return "WavImaAdpcm";
    case Kind::WavMsAdpcm:
      return "WavMsAdpcm";
  }
  return "?";
}

// False for the two WMA kinds alone; MP3 inside ASF counts as exact.
bool SeeksExactly(Kind kind) {
  return kind != Kind::Wma && kind != Kind::WmaV1;
}

// Multiplies before dividing and rounds down: 1001 ms at 44100 are 44144 frames, not 44144.1.
std::int64_t FramesFor(int rate, std::int64_t ms) {
  return ms * rate / 1000;
}

// The same samples Encode feeds in, from frame 0 on and without the silence that may pad the last
// block.
std::vector<std::int16_t> Signal(int rate, int channels, std::int64_t frames) {
  return SignalPart(rate, channels, 0, frames);
}

// mkdtemp replaces the six X in the string's own buffer, so `pattern` holds the real name
// afterwards. An empty TMPDIR counts as unset. The caller removes the directory, for which there
// is RemoveTree.
std::string MakeTempDir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/brookwave-fixtures-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("fixture: mkdtemp failed");
  return pattern;
}

// Errors are dropped, as a failed clean-up or a directory already gone is no reason for a test to
// fail.
void RemoveTree(const std::string& dir) {
  std::error_code ignored;
  std::filesystem::remove_all(dir, ignored);
}

// Encodes first and then corrects the finished file's bytes where the muxer does not give what is
// wanted: a lone ID3v1 tag, or the exact length of an ADPCM file.
std::string WriteSound(const std::string& dir, const std::string& name, const Sound& sound) {
  const std::string path = Join(dir, name);
  Encode(path, sound, true);
  if (sound.id3v1) {
    std::string bytes = ReadAll(path);
    if (bytes.compare(0, 3, "ID3") == 0 && bytes.size() > 10) {
      std::size_t size = 10;
      // The tag's length is in four bytes of seven bits, highest first, and leaves out its own
      // ten-byte header, hence the start at 10. The bytes 00 00 02 01 give 2 * 128 + 1 = 257, and
      // 267 bytes are cut.
      for (std::size_t i = 6; i < 10; ++i) size += std::size_t(bytes[i] & 0x7F) << (7 * (9 - i));
      bytes.erase(0, size);
      WriteAll(path, bytes);
    }
  }
  if (sound.kind == Kind::WavImaAdpcm || sound.kind == Kind::WavMsAdpcm) {
    // FFmpeg's muxer counts the last block's padding in `fact`; encoders that know the
    // source write the source's length there, and so do we.
    std::string bytes = ReadAll(path);
    // The chunk is its name, four bytes of size, then the number of frames at + 8; twelve bytes
    // must be there before the number is overwritten. The file's length does not change.
    const std::size_t fact = bytes.find("fact");
    if (fact == std::string::npos || fact + 12 > bytes.size()) {
      throw std::runtime_error("fixture: no fact chunk in " + path);
    }
    for (int i = 0; i < 4; ++i) {
      bytes[fact + 8 + static_cast<std::size_t>(i)] =
          static_cast<char>((static_cast<std::uint64_t>(sound.frames) >> (8 * i)) & 0xFF);
    }
    WriteAll(path, bytes);
  }
  return path;
}

// With `keep`, a file of this name that is not empty is returned as it is. It is not compared with
// `sound`, so a sound with other settings needs another name or directory.
std::string KeptSound(const std::string& dir, bool keep, const std::string& name,
                      const Sound& sound) {
  struct stat info {};
  const std::string path = dir + "/" + name;
  if (keep && ::stat(path.c_str(), &info) == 0 && info.st_size > 0) return path;
  return WriteSound(dir, name, sound);
}

const char* Name(Damage damage) {
  switch (damage) {
    case Damage::ByteFlips:
      return "ByteFlips";
    case Damage::ZeroedRange:
      return "ZeroedRange";
    case Damage::DuplicatedRange:
      return "DuplicatedRange";
    case Damage::InsertedJunk:
      return "InsertedJunk";
    case Damage::BrokenFrameHeader:
      return "BrokenFrameHeader";
    case Damage::TrailingJunk:
      return "TrailingJunk";
    case Damage::HugeChunkSize:
      return "HugeChunkSize";
  }
  return "?";
}

namespace {

// The same size and seed give the same bytes each time, so a failure found with them can be
// repeated. The counter is multiplied by an odd number, so no two positions share a mixer input
// until 2^32 bytes.
std::string RandomBytes(std::size_t size, std::uint32_t seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<char>(Mix(static_cast<std::uint32_t>(i) * 2654435761U + seed) & 0xFF);
  }
  return bytes;
}

// Starts from the highest byte: 10 27 00 00 becomes 0x2710 = 10000. The cast to unsigned keeps a
// byte above 0x7F from spreading its sign over the upper bits.
std::uint32_t Le32(const std::string& b, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
  return v;
}

void PutLe32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

const char kAsfData[] = "\x36\x26\xb2\x75\x8e\x66\xcf\x11\xa6\xd9\x00\xaa\x00\x62\xce\x6c";
const char kAsfFileProperties[] =
    "\xa1\xdc\xab\x8c\x47\xa9\xcf\x11\x8e\xe4\x00\xc0\x0c\x20\x53\x65";

// Where the frame, packet or block header nearest after `from` starts.
std::size_t HeaderAfter(const std::string& b, std::size_t from) {
  // `align` is the block size from the format chunk, 12 bytes into its body. The distance from the
  // start of the data is rounded up to whole blocks: with start 60, blocks of 1024 and `from`
  // 5000, the answer is 60 + 5 * 1024 = 5180. A `from` already on a block's start is returned
  // unchanged. It must not lie before the data, as the subtraction is unsigned.
  if (b.compare(0, 4, "RIFF") == 0) {
    const std::size_t fmt = b.find("fmt ");
    const std::size_t data = b.find("data");
    if (fmt == std::string::npos || data == std::string::npos) return from;
    const std::size_t align = static_cast<unsigned char>(b[fmt + 20]) |
                              static_cast<std::size_t>(static_cast<unsigned char>(b[fmt + 21]))
                                  << 8;
    const std::size_t start = data + 8;
    return start + (from - start + align - 1) / align * align;
  }
  // The length 16 is given because the patterns contain zero bytes, where a conversion from a
  // plain C string would end.
  const std::size_t data = b.find(std::string(kAsfData, 16));
  const std::size_t props = b.find(std::string(kAsfFileProperties, 16));
  if (data != std::string::npos && props != std::string::npos) {
    // The packet size stands 92 bytes into the file properties object, and the packets begin 50
    // bytes into the data object, after its own header. From there the rounding is the same as for
    // blocks.
    const std::size_t packet = Le32(b, props + 92);
    const std::size_t start = data + 50;
    return start + (from - start + packet - 1) / packet * packet;
  }
  // Taken when neither container is recognised. Eleven set bits in a row mark the place; nothing
  // further of the header is checked. With none found, `from` itself is the answer.
  for (std::size_t i = from; i + 4 < b.size(); ++i) {  // an MPEG frame's sync word
    if (static_cast<unsigned char>(b[i]) == 0xFF &&
        (static_cast<unsigned char>(b[i + 1]) & 0xE0) == 0xE0) {
      return i;
    }
  }
  return from;
}

}  // namespace

// Writes a damaged copy under `name` and leaves the source as it is. Most damage is done at or
// after the middle, so the file's headers stay readable and the sound before it stays whole;
// HugeChunkSize changes a size field near the front instead. The source must be long enough for
// the ranges used around its middle.
std::string WriteDamaged(const std::string& dir, const std::string& name, const std::string& source,
                         Damage damage) {
  std::string b = ReadAll(source);
  const std::size_t mid = b.size() / 2;
  switch (damage) {
    case Damage::ByteFlips:
      // Inverts eight bytes, 97 apart, the last one 679 past the middle. The length stays the
      // same, so later frames keep their places.
      for (std::size_t i = 0; i < 8; ++i) b[mid + i * 97] = static_cast<char>(~b[mid + i * 97]);
      break;
    case Damage::ZeroedRange:
      // Overwrites 2048 bytes in place, again without moving what follows.
      std::fill_n(b.begin() + static_cast<std::ptrdiff_t>(mid), 2048, '\0');
      break;
    case Damage::DuplicatedRange:
      // The 3000 bytes before the middle come twice in a row, and everything after them moves back
      // by 3000. In files of fixed blocks or packets the rest is then off its grid unless the size
      // divides 3000.
      b.insert(mid, b.substr(mid - 3000, 3000));
      break;
    case Damage::InsertedJunk:
      b.insert(mid, RandomBytes(1500, 7));
      break;
    case Damage::BrokenFrameHeader: {
      const std::size_t at = HeaderAfter(b, mid);
      // Writes A5 A4 A7 A6. None of these is FF, so no MPEG sync word is left at this place.
      for (std::size_t i = 0; i < 4 && at + i < b.size(); ++i)
        b[at + i] = static_cast<char>(0xA5 ^ i);
      break;
    }
    case Damage::TrailingJunk:
      b += RandomBytes(4096, 11);
      break;
    case Damage::HugeChunkSize:
      if (b.compare(0, 4, "RIFF") == 0) {
        const std::size_t data = b.find("data");
        // The size field is four bytes after the chunk's name. The value is just under 2^31, so it
        // is far beyond the file and still positive when taken as signed.
        if (data != std::string::npos) PutLe32(b, data + 4, 0x7FFFFFF0U);
      } else if (b.compare(0, 3, "ID3") == 0) {
        b[6] = b[7] = b[8] = b[9] = 0x7F;  // ~256 MB, seven bits a byte
      } else {
        // This size has 64 bits: the low half is written first and the high half cleared, which
        // keeps it near 2 GB whatever was there.
        PutLe32(b, 16, 0x7FFFFFF0U);  // the ASF header object's size
        PutLe32(b, 20, 0);
      }
      break;
  }
  return WriteBytes(dir, name, b);
}

std::string ReadBytes(const std::string& path) {
  return ReadAll(path);
}

std::string WriteBytes(const std::string& dir, const std::string& name, const std::string& bytes) {
  const std::string path = Join(dir, name);
  WriteAll(path, bytes);
  return path;
}

// Contents follow from size and seed alone, by the same formula as RandomBytes.
std::string WriteRandomBytes(const std::string& dir, const std::string& name, std::size_t size,
                             std::uint32_t seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<char>(Mix(static_cast<std::uint32_t>(i) * 2654435761U + seed) & 0xFF);
  }
  return WriteBytes(dir, name, bytes);
}

std::string WriteEmptyWav(const std::string& dir, const std::string& name, int rate, int channels) {
  const auto ch = static_cast<std::uint16_t>(channels);
  // A block is one 16-bit sample per channel, so stereo gets 4 bytes; the data size is given as 0.
  return WriteWav(
      dir, name, {static_cast<std::uint32_t>(rate), ch, static_cast<std::uint16_t>(ch * 2), 16, 0});
}

// Writes the fields as given, without comparing them with each other or with `samples`, so a
// caller can make a header that does not agree with the sound behind it. Just the RIFF size is
// worked out from the samples really written.
std::string WriteWav(const std::string& dir, const std::string& name, const WavFields& fields,
                     const std::vector<std::int16_t>& samples) {
  auto le = [](std::string& s, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  // 36 is the rest of the 44-byte header after this field: 100 samples give 236. The sum is made
  // in 64 bits and cut to the largest 32-bit value below, so it cannot wrap round to a small one.
  const std::uint64_t riff = 36 + std::uint64_t{2} * samples.size();
  std::string h = "RIFF";
  le(h, static_cast<std::uint32_t>(std::min<std::uint64_t>(riff, 0xFFFFFFFFU)), 4);
  h += "WAVEfmt ";
  le(h, 16, 4);
  le(h, 1, 2);  // PCM
  le(h, fields.channels, 2);
  le(h, fields.rate, 4);
  // Bytes per second: 44100 frames of 4 bytes give 176400.
  le(h, fields.rate * fields.blockAlign, 4);
  le(h, fields.blockAlign, 2);
  le(h, fields.bits, 2);
  h += "data";
  le(h, fields.dataBytes, 4);
  // Through the unsigned type of the same width, so that -2 is written as FE FF.
  for (const std::int16_t v : samples) le(h, static_cast<std::uint16_t>(v), 2);
  return WriteBytes(dir, name, h);
}

// The sound is encoded without a tag into a file beside the final one, read back and deleted. A
// tag with a single picture frame is then built by hand and put in front, which makes its size
// free to choose.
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
  // The picture is noise and no real JPEG; what matters is the room it takes before the sound.
  std::string picture(pictureBytes, '\0');
  for (std::size_t i = 0; i < pictureBytes; ++i) {
    picture[i] = static_cast<char>(Mix(static_cast<std::uint32_t>(i) + 77U) & 0xFF);
  }
  body += picture;
  std::string frame = "APIC";
  // In this tag version a frame's size is a plain 32-bit number, highest byte first, and counts
  // the body without the frame's ten-byte header.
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
  // A tag of 300 bytes is written as 00 00 02 2C, since 300 = 2 * 128 + 44. Four groups of seven
  // bits reach just below 2^28. The tag's own ten-byte header is not counted.
  for (int shift = 21; shift >= 0; shift -= 7) {
    tag.push_back(static_cast<char>((tagSize >> shift) & 0x7F));
  }
  return WriteBytes(dir, name, tag + frame + audio);
}

// Each part is first written as a file of its own, which stays in `dir`, and the streams are then
// put end to end. Parts may differ in rate or channels, which makes a file whose format changes on
// the way.
std::string WriteJoinedMp3(const std::string& dir, const std::string& name,
                           const std::vector<Sound>& parts) {
  std::string bytes;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    Sound part = parts[i];
    // Whatever kind was asked for, no part has a Xing header: the first one's would give the
    // length of that part as that of the whole file, and later ones would sit between the sounds.
    part.kind = Kind::Mp3CbrNoHeader;
    std::string stream =
        ReadAll(WriteSound(dir, name + ".part" + std::to_string(i) + ".mp3", part));
    // The streams alone, without the ID3v2 tag the encoder's muxer put in front.
    if (i > 0 && stream.compare(0, 3, "ID3") == 0) {
      // The ten bytes of the tag's header are not part of the length it states, so they are added
      // here. The first part keeps its tag.
      std::size_t tag = 10;
      for (int b = 6; b < 10; ++b) {
        tag += static_cast<std::size_t>(stream[static_cast<std::size_t>(b)] & 0x7F)
               << (7 * (9 - b));
      }
      stream.erase(0, tag);
    }
    bytes += stream;
  }
  return WriteBytes(dir, name, bytes);
}

std::string WriteTruncated(const std::string& dir, const std::string& name,
                           const std::string& source, std::size_t keepBytes) {
  std::string bytes = ReadAll(source);
  // The smaller of the two lengths, as resize would otherwise fill a shorter file up with zeros.
  bytes.resize(std::min(bytes.size(), keepBytes));
  return WriteBytes(dir, name, bytes);
}

// The reference for the comparisons: the whole file as 16-bit samples at the stream's rate. With
// Layouts::Stream the result has the stream's channels, two at most, and frames of another channel
// count are left out; with EveryFrame it always has two, and each frame is converted from its own
// layout.
Decoded DecodeAll(const std::string& path, Layouts layouts) {
  Decoded out;
  AVFormatContext* fmt = nullptr;
  Check(avformat_open_input(&fmt, path.c_str(), nullptr, nullptr), "open");
  AVCodecContext* ctx = nullptr;
  AVPacket* packet = av_packet_alloc();
  AVFrame* frame = av_frame_alloc();
  SwrContext* swr = nullptr;
  int swrChannels = 0;
  try {
    Check(avformat_find_stream_info(fmt, nullptr), "stream info");
    const AVCodec* codec = nullptr;
    // Also picks the decoder. Cover pictures and other streams are passed over by their index in
    // the reading loop.
    const int index = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
    Check(index, "audio stream");
    // The floating-point MPEG decoders, as a player that seeks exactly needs (the fixed-point
    // ones dither with a state carried from the start).
    if (codec->id == AV_CODEC_ID_MP1 || codec->id == AV_CODEC_ID_MP2) {
      const AVCodec* exact =
          avcodec_find_decoder_by_name(codec->id == AV_CODEC_ID_MP1 ? "mp1float" : "mp2float");
      if (exact != nullptr) codec = exact;
    }
    ctx = avcodec_alloc_context3(codec);
    Check(avcodec_parameters_to_context(ctx, fmt->streams[index]->codecpar), "parameters");
    // Tells the decoder the unit of the packets' timestamps, which the codec parameters do not
    // carry.
    ctx->pkt_timebase = fmt->streams[index]->time_base;
    Check(avcodec_open2(ctx, codec, nullptr), "decoder");
    const int streamChannels = ctx->ch_layout.nb_channels;
    out.rate = ctx->sample_rate;
    out.channels = layouts == Layouts::EveryFrame ? 2 : std::min(streamChannels, 2);
    std::vector<std::int16_t> converted;

    // Goes on past frames that do not decode, as other players do: a damaged frame costs
    // its own sound, never the rest of the file.
    auto receive = [&] {
      while (true) {
        const int r = avcodec_receive_frame(ctx, frame);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return;
        // Gives up on this packet alone; the reading loop goes on to the next.
        if (r < 0) return;
        // A stray header in damaged data can name another rate or layout: not this sound.
        const int channels = frame->ch_layout.nb_channels;
        if (frame->sample_rate != out.rate ||
            (layouts == Layouts::Stream && channels != streamChannels)) {
          av_frame_unref(frame);
          continue;
        }
        // Each frame to signed 16 bits in its own layout (more than two channels mixed to
        // two); a mono frame in a stereo result then takes its sample on both channels.
        const int own = std::min(channels, 2);
        // A converter is set up for one channel count and is used until a frame has another.
        // swr_free also sets the pointer to null, ready for the next set-up.
        if (swr == nullptr || swrChannels != channels) {
          swr_free(&swr);
          // A frame may state its number of channels without their order. The usual order for that
          // number is then used, as the converter needs a definite one.
          AVChannelLayout inLayout{}, outLayout{};
          av_channel_layout_default(&inLayout, channels);
          av_channel_layout_default(&outLayout, layouts == Layouts::Stream ? out.channels : own);
          Check(
              swr_alloc_set_opts2(
                  &swr, &outLayout, AV_SAMPLE_FMT_S16, out.rate,
                  frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC ? &inLayout : &frame->ch_layout,
                  static_cast<AVSampleFormat>(frame->format), out.rate, 0, nullptr),
              "converter");
          Check(swr_init(swr), "converter");
          swrChannels = channels;
        }
        const int converterChannels = layouts == Layouts::Stream ? out.channels : own;
        converted.resize(static_cast<std::size_t>(frame->nb_samples * converterChannels));
        auto* dst = reinterpret_cast<std::uint8_t*>(converted.data());
        const int n =
            swr_convert(swr, &dst, frame->nb_samples,
                        const_cast<const std::uint8_t**>(frame->extended_data), frame->nb_samples);
        Check(n, "convert");
        // The channel is limited to those the converter gave: for mono, both c = 0 and c = 1 read
        // sample i; for stereo, they read 2 * i and 2 * i + 1.
        for (int i = 0; i < n; ++i) {
          for (int c = 0; c < out.channels; ++c) {
            out.samples.push_back(converted[static_cast<std::size_t>(
                i * converterChannels + std::min(c, converterChannels - 1))]);
          }
        }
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
    // A null packet makes the decoder hand out the frames it still holds; without it the end of
    // the file would be missing.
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

// The answer is counted in samples, so with several channels it has to be divided by their number
// to give a frame. -1 means not found, and an empty needle is found at 0.
std::int64_t FindBlock(const std::vector<std::int16_t>& haystack,
                       const std::vector<std::int16_t>& needle) {
  if (needle.empty()) return 0;
  const auto it = std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end());
  return it == haystack.end() ? -1 : static_cast<std::int64_t>(it - haystack.begin());
}

// The exact comparison. `heard` has to be the pieces one after another, each a range [from, to) of
// the file's frames, and every sample must be equal except where a fade is allowed.
std::string Mismatch(const std::vector<std::int16_t>& heard, const Decoded& reference,
                     const std::vector<Piece>& pieces, std::int64_t fadeFrames) {
  const auto ch = static_cast<std::size_t>(reference.channels);
  std::size_t at = 0;  // in heard, in samples
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    const Piece& piece = pieces[p];
    // A piece may name an end beyond the file and then runs to the file's last frame.
    const std::int64_t to = std::min(piece.to, reference.Frames());
    for (std::int64_t f = piece.from; f < to; ++f) {
      // A piece fading out is treated as fading over its whole length, one fading in over its
      // first `fadeFrames` frames.
      const bool fading =
          piece.fade == Fade::Out || (piece.fade == Fade::In && f - piece.from < fadeFrames);
      for (std::size_t c = 0; c < ch; ++c, ++at) {
        const int want = reference.samples[static_cast<std::size_t>(f) * ch + c];
        if (at >= heard.size()) {
          return "heard ends in piece " + std::to_string(p) + " at frame " + std::to_string(f);
        }
        const int got = heard[at];
        // A fade can only bring a sample nearer to zero: where the file has -500, anything from
        // -500 to 0 passes. The shape of the fade is not checked.
        const bool ok =
            fading ? (want >= 0 ? got >= 0 && got <= want : got <= 0 && got >= want) : got == want;
        if (!ok) {
          return "piece " + std::to_string(p) + ", frame " + std::to_string(f) + " channel " +
                 std::to_string(c) + ": heard " + std::to_string(got) + ", the file has " +
                 std::to_string(want) + (fading ? " (fading)" : "");
        }
      }
    }
  }
  if (at != heard.size()) {
    return "heard " + std::to_string((heard.size() - at) / ch) + " frames more than expected";
  }
  return {};
}

// For sound that is not equal bit by bit. Each piece is compared in stretches, first for its
// place, by the shift at which it matches best, and then for its loudness.
std::string PlaceOrLevelMismatch(const std::vector<std::int16_t>& heard, const Decoded& reference,
                                 const std::vector<Piece>& pieces, std::int64_t fadeFrames) {
  constexpr std::int64_t kStretch = 2048;  // frames compared at a time
  constexpr std::int64_t kLags = 32;       // the farthest misplacement looked for, either way
  constexpr std::int64_t kShortest = 256;  // a shorter stretch left at a piece's end is not
  constexpr double kLevel = 0.03;          // how far the RMS may be off, as a part of it
  const auto ch = static_cast<std::int64_t>(reference.channels);
  const std::int64_t heardFrames = static_cast<std::int64_t>(heard.size()) / ch;
  const auto ref = [&](std::int64_t frame, std::int64_t c) {
    return static_cast<double>(reference.samples[static_cast<std::size_t>(frame * ch + c)]);
  };
  const auto got = [&](std::int64_t frame, std::int64_t c) {
    return static_cast<double>(heard[static_cast<std::size_t>(frame * ch + c)]);
  };
  std::int64_t at = 0;  // the frame of `heard` where the piece begins
  for (std::size_t p = 0; p < pieces.size(); ++p) {
    const Piece& piece = pieces[p];
    const std::int64_t to = std::min(piece.to, reference.Frames());
    // Checked before the stretches, so that reading `heard` within this piece stays inside the
    // vector.
    if (at + (to - piece.from) > heardFrames) {
      return "heard ends in piece " + std::to_string(p) + " at frame " +
             std::to_string(piece.from + heardFrames - at);
    }
    // The file's frame f is heard at frame f + offset.
    const std::int64_t offset = at - piece.from;
    // The margin of kLags at both ends keeps the shifted reads within this piece's part of
    // `heard`. Sound still fading in is left out, and pieces fading out are not compared at all,
    // though their length counts.
    const std::int64_t first = piece.from + (piece.fade == Fade::In ? fadeFrames : 0) + kLags;
    for (std::int64_t f = first; piece.fade != Fade::Out && to - kLags - f >= kShortest;
         f += kStretch) {
      // A piece from 0 to 5000 without a fade is compared at 32-2080, 2080-4128 and 4128-4968. Had
      // fewer than 256 frames been left, they would have been passed over.
      const std::int64_t n = std::min(kStretch, to - kLags - f);
      // Each lag's correlation, against the heard stretch's own energy there: the file's
      // stretch matched at every place around where it should be.
      std::int64_t best = 0;
      double bestScore = -1e300;
      for (std::int64_t lag = -kLags; lag <= kLags; ++lag) {
        double product = 0;
        double energy = 0;
        for (std::int64_t i = f; i < f + n; ++i) {
          for (std::int64_t c = 0; c < ch; ++c) {
            const double h = got(i + offset + lag, c);
            product += ref(i, c) * h;
            energy += h * h;
          }
        }
        // Dividing by the loudness of the heard stretch keeps a shift from winning just because it
        // falls on louder sound. The file's own energy is the same for all shifts and can be left
        // out.
        const double score = energy > 0 ? product / std::sqrt(energy) : 0;
        if (score > bestScore) best = lag, bestScore = score;
      }
      const std::string where = "piece " + std::to_string(p) + ", frames " + std::to_string(f) +
                                "-" + std::to_string(f + n);
      if (best != 0) {
        return where + ": heard matches the file best " + std::to_string(best) + " frames " +
               (best > 0 ? "later" : "earlier");
      }
      double fileEnergy = 0;
      double heardEnergy = 0;
      for (std::int64_t i = f; i < f + n; ++i) {
        for (std::int64_t c = 0; c < ch; ++c) {
          fileEnergy += ref(i, c) * ref(i, c);
          heardEnergy += got(i + offset, c) * got(i + offset, c);
        }
      }
      // The ratio of the two RMS values, 1 being equal loudness; 0.97 to 1.03 is accepted. Where
      // the file is silent there is nothing to divide by, and 1 is taken.
      const double level = fileEnergy > 0 ? std::sqrt(heardEnergy / fileEnergy) : 1;
      if (std::abs(level - 1) > kLevel) {
        return where + ": heard at " + std::to_string(level * 100) + " % of the file's level";
      }
    }
    at += to - piece.from;
  }
  // Pieces that ran short have been reported above, so a difference here is sound left over.
  if (at != heardFrames) {
    return "heard " + std::to_string(heardFrames - at) + " frames more than expected";
  }
  return {};
}

// Compares exactly, but lets playing halt anywhere: `heard` may then hold faded or silent frames
// and take up the file again at or somewhat after the frame where they parted. `more` allows sound
// after the file's end.
std::string MismatchWithHalts(const std::vector<std::int16_t>& heard, const Decoded& reference,
                              std::int64_t fadeFrames, bool more) {
  const auto ch = static_cast<std::size_t>(reference.channels);
  const auto frames = static_cast<std::size_t>(reference.Frames());
  const auto fade = static_cast<std::size_t>(fadeFrames);
  const std::vector<std::int16_t>& ref = reference.samples;
  constexpr std::size_t kAgree = 32;  // frames that show the exact sound is back
  // Tells whether n frames agree, from sample h of `heard` and frame r of the file. Near the
  // file's end n shrinks to the frames left, so a halt there can still be matched.
  const auto same = [&](std::size_t h, std::size_t r, std::size_t n) {
    n = std::min(n, frames - r);
    return h + n * ch <= heard.size() &&
           std::equal(ref.begin() + static_cast<std::ptrdiff_t>(r * ch),
                      ref.begin() + static_cast<std::ptrdiff_t>((r + n) * ch),
                      heard.begin() + static_cast<std::ptrdiff_t>(h));
  };
  std::size_t h = 0;  // in samples
  std::size_t r = 0;  // in frames
  while (r < frames) {
    if (same(h, r, 1)) {
      h += ch;
      ++r;
      continue;
    }
    // A halt began at most one fade before here, where the gain still rounded to 1.
    const std::size_t from = r - std::min(fade, r);
    // Sound may resume up to three fades further on in the file. The loudest sample from one fade
    // back to this point is the most that a faded frame could reach.
    const std::size_t furthest = std::min(frames, r + 3 * fade);
    int loudest = 0;
    for (std::size_t i = from * ch; i < furthest * ch; ++i)
      loudest = std::max(loudest, std::abs(int{ref[i]}));
    bool found = false;
    // Tries ever longer stretches of `heard` as the halt, up to six fades, and takes the first
    // after which the file goes on. A gap of 0 means that frames of the file were skipped without
    // anything heard for them.
    for (std::size_t gap = 0; gap <= 6 * fade && !found; ++gap) {
      const std::size_t at = h + gap * ch;
      if (at >= heard.size()) break;
      // Faded frames are quieter than the file: a fade's gain averages a half. A stretch
      // played again at full strength is not a fade.
      std::int64_t gapSum = 0, fileSum = 0;
      for (std::size_t i = h; i < at; ++i) gapSum += std::abs(int{heard[i]});
      for (std::size_t i = r * ch; i < std::min(frames * ch, r * ch + (at - h)); ++i)
        fileSum += std::abs(int{ref[i]});
      // The average may be three quarters of the file's, plus a quarter of a step per sample for
      // rounding. Where 200 samples of the file add up to 200000, the gap may reach 150050.
      const bool quieter = 4 * gapSum <= 3 * fileSum + static_cast<std::int64_t>(at - h);
      for (std::size_t next = r; quieter && next < furthest && !found; ++next) {
        // One equal frame could be chance, above all in quiet sound; 32 in a row are taken as the
        // file going on. Both positions then move there and the plain comparison resumes.
        if (same(at, next, kAgree)) {
          h = at;
          r = next;
          found = true;
        }
      }
      // A longer gap would contain this frame too, so the search ends here.
      if (!found && std::abs(int{heard[at]}) > loudest) break;  // louder than any fade
    }
    if (!found) return "heard differs from the file at frame " + std::to_string(r);
  }
  // Reached once the whole file has been matched; a recording that ends early has failed in the
  // loop. The first eight samples of the surplus are shown to tell silence from sound.
  if (h != heard.size() && !more) {
    std::string tail;
    for (std::size_t i = h; i < std::min(heard.size(), h + 8); ++i)
      tail += " " + std::to_string(heard[i]);
    return std::to_string((heard.size() - h) / ch) + " frames too many:" + tail;
  }
  return {};
}

}  // namespace fixtures
