#include "TSoundOpener.h"

extern "C" {
#include <libavutil/intreadwrite.h>
}

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>

#include "TDecodingReader.h"
#include "TDemuxer.h"
#include "TMpegAudioScanner.h"
#include "TMpegReader.h"
#include "TPacketDecoder.h"
#include "TSoundFile.h"
#include "TWavReader.h"

namespace {

// What the table chooses a reader by: the container, and the sound FFmpeg found in it.
struct Probe {
  const TDemuxer& demux;
  const AVCodecContext& codec;
  bool pcm;  // plain samples, a whole number of bytes each
};

// Makes the reader and has it measure the sound: whether it could.
using ReaderFactory = std::unique_ptr<TSoundReader> (*)(std::unique_ptr<TSoundFile> file,
                                                        TDemuxer demux, TPacketDecoder decoder,
                                                        bool* measured);

template <class Reader>
std::unique_ptr<TSoundReader> Measured(std::unique_ptr<TSoundFile> file, TDemuxer demux,
                                       TPacketDecoder decoder, bool* measured) {
  auto reader = std::make_unique<Reader>(std::move(file), std::move(demux), std::move(decoder));
  *measured = reader->Measure();
  return reader;
}

bool IsMpegAudio(const Probe& p) {
  const AVCodecID id = p.codec.codec_id;
  return id == AV_CODEC_ID_MP1 || id == AV_CODEC_ID_MP2 || id == AV_CODEC_ID_MP3;
}

bool IsPlainPcm(const Probe& p) {
  return p.pcm && p.demux.Stream()->duration > 0;
}

struct ReaderRow {
  const char* container;          // FFmpeg's name for it; nullptr: any
  bool (*takes)(const Probe& p);  // nullptr: whatever sound it holds
  ReaderFactory make;
};

// The reader for each kind of file: the first row that takes it.
constexpr ReaderRow kReaders[] = {
    {"mp3", &IsMpegAudio, &Measured<TMpegReader>},
    {"wav", &IsPlainPcm, &Measured<TWavReader>},
    // ASF (WMA), compressed WAV, and every other container FFmpeg reads.
    {nullptr, nullptr, &Measured<TDecodingReader>},
};

const ReaderRow& ReaderFor(const Probe& p) {
  for (const ReaderRow& row : kReaders) {
    if ((row.container == nullptr || p.demux.Is(row.container)) &&
        (row.takes == nullptr || row.takes(p))) {
      return row;
    }
  }
  return kReaders[std::size(kReaders) - 1];
}

const TMediaError kNoRateOrChannels{TMediaError::kDamaged,
                                    "it gives no sample rate or channel count"};

// The buffer the file's bytes are looked at through when an open fails.
constexpr std::size_t kLookBufferBytes = 1 << 15;

std::string CodecName(AVCodecID id, unsigned tag) {
  const AVCodecDescriptor* d = avcodec_descriptor_get(id);
  if (d != nullptr) return d->long_name != nullptr ? d->long_name : d->name;
  char text[48];
  std::snprintf(text, sizeof text, "unknown format 0x%04X", tag);
  return text;
}

// The format tags of RIFF files, as av_codec_get_id takes them.
const AVCodecTag* const* RiffTags() {
  static const AVCodecTag* const tags[] = {avformat_get_riff_audio_tags(), nullptr};
  return tags;
}

// Whether the file of `size` bytes has tags and nothing between them but padding: ID3v2
// tags in front, ID3v1 and APEv2 tags at the end, and between them nothing but the zeros
// (or ones) that tag writers pad with.
bool HoldsOnlyTags(TSoundFile& file, std::int64_t size) {
  TMpegAudioScanner scanner(file, kLookBufferBytes);
  std::int64_t at = scanner.SoundStart(size);
  const std::int64_t end = scanner.SoundEnd(size);
  if (at == 0 && end == size) return false;  // no tag at all
  while (at < end) {
    const std::uint8_t* bytes = nullptr;
    const std::int64_t got = scanner.Read(at, end - at, &bytes);
    if (got <= 0) return false;
    for (std::int64_t i = 0; i < got; ++i) {
      if (bytes[i] != 0 && bytes[i] != 0xFF) return false;
    }
    at += got;
  }
  return true;
}

// The tags FFmpeg found in the container, each in its own terms mapped to these names. A
// key may come more than once (several artists); empty values say nothing.
TSoundTags TagsOf(const AVDictionary* metadata) {
  TSoundTags tags;
  const auto each = [metadata](const char* key, auto take) {
    for (const AVDictionaryEntry* e = nullptr; (e = av_dict_get(metadata, key, e, 0)) != nullptr;) {
      if (*e->value != '\0') take(e->value);
    }
  };
  each("title", [&](const char* v) {
    if (tags.title.empty()) tags.title = v;
  });
  each("artist", [&](const char* v) { tags.artists.emplace_back(v); });
  each("album", [&](const char* v) {
    if (tags.album.empty()) tags.album = v;
  });
  return tags;
}

}  // namespace

TSoundOpener::TSoundOpener(std::atomic<std::uint64_t>* bytesRead) : bytesRead_(bytesRead) {}

TSoundOpener::~TSoundOpener() = default;

std::unique_ptr<TSoundReader> TSoundOpener::Open(const std::string& path) {
  failure_ = {};
  tags_ = {};
  auto reader = OpenReader(path);
  // What FFmpeg had open of the file is gone by now; the file goes after it.
  file_.reset();
  return reader;
}

std::unique_ptr<TSoundReader> TSoundOpener::Fail(TMediaError failure) {
  failure_ = std::move(failure);
  return nullptr;
}

std::unique_ptr<TSoundReader> TSoundOpener::FailOpen(int code, bool formatKnown) {
  if (file_->TimedOut()) {
    return Fail(file_->HeaderTooLong() ? TMediaError::kDamaged : TMediaError::kTooSlow);
  }
  if (code == AVERROR(EACCES) || code == AVERROR(EIO)) {
    return Fail({TMediaError::kCannotRead, std::strerror(AVUNERROR(code))});
  }
  // Look at the first bytes ourselves: FFmpeg's reasons ("Invalid argument", "Cannot
  // allocate memory") would mislead here.
  std::uint8_t head[16] = {};
  const std::int64_t n = file_->ReadAt(head, sizeof head, 0);
  if (HoldsOnlyTags(*file_, std::max<std::int64_t>(file_->Size(), 0))) {
    return Fail(TMediaError::kTagsOnly);
  }
  const bool known =
      formatKnown ||
      (n >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0) ||
      (n >= 4 && AV_RL32(head) == 0x75B22630U);  // the ASF header object
  // FFmpeg's readers answer a size field they cannot believe with "out of memory".
  return Fail(known || code == AVERROR(ENOMEM) ? TMediaError::kDamaged : TMediaError::kNotSound);
}

std::unique_ptr<TSoundReader> TSoundOpener::OpenReader(const std::string& path) {
  // FFmpeg logs to stderr by default; a player's terminal is not the place for a
  // demuxer's remarks, and every failure we care about comes back as an error code.
  av_log_set_level(AV_LOG_QUIET);

  file_ = std::make_unique<TSoundFile>(bytesRead_);
  if (TMediaError failure = file_->Open(path)) return Fail(std::move(failure));
  file_->BeginOpen();
  AVIOContext* io = file_->MakeIo();
  TFormatPtr format(avformat_alloc_context());
  if (io == nullptr || format == nullptr) return Fail(TMediaError::kNoMemory);
  format->pb = io;
  format->interrupt_callback.callback = &TSoundFile::Interrupt;
  format->interrupt_callback.opaque = file_.get();
  format->probesize = 1 << 20;
  // The path only lends its extension to the format guess; the bytes come from our
  // descriptor, so nothing in a file name is ever read as a protocol. A failed open frees
  // the context.
  AVFormatContext* opened = format.release();
  int ret = avformat_open_input(&opened, path.c_str(), nullptr, nullptr);
  format.reset(opened);
  if (ret < 0) return FailOpen(ret, false);
  ret = avformat_find_stream_info(format.get(), nullptr);
  if (ret < 0 || file_->TimedOut()) return FailOpen(ret, true);
  tags_ = TagsOf(format->metadata);
  const AVCodec* codec = nullptr;
  const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (stream == AVERROR_DECODER_NOT_FOUND) {
    const int any = av_find_best_stream(format.get(), AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    const AVCodecParameters* par = any >= 0 ? format->streams[any]->codecpar : nullptr;
    if (par == nullptr) return Fail(TMediaError::kNoCodec);
    // A format tag we do decode, with fields no such sound has (PCM of 51 bits, say), is a
    // damaged header, not an unknown format.
    const AVCodecID tagged = av_codec_get_id(RiffTags(), par->codec_tag);
    if (par->codec_id == AV_CODEC_ID_NONE && tagged != AV_CODEC_ID_NONE &&
        avcodec_find_decoder(tagged) != nullptr) {
      return Fail({TMediaError::kDamaged, "its format fields are impossible"});
    }
    return Fail({TMediaError::kNoCodec, CodecName(par->codec_id, par->codec_tag)});
  }
  if (stream < 0) {
    // FFmpeg passes over a sound stream without a rate or channels: its header is damaged.
    for (unsigned i = 0; i < format->nb_streams; ++i) {
      const AVCodecParameters* par = format->streams[i]->codecpar;
      if (par->codec_type == AVMEDIA_TYPE_AUDIO &&
          (par->ch_layout.nb_channels <= 0 || par->sample_rate <= 0)) {
        return Fail(kNoRateOrChannels);
      }
    }
    FailOpen(stream, false);
    if (failure_.Code() != TMediaError::kTagsOnly && failure_.Code() != TMediaError::kTooSlow) {
      failure_ = TMediaError::kNotSound;
    }
    return nullptr;
  }
  // Only our stream is read; the others (cover pictures, say) are dropped by the demuxer.
  for (unsigned i = 0; i < format->nb_streams; ++i) {
    if (static_cast<int>(i) != stream) format->streams[i]->discard = AVDISCARD_ALL;
  }
  // MPEG layers 1 and 2 have a fixed-point decoder first in FFmpeg's list, which dithers
  // with a state carried from the file's start: no seek could give the samples a play from
  // the start gives. The floating-point one (already the first for layer 3) has no such state.
  if (codec->id == AV_CODEC_ID_MP1 || codec->id == AV_CODEC_ID_MP2) {
    const AVCodec* exact =
        avcodec_find_decoder_by_name(codec->id == AV_CODEC_ID_MP1 ? "mp1float" : "mp2float");
    if (exact != nullptr) codec = exact;
  }
  TDemuxer demux(std::move(format), stream);
  TPacketDecoder decoder(codec, demux.Stream());
  if (demux.Packet() == nullptr) return Fail(TMediaError::kNoMemory);
  ret = decoder.Open();
  const AVCodecParameters* par = demux.Stream()->codecpar;
  const std::string name = CodecName(par->codec_id, par->codec_tag);
  if (ret == AVERROR(ENOMEM)) return Fail(TMediaError::kNoMemory);
  if (ret < 0) return Fail({TMediaError::kDamaged, "its " + name + " sound cannot be set up"});
  const AVCodecContext& context = decoder.Context();
  const int channels = context.ch_layout.nb_channels;
  if (context.sample_rate <= 0 || channels <= 0) return Fail(kNoRateOrChannels);
  // A rate no sound card plays is a damaged field, not sound: refused here, for every
  // reader, before anything is sized by it.
  if (context.sample_rate < TSoundReader::kMinRate ||
      context.sample_rate > TSoundReader::kMaxRate) {
    return Fail(
        {TMediaError::kDamaged,
         "its sample rate of " + std::to_string(context.sample_rate) + " Hz is impossible"});
  }
  const int bits = av_get_bits_per_sample(context.codec_id);
  const bool pcm = context.codec_id >= AV_CODEC_ID_PCM_S16LE &&
                   context.codec_id < AV_CODEC_ID_ADPCM_IMA_QT && bits > 0 &&
                   par->block_align == channels * bits / 8;
  const ReaderFactory make = ReaderFor({demux, context, pcm}).make;

  // Measuring may read the whole file: it takes as long as it goes on reading.
  file_->EndHeader();
  TSoundFile& file = *file_;
  bool measured = false;
  auto reader = make(std::move(file_), std::move(demux), std::move(decoder), &measured);
  if (file.TimedOut()) return Fail(TMediaError::kTooSlow);
  if (!measured) {
    // Any bytes of plain samples decode: when none did, not one whole sample is there.
    if (pcm) return Fail(TMediaError::kNoSound);
    return Fail({TMediaError::kSoundDamaged, name});
  }
  // Opening a file that has nothing to play would look like success and play nothing.
  if (reader->FrameCount() == 0) {
    return Fail(HoldsOnlyTags(file, file.OpenSize()) ? TMediaError::kTagsOnly
                                                     : TMediaError::kNoSound);
  }
  file.EndOpen();
  if (!reader->Seek(0)) {
    return Fail({TMediaError::kCannotRead, "its start cannot be read again"});
  }
  return reader;
}
