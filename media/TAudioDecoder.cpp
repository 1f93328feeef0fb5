#include "TAudioDecoder.h"

#include "TMpegAudioScanner.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/intreadwrite.h>
#include <libswresample/swresample.h>
}

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

namespace {

constexpr int kIoBufferBytes = 1 << 16;

// How far before a seek target decoding starts: MP3 frames lean on up to half a kilobyte of
// earlier data and WMA frames overlap their neighbours, so the first frames after a jump are
// wrong. 200 ms of decoding that we throw away makes the frames we keep those of a play from
// the start.
constexpr std::int64_t kPrerollDivisor = 5;

// The buffers raw MPEG audio is read through: a large one walks the whole file once at the
// open, a small one feeds the decoder a frame at a time.
constexpr std::size_t kScanBufferBytes = 1 << 18;
constexpr std::size_t kFrameBufferBytes = 1 << 15;
constexpr std::int64_t kMaxFrameBytes = 2881;

// The MP3 decoders' own delay, which FFmpeg adds to the encoder's when it trims the front.
constexpr int kDecoderDelay = 528 + 1;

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

// The size of an ID3v2 tag at the start of `head`, header and footer included; 0 if none.
std::int64_t Id3v2Size(const std::uint8_t* head, std::size_t n) {
  if (n < 10 || std::memcmp(head, "ID3", 3) != 0) return 0;
  std::int64_t size = 0;
  for (int i = 6; i < 10; ++i) size = (size << 7) | (head[i] & 0x7F);
  return size + 10 + ((head[5] & 0x10) != 0 ? 10 : 0);
}

}  // namespace

TAudioDecoder::TAudioDecoder(std::atomic<std::uint64_t>* bytesRead)
    : bytesRead_(bytesRead != nullptr ? bytesRead : &ownBytes_) {}

void TAudioDecoder::StopCounting() {
  bytesRead_ = &ownBytes_;
  if (frames_) frames_->CountInto(&ownBytes_);
}

TAudioDecoder::~TAudioDecoder() {
  Close();
}

void TAudioDecoder::Close() {
  swr_free(&swr_);
  av_frame_free(&frame_);
  av_packet_free(&packet_);
  avcodec_free_context(&codec_);
  avformat_close_input(&format_);
  if (io_ != nullptr) {
    av_freep(&io_->buffer);
    avio_context_free(&io_);
  }
  frames_.reset();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  marks_.clear();
  markPts_.clear();
  frontSkips_.clear();
  swrFormat_ = -1;
  swrChannels_ = 0;
  frameCount_ = 0;
  otherRate_.clear();
}

bool TAudioDecoder::Fail(int code, std::string detail) {
  failure_ = TMediaError(code, std::move(detail));
  deadlineSet_ = false;
  Close();
  return false;
}

bool TAudioDecoder::Expired() {
  if (!deadlineSet_ || timedOut_) return timedOut_;
  const auto now = std::chrono::steady_clock::now();
  const std::uint64_t read = bytesRead_->load();
  if (read != progressBytes_) {
    progressBytes_ = read;
    lastProgress_ = now;
  }
  if (headerPhase_ && (read - headerStartBytes_ > kHeaderBytes || headerCalls_ > kHeaderCalls)) {
    headerTooLong_ = timedOut_ = true;
  }
  if (now - lastProgress_ > kStallLimit) timedOut_ = true;
  return timedOut_;
}

int TAudioDecoder::Interrupt(void* self) {
  return static_cast<TAudioDecoder*>(self)->Expired() ? 1 : 0;
}

int TAudioDecoder::ReadIo(void* self, std::uint8_t* buffer, int size) {
  auto* d = static_cast<TAudioDecoder*>(self);
  if (d->headerPhase_) ++d->headerCalls_;
  if (d->Expired()) return AVERROR_EXIT;
  while (true) {
    const ssize_t n = ::read(d->fd_, buffer, static_cast<std::size_t>(size));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return AVERROR(errno);
    if (n == 0) return AVERROR_EOF;
    *d->bytesRead_ += static_cast<std::uint64_t>(n);
    return static_cast<int>(n);
  }
}

std::int64_t TAudioDecoder::SeekIo(void* self, std::int64_t offset, int whence) {
  auto* d = static_cast<TAudioDecoder*>(self);
  if (d->headerPhase_ && (++d->headerCalls_ > kHeaderCalls && d->Expired())) return AVERROR_EXIT;
  if (whence == AVSEEK_SIZE) {
    struct stat info {};
    return ::fstat(d->fd_, &info) == 0 ? info.st_size : AVERROR(errno);
  }
  const off_t at = ::lseek(d->fd_, offset, whence & ~AVSEEK_FORCE);
  return at < 0 ? AVERROR(errno) : at;
}

bool TAudioDecoder::HoldsOnlyTags(std::int64_t size) {
  // ID3v2 tags in front, ID3v1 and APEv2 tags at the end, and between them nothing but the
  // zeros (or ones) that tag writers pad with.
  TMpegAudioScanner scanner(fd_, kFrameBufferBytes, bytesRead_);
  std::int64_t at = 0;
  std::uint8_t h[10];
  while (at < size && ::pread(fd_, h, sizeof h, at) == static_cast<ssize_t>(sizeof h)) {
    const std::int64_t tag = Id3v2Size(h, sizeof h);
    if (tag == 0) break;
    at += tag;
  }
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

bool TAudioDecoder::FailOpen(int code, bool formatKnown) {
  if (timedOut_) return Fail(headerTooLong_ ? TMediaError::kDamaged : TMediaError::kTooSlow);
  if (code == AVERROR(EACCES) || code == AVERROR(EIO)) {
    return Fail(TMediaError::kCannotRead, std::strerror(AVUNERROR(code)));
  }
  // Look at the first bytes ourselves: FFmpeg's reasons ("Invalid argument", "Cannot
  // allocate memory") would mislead here.
  std::uint8_t head[16] = {};
  const ssize_t n = ::pread(fd_, head, sizeof head, 0);
  struct stat info {};
  ::fstat(fd_, &info);
  if (HoldsOnlyTags(info.st_size)) return Fail(TMediaError::kTagsOnly);
  const bool known =
      formatKnown ||
      (n >= 12 && std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0) ||
      (n >= 4 && AV_RL32(head) == 0x75B22630U);  // the ASF header object
  // FFmpeg's readers answer a size field they cannot believe with "out of memory".
  return Fail(known || code == AVERROR(ENOMEM) ? TMediaError::kDamaged : TMediaError::kNotSound);
}

bool TAudioDecoder::Open(const std::string& path) {
  Close();
  failure_ = {};
  timedOut_ = false;
  // FFmpeg logs to stderr by default; a player's terminal is not the place for a
  // demuxer's remarks, and every failure we care about comes back as an error code.
  av_log_set_level(AV_LOG_QUIET);

  // Our own descriptor, checked before anything reads it: a pipe or a device would block or
  // never end. Non-blocking only for the open itself (a FIFO's open waits for a writer).
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) return Fail(TMediaError::kCannotRead, std::strerror(errno));
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return Fail(TMediaError::kNotRegular);
  if (info.st_size == 0) return Fail(TMediaError::kEmptyFile);
  openSize_ = info.st_size;
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);

  deadlineSet_ = true;
  headerPhase_ = true;
  headerTooLong_ = false;
  headerStartBytes_ = progressBytes_ = bytesRead_->load();
  headerCalls_ = 0;
  lastProgress_ = std::chrono::steady_clock::now();
  auto* buffer = static_cast<std::uint8_t*>(av_malloc(kIoBufferBytes));
  if (buffer != nullptr) {
    io_ = avio_alloc_context(buffer, kIoBufferBytes, 0, this, &ReadIo, nullptr, &SeekIo);
    if (io_ == nullptr) av_free(buffer);
  }
  format_ = avformat_alloc_context();
  if (io_ == nullptr || format_ == nullptr) return Fail(TMediaError::kNoMemory);
  format_->pb = io_;
  format_->interrupt_callback.callback = &Interrupt;
  format_->interrupt_callback.opaque = this;
  format_->probesize = 1 << 20;
  // The path only lends its extension to the format guess; the bytes come from our
  // descriptor, so nothing in a file name is ever read as a protocol.
  int ret = avformat_open_input(&format_, path.c_str(), nullptr, nullptr);
  if (ret < 0) return FailOpen(ret, false);
  ret = avformat_find_stream_info(format_, nullptr);
  if (ret < 0 || timedOut_) return FailOpen(ret, true);
  const AVCodec* decoder = nullptr;
  stream_ = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
  if (stream_ == AVERROR_DECODER_NOT_FOUND) {
    const int any = av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    const AVCodecParameters* par = any >= 0 ? format_->streams[any]->codecpar : nullptr;
    if (par == nullptr) return Fail(TMediaError::kNoCodec);
    // A format tag we do decode, with fields no such sound has (PCM of 51 bits, say), is a
    // damaged header, not an unknown format.
    const AVCodecID tagged = av_codec_get_id(RiffTags(), par->codec_tag);
    if (par->codec_id == AV_CODEC_ID_NONE && tagged != AV_CODEC_ID_NONE &&
        avcodec_find_decoder(tagged) != nullptr) {
      return Fail(TMediaError::kDamaged, "its format fields are impossible");
    }
    return Fail(TMediaError::kNoCodec, CodecName(par->codec_id, par->codec_tag));
  }
  if (stream_ < 0) {
    FailOpen(stream_, false);
    if (failure_.Code() != TMediaError::kTagsOnly && failure_.Code() != TMediaError::kTooSlow) {
      failure_ = TMediaError::kNotSound;
    }
    return false;
  }
  // Only our stream is read; the others (cover pictures, say) are dropped by the demuxer.
  for (unsigned i = 0; i < format_->nb_streams; ++i) {
    if (static_cast<int>(i) != stream_) format_->streams[i]->discard = AVDISCARD_ALL;
  }
  AVStream* stream = format_->streams[stream_];
  // MPEG layers 1 and 2 have a fixed-point decoder first in FFmpeg's list, which dithers
  // with a state carried from the file's start: no seek could give the samples a play from
  // the start gives. The floating-point one (already the first for layer 3) has no such state.
  if (decoder->id == AV_CODEC_ID_MP1 || decoder->id == AV_CODEC_ID_MP2) {
    const AVCodec* exact =
        avcodec_find_decoder_by_name(decoder->id == AV_CODEC_ID_MP1 ? "mp1float" : "mp2float");
    if (exact != nullptr) decoder = exact;
  }
  decoderDef_ = decoder;
  packet_ = av_packet_alloc();
  frame_ = av_frame_alloc();
  if (packet_ == nullptr || frame_ == nullptr) return Fail(TMediaError::kNoMemory);
  ret = OpenCodec();
  const std::string name = CodecName(stream->codecpar->codec_id, stream->codecpar->codec_tag);
  if (ret == AVERROR(ENOMEM)) return Fail(TMediaError::kNoMemory);
  if (ret < 0) return Fail(TMediaError::kDamaged, "its " + name + " sound cannot be set up");
  rate_ = codec_->sample_rate;
  channels_ = codec_->ch_layout.nb_channels;
  if (rate_ <= 0 || channels_ <= 0) {
    return Fail(TMediaError::kDamaged, "it gives no sample rate or channel count");
  }
  outChannels_ = std::min(channels_, 2);
  decoded_.reserve(static_cast<std::size_t>(1 << 15) * static_cast<std::size_t>(outChannels_));
  pending_.reserve(decoded_.capacity());

  const AVCodecID id = codec_->codec_id;
  const bool mpeg = id == AV_CODEC_ID_MP1 || id == AV_CODEC_ID_MP2 || id == AV_CODEC_ID_MP3;
  const int bits = av_get_bits_per_sample(id);
  const bool pcm = id >= AV_CODEC_ID_PCM_S16LE && id < AV_CODEC_ID_ADPCM_IMA_QT && bits > 0 &&
                   stream->codecpar->block_align == channels_ * bits / 8;
  if (mpeg && std::strcmp(format_->iformat->name, "mp3") == 0) {
    measure_ = Measure::Packets;
    mpegLayer_ = id == AV_CODEC_ID_MP1 ? 1 : id == AV_CODEC_ID_MP2 ? 2 : 3;
  } else if (pcm && stream->duration > 0 && std::strcmp(format_->iformat->name, "wav") == 0) {
    measure_ = Measure::Header;
  } else {
    measure_ = Measure::Decode;
  }
  // WMA fills quiet bands with noise from a generator that runs from the file's start, so
  // no decoding begun later gives the same samples: its seeks decode from the start (the
  // open decoded the whole file already; a seek costs at most that).
  seekFromStart_ = id == AV_CODEC_ID_WMAV1 || id == AV_CODEC_ID_WMAV2;
  byteSeek_ = std::strcmp(format_->iformat->name, "wav") == 0;
  // Measuring may read the whole file: it takes as long as it goes on reading.
  headerPhase_ = false;
  const bool measured = measure_ == Measure::Header    ? MeasureByHeader()
                        : measure_ == Measure::Packets ? MeasureByFrames(info.st_size)
                                                       : MeasureByDecoding();
  if (timedOut_) return Fail(TMediaError::kTooSlow);
  if (!measured) {
    // Any bytes of plain samples decode: when none did, not one whole sample is there.
    if (pcm) return Fail(TMediaError::kNoSound);
    return Fail(TMediaError::kSoundDamaged, name);
  }
  // Opening a file that has nothing to play would look like success and play nothing.
  if (frameCount_ == 0) {
    return Fail(HoldsOnlyTags(info.st_size) ? TMediaError::kTagsOnly : TMediaError::kNoSound);
  }
  deadlineSet_ = false;
  if (!Seek(0)) return Fail(TMediaError::kCannotRead, "its start cannot be read again");
  return true;
}

int TAudioDecoder::OpenCodec() {
  avcodec_free_context(&codec_);
  swr_free(&swr_);
  swrFormat_ = -1;
  codec_ = avcodec_alloc_context3(decoderDef_);
  if (codec_ == nullptr) return AVERROR(ENOMEM);
  AVStream* stream = format_->streams[stream_];
  int ret = avcodec_parameters_to_context(codec_, stream->codecpar);
  if (ret < 0) return ret;
  codec_->pkt_timebase = stream->time_base;
  return avcodec_open2(codec_, decoderDef_, nullptr);
}

bool TAudioDecoder::MeasureByHeader() {
  AVStream* stream = format_->streams[stream_];
  const std::int64_t declared = av_rescale_q(stream->duration, stream->time_base, {1, rate_});
  // The first packet says where the samples start, and its timestamp is frame 0.
  std::int64_t start = -1;
  while (start < 0 && av_read_frame(format_, packet_) >= 0) {
    if (packet_->stream_index == stream_) {
      start = packet_->pos;
      zeroPts_ = packet_->pts;
      haveZeroPts_ = zeroPts_ != AV_NOPTS_VALUE;
    }
    av_packet_unref(packet_);
  }
  if (start < 0) {
    frameCount_ = 0;
    return true;  // a header that announces samples the file does not have: length 0
  }
  // A data size larger than the file (cut short, or a size field left at its maximum)
  // counts only the frames that are there.
  const std::int64_t size = avio_size(format_->pb);
  const std::int64_t present = size > start ? (size - start) / stream->codecpar->block_align : 0;
  frameCount_ = std::max<std::int64_t>(std::min(declared, present), 0);
  return true;
}

bool TAudioDecoder::MeasureByFrames(std::int64_t fileSize) {
  // FFmpeg's reader has found where the frames start (past ID3v2 tags, the encoder's tag
  // frame and junk in front), and its first packet says how much of the front is the
  // encoder's delay.
  std::int64_t start = -1;
  std::int64_t startSkip = 0;
  while (start < 0 && !Expired() && av_read_frame(format_, packet_) >= 0) {
    if (packet_->stream_index == stream_) {
      start = std::max<std::int64_t>(packet_->pos, 0);
      std::size_t sideSize = 0;
      const std::uint8_t* skip =
          av_packet_get_side_data(packet_, AV_PKT_DATA_SKIP_SAMPLES, &sideSize);
      if (skip != nullptr && sideSize >= 8) startSkip = AV_RL32(skip);
    }
    av_packet_unref(packet_);
  }
  if (timedOut_) return false;
  if (start < 0) return true;  // no frame at all: nothing to play, length 0

  // From there we walk the frame headers ourselves: the same frames the reader's packets
  // would give, at a small part of the cost.
  TMpegAudioScanner scanner(fd_, kScanBufferBytes, bytesRead_);
  soundEnd_ = std::max(scanner.SoundEnd(fileSize), start);
  TMpegAudioScanner::Header stream;
  stream.layer = mpegLayer_;
  stream.rate = rate_;
  stream.channels = channels_;
  // The sound's kind is that of its first frame (FFmpeg's guess may come from later ones).
  {
    const std::uint8_t* head = nullptr;
    TMpegAudioScanner::Header first;
    if (scanner.Read(start, 4, &head) == 4 && TMpegAudioScanner::ParseHeader(head, &first) &&
        first.layer == mpegLayer_) {
      stream.rate = first.rate;
      stream.channels = first.channels;
    }
  }
  // A stream that changes its rate plays at the rate that holds the most of its time, and
  // the rest is damage to it: silence of its own length. So the frames' places wait until
  // every frame's rate is known.
  std::vector<std::uint8_t> rates;              // each frame's, as an index into `seconds`
  std::vector<std::pair<int, double>> seconds;  // per rate
  int channels = 0;                             // the most any frame has
  const bool walked = scanner.Scan(
      start, soundEnd_, stream,
      [&](std::int64_t pos, const TMpegAudioScanner::Header& h) {
        marks_.push_back({pos, h.samples});
        auto it = std::find_if(seconds.begin(), seconds.end(),
                               [&](const auto& r) { return r.first == h.rate; });
        if (it == seconds.end()) it = seconds.insert(seconds.end(), {h.rate, 0.0});
        it->second += static_cast<double>(h.samples) / h.rate;
        rates.push_back(static_cast<std::uint8_t>(it - seconds.begin()));
        channels = std::max(channels, h.channels);
      },
      [this] { return Expired(); });
  if (!seconds.empty()) {
    rate_ = std::max_element(seconds.begin(), seconds.end(), [](const auto& a, const auto& b) {
              return a.second < b.second;
            })->first;
  }
  std::int64_t raw = 0;  // frames the kept frames decode to, before any are dropped
  std::int64_t carry = 0;
  for (std::size_t i = 0; i < marks_.size(); ++i) {
    const std::int64_t samples = std::exchange(marks_[i].first, raw);
    const int rate = seconds[rates[i]].first;
    if (rate == rate_) {
      raw += samples;
      continue;
    }
    carry += samples * rate_;
    raw += carry / rate;
    carry %= rate;
    if (!otherRate_.empty() && otherRate_.back().second == i) {
      ++otherRate_.back().second;
    } else {
      otherRate_.emplace_back(i, i + 1);
    }
  }
  if (!walked || timedOut_) return false;
  // A stream that changes its channel mode plays in stereo throughout.
  outChannels_ = std::max(outChannels_, channels);

  // The encoder's delay is dropped from the front and its padding from the back, by our own
  // count, and only where the reader took the same tag (the delays agree). The padding ends
  // the frame the tag counts last, and comes off the end as far as the file reaches that
  // frame, counting every piece FFmpeg's reader would hand out, as its timestamps do: a
  // file cut short plays all the frames it has.
  std::int64_t endSkip = 0;
  const TMpegAudioScanner::EncoderTag tag = scanner.ReadEncoderTag(soundEnd_);
  if (tag.found && tag.frames > 0 && startSkip == tag.delay + kDecoderDelay &&
      start >= tag.at + tag.bytes && !marks_.empty()) {
    const std::int64_t perFrame = raw / static_cast<std::int64_t>(marks_.size());
    const std::int64_t reached = std::min(scanner.Pieces(), tag.frames) * perFrame;
    endSkip =
        std::clamp<std::int64_t>(reached - (tag.frames * perFrame - tag.padding + kDecoderDelay), 0,
                                 std::max(tag.padding - kDecoderDelay, 0));
  }
  frameCount_ = std::max<std::int64_t>(raw - startSkip - endSkip, 0);
  for (std::size_t i = 0; i < marks_.size(); ++i) {
    Mark& m = marks_[i];
    if (m.first < startSkip) frontSkips_.push_back({i, startSkip - m.first});
    m.first = std::clamp<std::int64_t>(m.first - startSkip, 0, frameCount_);
  }
  drainFirst_ = frameCount_;
  frames_ = std::make_unique<TMpegAudioScanner>(fd_, kFrameBufferBytes, bytesRead_);
  // Learn that the content decodes at all, from the first frames that do.
  for (std::size_t i = 0; i < marks_.size() && i < 64; ++i) {
    bool decodes = false;
    if (ReadFrame(i) && avcodec_send_packet(codec_, packet_) >= 0 &&
        avcodec_receive_frame(codec_, frame_) >= 0) {
      decodes = true;
    }
    av_frame_unref(frame_);
    av_packet_unref(packet_);
    if (decodes) return true;
  }
  return marks_.empty();
}

bool TAudioDecoder::ReadFrame(std::size_t mark) {
  av_packet_unref(packet_);
  const std::int64_t at = marks_[mark].pos;
  const std::uint8_t* bytes = nullptr;
  std::int64_t n = frames_->Read(at, std::min(kMaxFrameBytes, soundEnd_ - at), &bytes);
  TMpegAudioScanner::Header h;
  if (n < 4 || !TMpegAudioScanner::ParseHeader(bytes, &h)) return false;  // the file changed
  n = std::min<std::int64_t>(n, h.bytes);
  if (av_new_packet(packet_, static_cast<int>(n)) < 0) return false;
  std::memcpy(packet_->data, bytes, static_cast<std::size_t>(n));
  return true;
}

bool TAudioDecoder::MeasureByDecoding() {
  std::int64_t decoded = 0;
  auto receive = [&] {
    while (avcodec_receive_frame(codec_, frame_) >= 0) {
      if (frame_->sample_rate == rate_ && frame_->ch_layout.nb_channels == channels_) {
        decoded += frame_->nb_samples;
      }
      av_frame_unref(frame_);
    }
  };
  while (!Expired() && av_read_frame(format_, packet_) >= 0) {
    if (packet_->stream_index == stream_) {
      marks_.push_back({packet_->pos, decoded});
      markPts_.push_back(packet_->pts != AV_NOPTS_VALUE ? packet_->pts : packet_->dts);
      if (avcodec_send_packet(codec_, packet_) >= 0) receive();
    }
    av_packet_unref(packet_);
  }
  if (timedOut_) return false;
  drainFirst_ = decoded;
  if (avcodec_send_packet(codec_, nullptr) >= 0) receive();
  frameCount_ = decoded;
  // A WAV's `fact` chunk names the true sample count of block-coded sound (ADPCM); the last
  // block is padded past it. FFmpeg reads it as the stream's duration but decodes the
  // padding too.
  AVStream* stream = format_->streams[stream_];
  if (std::strcmp(format_->iformat->name, "wav") == 0 && stream->duration > 0 && !marks_.empty()) {
    const std::int64_t fact = av_rescale_q(stream->duration, stream->time_base, {1, rate_});
    const std::int64_t lastBlock = decoded - marks_.back().first;
    if (fact < decoded && decoded - fact < lastBlock) frameCount_ = fact;
  }
  if (marks_.empty()) return true;
  return decoded > 0;
}

std::int64_t TAudioDecoder::SkipOf(std::size_t mark) const {
  for (const FrontSkip& s : frontSkips_) {
    if (s.mark == mark) return s.frames;
  }
  return 0;
}

bool TAudioDecoder::AtOtherRate(std::size_t mark) const {
  const auto run = std::upper_bound(
      otherRate_.begin(), otherRate_.end(), mark,
      [](std::size_t m, const std::pair<std::size_t, std::size_t>& r) { return m < r.first; });
  return run != otherRate_.begin() && mark < std::prev(run)->second;
}

std::int64_t TAudioDecoder::CountOf(std::size_t mark) const {
  const std::int64_t next = mark + 1 < marks_.size() ? marks_[mark + 1].first : drainFirst_;
  return std::max<std::int64_t>(std::min(next, frameCount_) - marks_[mark].first, 0);
}

std::size_t TAudioDecoder::MarkAt(const AVPacket* packet) const {
  // Containers put several packets at one position (an ASF packet holds several payloads):
  // their timestamps tell them apart.
  const std::int64_t pts = packet->pts != AV_NOPTS_VALUE ? packet->pts : packet->dts;
  auto matches = [&](std::size_t i) {
    return marks_[i].pos == packet->pos && (markPts_.empty() || markPts_[i] == pts);
  };
  if (cursor_ < marks_.size() && matches(cursor_)) return cursor_;
  auto it = std::lower_bound(marks_.begin(), marks_.end(), packet->pos,
                             [](const Mark& m, std::int64_t p) { return m.pos < p; });
  for (; it != marks_.end() && it->pos == packet->pos; ++it) {
    const auto i = static_cast<std::size_t>(it - marks_.begin());
    if (matches(i)) return i;
  }
  return marks_.size();
}

bool TAudioDecoder::Seek(std::int64_t frame) {
  pending_.clear();
  pendingFrom_ = 0;
  gap_ = 0;
  ended_ = false;
  landing_ = true;
  discardBefore_ = frame;
  nextIndex_ = frame;
  if (frameCount_ == 0) {
    ended_ = true;
    return true;
  }
  if (measure_ == Measure::Header) return SeekByTimestamps(frame);
  if (marks_.empty()) {
    ended_ = true;
    gap_ = frameCount_ - frame;
    return true;
  }
  const std::int64_t start = frame - rate_ / kPrerollDivisor;
  std::size_t m = 0;
  if (start > 0 && !seekFromStart_) {
    const auto it = std::upper_bound(marks_.begin(), marks_.end(), start,
                                     [](std::int64_t f, const Mark& k) { return f < k.first; });
    m = it == marks_.begin() ? 0 : static_cast<std::size_t>(it - marks_.begin()) - 1;
    // And one packet more: the first packet after a jump decodes without what the one
    // before it left in the decoder (a WMA frame begun there, say), however long it is.
    if (m > 0) --m;
    if (measure_ == Measure::Packets && mpegLayer_ == 3) {
      const auto at = std::upper_bound(marks_.begin(), marks_.end(), frame,
                                       [](std::int64_t f, const Mark& k) { return f < k.first; });
      m = std::min(m, ReservoirStart(static_cast<std::size_t>(at - marks_.begin()) - 1));
    }
  }
  fromStart_ = m == 0;
  return SeekToMark(m);
}

std::size_t TAudioDecoder::ReservoirStart(std::size_t first) const {
  // A layer 3 frame may begin its data up to 511 bytes (255 at the lower rates) back, in the
  // frames before it, after their headers and side information. The two frames before the
  // first one kept must find theirs, however small the frames are.
  const bool lsf = rate_ < 32000;
  const std::int64_t reach = lsf ? 255 : 511;
  // A stream that changes its channel mode may have the stereo frames' larger side
  // information anywhere: counting it for every frame reaches back far enough.
  const int channels = std::max(channels_, outChannels_);
  const std::int64_t overhead =
      4 + 2 + (lsf ? (channels == 1 ? 9 : 17) : (channels == 1 ? 17 : 32));
  const std::size_t need = first > 2 ? first - 2 : 0;
  std::size_t m = need;
  while (m > 0 &&
         marks_[need].pos - marks_[m].pos - static_cast<std::int64_t>(need - m) * overhead <
             reach) {
    --m;
  }
  return m;
}

bool TAudioDecoder::SeekToMark(std::size_t m) {
  int ret = -1;
  if (measure_ == Measure::Packets) {
    ret = 0;  // the frames are read from their own bytes
  } else if (byteSeek_) {
    // WAV keeps no state between packets: a jump to the packet's bytes is exact.
    ret = av_seek_frame(format_, stream_, marks_[m].pos, AVSEEK_FLAG_BYTE);
  } else if (markPts_[m] != AV_NOPTS_VALUE) {
    ret = avformat_seek_file(format_, stream_, INT64_MIN, markPts_[m], markPts_[m], 0);
    if (ret < 0) ret = av_seek_frame(format_, stream_, markPts_[m], AVSEEK_FLAG_BACKWARD);
  }
  // A fresh decoder, as for the first play: a flush leaves some decoders (WMA's overlap
  // buffer) holding the end of what they decoded last, and the landing may be the start.
  if (OpenCodec() < 0) ret = -1;
  cursor_ = m;
  if (ret < 0) {
    // Cannot be positioned: silence to the end keeps the position moving.
    ended_ = true;
    gap_ = frameCount_ - discardBefore_;
    return false;
  }
  return true;
}

bool TAudioDecoder::SeekByTimestamps(std::int64_t frame) {
  needSync_ = true;
  AVStream* stream = format_->streams[stream_];
  const std::int64_t ts =
      (haveZeroPts_ ? zeroPts_ : 0) + av_rescale_q(frame, AVRational{1, rate_}, stream->time_base);
  int ret = avformat_seek_file(format_, stream_, INT64_MIN, ts, ts, 0);
  if (ret < 0) ret = av_seek_frame(format_, stream_, ts, AVSEEK_FLAG_BACKWARD);
  avcodec_flush_buffers(codec_);
  if (ret < 0) {
    ended_ = true;
    gap_ = frameCount_ - frame;
    return false;
  }
  return true;
}

bool TAudioDecoder::NextPacket() {
  while (av_read_frame(format_, packet_) >= 0) {
    if (packet_->stream_index == stream_) return true;
    av_packet_unref(packet_);
  }
  return false;
}

bool TAudioDecoder::SetUpConverter(const AVFrame* frame) {
  if (swr_ != nullptr && swrFormat_ == frame->format &&
      swrChannels_ == frame->ch_layout.nb_channels) {
    return true;
  }
  swr_free(&swr_);
  AVChannelLayout in{};
  if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
    av_channel_layout_default(&in, frame->ch_layout.nb_channels);
  } else if (av_channel_layout_copy(&in, &frame->ch_layout) < 0) {
    return false;
  }
  AVChannelLayout out{};
  av_channel_layout_default(&out, std::min(frame->ch_layout.nb_channels, 2));
  const int ret =
      swr_alloc_set_opts2(&swr_, &out, AV_SAMPLE_FMT_S16, rate_, &in,
                          static_cast<AVSampleFormat>(frame->format), rate_, 0, nullptr);
  av_channel_layout_uninit(&in);
  av_channel_layout_uninit(&out);
  if (ret < 0 || swr_init(swr_) < 0) {
    swr_free(&swr_);
    return false;
  }
  swrFormat_ = frame->format;
  swrChannels_ = frame->ch_layout.nb_channels;
  return true;
}

bool TAudioDecoder::ConvertFrame() {
  // A stray header in damaged data can name another rate or layout: not this sound. Raw
  // MPEG audio is walked frame by frame, and a change of channel mode there is the sound's.
  const int channels = frame_->ch_layout.nb_channels;
  if (frame_->sample_rate != rate_) return false;
  if (channels != channels_ && (measure_ != Measure::Packets || channels > outChannels_)) {
    return false;
  }
  if (!SetUpConverter(frame_)) return false;
  // The converter keeps the frame's own channels (more than two mixed down to two); a mono
  // frame of a stereo sound then takes its sample on both channels.
  const auto own = static_cast<std::size_t>(std::min(channels, 2));
  const auto out = static_cast<std::size_t>(outChannels_);
  const int count = frame_->nb_samples;
  const std::size_t at = decoded_.size();
  decoded_.resize(at + static_cast<std::size_t>(count) * out);
  auto* to = reinterpret_cast<std::uint8_t*>(decoded_.data() + at);
  const int done =
      swr_convert(swr_, &to, count, const_cast<const std::uint8_t**>(frame_->extended_data), count);
  const auto n = static_cast<std::size_t>(std::max(done, 0));
  if (own < out) {
    std::int16_t* samples = decoded_.data() + at;
    for (std::size_t i = n; i-- > 0;) {
      for (std::size_t c = 0; c < out; ++c) samples[i * out + c] = samples[i];
    }
  }
  decoded_.resize(at + n * out);
  return done >= 0;
}

void TAudioDecoder::DecodePacket(const AVPacket* packet) {
  // A packet the decoder refuses, or whose frame fails, gives nothing here; the caller
  // places silence in its stead.
  if (avcodec_send_packet(codec_, packet) < 0) return;
  while (avcodec_receive_frame(codec_, frame_) >= 0) {
    ConvertFrame();
    av_frame_unref(frame_);
  }
}

void TAudioDecoder::Place(std::int64_t first, std::int64_t skip, std::int64_t count) {
  const auto channels = static_cast<std::size_t>(outChannels_);
  const std::int64_t have = static_cast<std::int64_t>(decoded_.size() / channels) - skip;
  if (first > nextIndex_) {
    // Packets that should have come did not (the file changed under us): silence.
    gap_ += first - std::max(nextIndex_, discardBefore_) > 0
                ? first - std::max(nextIndex_, discardBefore_)
                : 0;
    nextIndex_ = first;
  }
  std::int64_t from = std::max({nextIndex_, first, discardBefore_});
  const std::int64_t end = first + count;
  for (; from < end; ++from) {
    const std::int64_t k = from - first + skip;  // frame within decoded_
    if (k >= 0 && k < skip + have) {
      const std::int64_t run = std::min(end - from, skip + have - k);
      const auto* src = decoded_.data() + static_cast<std::size_t>(k) * channels;
      pending_.insert(pending_.end(), src, src + static_cast<std::size_t>(run) * channels);
      from += run - 1;
    } else {
      const std::int64_t run = end - from;
      pending_.insert(pending_.end(), static_cast<std::size_t>(run) * channels, 0);
      from += run - 1;
    }
  }
  nextIndex_ = std::max(nextIndex_, end);
}

bool TAudioDecoder::Refill() {
  pending_.clear();
  pendingFrom_ = 0;
  if (measure_ == Measure::Header) return RefillByTimestamps();
  if (measure_ == Measure::Packets) return RefillFrames();
  while (!ended_) {
    if (!NextPacket()) {
      decoded_.clear();
      if (measure_ == Measure::Decode) {
        DecodePacket(nullptr);
        if (!landing_ && (nextIndex_ >= drainFirst_ || !Cut())) {
          Place(drainFirst_, 0, frameCount_ - drainFirst_);
        }
      }
      ended_ = true;
      break;
    }
    const std::size_t m = MarkAt(packet_);
    if (m == marks_.size() && landing_ && !fromStart_) {
      // Landed on a packet the timeline does not know: start again from the first one.
      av_packet_unref(packet_);
      fromStart_ = true;
      SeekToMark(0);
      continue;
    }
    if (m == marks_.size()) {  // not in the timeline: not sound
      av_packet_unref(packet_);
      continue;
    }
    if (landing_) {
      landing_ = false;
      if (marks_[m].first > discardBefore_ && !fromStart_) {
        // Landed past the target: start again from the first packet, which is exact.
        av_packet_unref(packet_);
        fromStart_ = true;
        landing_ = true;
        SeekToMark(0);
        continue;
      }
      nextIndex_ = marks_[m].first;
    }
    decoded_.clear();
    DecodePacket(packet_);
    av_packet_unref(packet_);
    Place(marks_[m].first, SkipOf(m), CountOf(m));
    cursor_ = m + 1;
    if (!pending_.empty()) return true;
  }
  return Finish();
}

bool TAudioDecoder::Cut(std::int64_t before) const {
  struct stat info {};
  return ::fstat(fd_, &info) == 0 && info.st_size < openSize_ && info.st_size < before;
}

bool TAudioDecoder::Finish() {
  // The file gave out before its length. Cut short while it plays, its sound now ends
  // there; otherwise what it no longer gives plays as silence, as damage does.
  const std::int64_t from = std::max(nextIndex_, discardBefore_);
  if (from < frameCount_ && Cut()) frameCount_ = from;
  if (frameCount_ > from) gap_ += frameCount_ - from;
  nextIndex_ = std::max(nextIndex_, frameCount_);
  return !pending_.empty() || gap_ > 0;
}

bool TAudioDecoder::RefillFrames() {
  while (!ended_) {
    if (cursor_ >= marks_.size()) {
      ended_ = true;
      break;
    }
    const std::size_t m = cursor_++;
    if (landing_) {
      landing_ = false;
      nextIndex_ = marks_[m].first;
    }
    decoded_.clear();
    // A frame that does not decode plays as silence, as does one at another rate (never
    // given to the decoder, which would go on naming the old rate for a frame after it);
    // where the file no longer reaches, the sound ends.
    if (AtOtherRate(m)) {
      // silence
    } else if (ReadFrame(m)) {
      DecodePacket(packet_);
    } else if (Cut(marks_[m].pos + 4)) {
      ended_ = true;
      break;
    }
    av_packet_unref(packet_);
    Place(marks_[m].first, SkipOf(m), CountOf(m));
    if (!pending_.empty()) return true;
  }
  return Finish();
}

bool TAudioDecoder::RefillByTimestamps() {
  while (!ended_) {
    if (!NextPacket()) {
      ended_ = true;
      break;
    }
    decoded_.clear();
    DecodePacket(packet_);
    std::int64_t first = nextIndex_;
    if (needSync_) {
      const std::int64_t pts = packet_->pts;
      if (pts != AV_NOPTS_VALUE) {
        first = av_rescale_q_rnd(pts - (haveZeroPts_ ? zeroPts_ : 0),
                                 format_->streams[stream_]->time_base, AVRational{1, rate_},
                                 static_cast<AVRounding>(AV_ROUND_NEAR_INF));
      }
      needSync_ = false;
      nextIndex_ = first;
    }
    av_packet_unref(packet_);
    const auto count = static_cast<std::int64_t>(decoded_.size() / outChannels_);
    Place(first, 0, std::min(count, frameCount_ - first));
    if (!pending_.empty()) return true;
    if (nextIndex_ >= frameCount_) ended_ = true;
  }
  return Finish();
}

std::size_t TAudioDecoder::Read(std::int16_t* dst, std::size_t frames) {
  std::size_t written = 0;
  const auto channels = static_cast<std::size_t>(outChannels_);
  while (written < frames) {
    if (gap_ > 0) {
      const std::size_t n = std::min(static_cast<std::size_t>(gap_), frames - written);
      std::memset(dst + written * channels, 0, n * channels * sizeof(std::int16_t));
      gap_ -= static_cast<std::int64_t>(n);
      written += n;
      continue;
    }
    const std::size_t available = pending_.size() / channels - pendingFrom_;
    if (available > 0) {
      const std::size_t n = std::min(available, frames - written);
      std::memcpy(dst + written * channels, pending_.data() + pendingFrom_ * channels,
                  n * channels * sizeof(std::int16_t));
      pendingFrom_ += n;
      written += n;
      continue;
    }
    if (!Refill()) break;
  }
  return written;
}
