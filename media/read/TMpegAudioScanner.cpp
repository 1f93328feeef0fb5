#include "TMpegAudioScanner.h"

#include <algorithm>
#include <cstring>

#include "TSoundFile.h"

namespace {

std::uint32_t Be32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::uint32_t Le32(const std::uint8_t* p) {
  return std::uint32_t{p[3]} << 24 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[1]} << 8 | p[0];
}

}  // namespace

std::int64_t TMpegAudioScanner::Id3v2Size(const std::uint8_t* h) {
  if (std::memcmp(h, "ID3", 3) != 0 || h[3] == 0xFF || h[4] == 0xFF ||
      ((h[6] | h[7] | h[8] | h[9]) & 0x80) != 0) {
    return 0;
  }
  std::int64_t size = 0;
  for (int i = 6; i < 10; ++i) size = (size << 7) | h[i];
  return 10 + size + (h[3] == 4 && (h[5] & 0x10) != 0 ? 10 : 0);
}

bool TMpegAudioScanner::ParseHeader(const std::uint8_t* p, Header* h) {
  static constexpr short kKbps[2][3][15] = {
      {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
       {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
       {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
      {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
  static constexpr int kRates[3] = {44100, 48000, 32000};
  const std::uint32_t v = Be32(p);
  if ((v & 0xFFE00000U) != 0xFFE00000U) return false;
  const unsigned version = (v >> 19) & 3;  // 0: MPEG 2.5, 2: MPEG 2, 3: MPEG 1
  const unsigned layerBits = (v >> 17) & 3;
  const unsigned bitrate = (v >> 12) & 15;
  const unsigned rate = (v >> 10) & 3;
  if (version == 1 || layerBits == 0 || bitrate == 0 || bitrate == 15 || rate == 3) return false;
  const int lsf = version == 3 ? 0 : 1;
  h->layer = 4 - static_cast<int>(layerBits);
  h->rate = kRates[rate] >> (version == 3 ? 0 : version == 2 ? 1 : 2);
  h->channels = ((v >> 6) & 3) == 3 ? 1 : 2;
  const int kbps = kKbps[lsf][h->layer - 1][bitrate];
  const int padding = static_cast<int>((v >> 9) & 1);
  if (h->layer == 1) {
    h->bytes = (12000 * kbps / h->rate + padding) * 4;
    h->samples = 384;
  } else if (h->layer == 2) {
    h->bytes = 144000 * kbps / h->rate + padding;
    h->samples = 1152;
  } else {
    h->bytes = 144000 * kbps / (h->rate << lsf) + padding;
    h->samples = lsf != 0 ? 576 : 1152;
  }
  return true;
}

TMpegAudioScanner::TMpegAudioScanner(TSoundFile& file, std::size_t bufferBytes)
    // Two frames at the least, each with room for the header after it.
    : file_(file), buffer_(std::max<std::size_t>(bufferBytes, 2 * (kMaxFrameBytes + 4))) {}

std::int64_t TMpegAudioScanner::Fill(std::int64_t at, std::int64_t n) {
  n = std::min(n, static_cast<std::int64_t>(buffer_.size()));
  if (at < bufferAt_ || at + n > bufferAt_ + bufferBytes_) {
    ++reads_;
    bufferAt_ = at;
    bufferBytes_ = file_.ReadAt(buffer_.data(), static_cast<std::int64_t>(buffer_.size()), at);
  }
  return std::max<std::int64_t>(bufferAt_ + bufferBytes_ - at, 0);
}

std::int64_t TMpegAudioScanner::Read(std::int64_t at, std::int64_t n, const std::uint8_t** bytes) {
  const std::int64_t got = std::min(Fill(at, n), n);
  *bytes = Bytes(at);
  return got;
}

bool TMpegAudioScanner::Matches(std::int64_t at, const Header& stream, Header* h) const {
  return ParseHeader(Bytes(at), h) && h->layer == stream.layer && h->rate == stream.rate &&
         h->channels == stream.channels;
}

bool TMpegAudioScanner::Chained(std::int64_t at, std::int64_t end, int rate, int otherRate) {
  if (at >= end) return true;  // the last frame of the sound
  Header next;
  return Fill(at, 4) >= 4 && end - at >= 4 && ParseHeader(Bytes(at), &next) &&
         (next.rate == rate || next.rate == otherRate);
}

std::int64_t TMpegAudioScanner::SoundEnd(std::int64_t size) {
  std::int64_t end = size;
  std::uint8_t b[32] = {};
  if (end >= 128 && file_.ReadAt(b, 3, end - 128) == 3 && std::memcmp(b, "TAG", 3) == 0) {
    end -= 128;
  }
  // An APEv2 tag's footer gives the size of its items and footer, and says whether a header
  // of the same size comes before them.
  if (end >= 32 && file_.ReadAt(b, 32, end - 32) == 32 && std::memcmp(b, "APETAGEX", 8) == 0) {
    const std::int64_t bytes = Le32(b + 12) + ((Le32(b + 20) & 0x80000000U) != 0 ? 32 : 0);
    if (Le32(b + 12) >= 32 && bytes <= end) end -= bytes;
  }
  return end;
}

std::int64_t TMpegAudioScanner::SoundStart(std::int64_t end) {
  std::int64_t at = 0;
  std::uint8_t h[10];
  while (at < end && file_.ReadAt(h, sizeof h, at) == static_cast<std::int64_t>(sizeof h)) {
    const std::int64_t skip = Id3v2Size(h);
    if (skip == 0) break;
    at += skip;
  }
  return at;
}

TMpegAudioScanner::EncoderTag TMpegAudioScanner::ReadEncoderTag(std::int64_t end) {
  EncoderTag tag;
  const std::int64_t at = SoundStart(end);
  // Bytes past the end read as zeros, as they do for FFmpeg's reader.
  std::uint8_t t[192] = {};
  Header frame;
  if (file_.ReadAt(t, sizeof t, at) < 4 || !ParseHeader(t, &frame) || frame.layer != 3) return tag;
  const bool lsf = frame.samples == 576;
  const bool mono = frame.channels == 1;
  std::size_t p = 4 + (lsf ? (mono ? 9 : 17) : (mono ? 17 : 32));
  if (std::memcmp(t + p, "Xing", 4) != 0 && std::memcmp(t + p, "Info", 4) != 0) return tag;
  const std::uint32_t flags = Be32(t + p + 4);
  p += 8;
  std::uint32_t frames = 0;
  std::uint32_t bytes = 0;
  if ((flags & 1) != 0) frames = Be32(t + p), p += 4;
  if ((flags & 2) != 0) bytes = Be32(t + p), p += 4;
  if ((flags & 4) != 0) p += 100;  // the seek table
  if ((flags & 8) != 0) p += 4;    // the quality
  const std::uint8_t* version = t + p;
  p += 9 + 12;  // the encoder's name, then gains and flags
  if (std::memcmp(version, "LAME", 4) != 0 && std::memcmp(version, "Lavf", 4) != 0 &&
      std::memcmp(version, "Lavc", 4) != 0) {
    return tag;
  }
  const std::uint32_t delays = std::uint32_t{t[p]} << 16 | std::uint32_t{t[p + 1]} << 8 | t[p + 2];
  tag.found = true;
  tag.at = at;
  tag.bytes = frame.bytes;
  tag.delay = static_cast<int>(delays >> 12);
  tag.padding = static_cast<int>(delays & 4095);
  tag.frames = frames;
  // A stream much longer than the tag says is several files run together: its count is of
  // the first only.
  const std::int64_t rest = end > at + 4 ? end - at - 4 : 0;
  if (bytes != 0 && rest > bytes && rest - bytes > bytes / 16) tag.frames = 0;
  return tag;
}

bool TMpegAudioScanner::Scan(std::int64_t from, std::int64_t end, const Header& stream,
                             const std::function<void(std::int64_t, const Header&)>& frame,
                             const std::function<bool()>& expired) {
  std::int64_t pos = from;  // where the next piece starts: junk, then a frame
  int checked = -1;
  pieces_ = 0;
  while (pos + 4 <= end) {
    if (checked != reads_) {
      checked = reads_;
      if (expired()) return false;
    }
    // The first bytes from here that read as a header start the next frame.
    std::int64_t at = pos;
    Header h;
    bool found = false;
    while (!found && at + 4 <= end) {
      const std::int64_t have = std::min(Fill(at, 4), end - at);
      if (have < 4) break;  // the file is shorter than it was
      const std::uint8_t* b = Bytes(at);
      std::int64_t i = 0;
      while (i + 4 <= have) {
        const auto* ff = static_cast<const std::uint8_t*>(
            std::memchr(b + i, 0xFF, static_cast<std::size_t>(have - 3 - i)));
        if (ff == nullptr) {
          i = have - 3;
          break;
        }
        i = ff - b;
        if (ParseHeader(ff, &h)) {
          found = true;
          break;
        }
        ++i;
      }
      at += i;
    }
    if (!found) {
      ++pieces_;  // junk to the end
      break;
    }
    ++pieces_;
    // The frame runs its length, or to the end of the sound.
    std::int64_t frameEnd = std::min(at + h.bytes, end);
    frameEnd = at + std::min(Fill(at, frameEnd - at), frameEnd - at);
    // Keep it when it is of this stream; a header of another kind may still hide a frame of
    // this stream that ends where this piece ends (damaged data).
    Header k;
    bool kept = false;
    for (std::int64_t p = at; p + 4 <= frameEnd && !kept; ++p) {
      if (Matches(p, stream, &k) && (p == pos || p + k.bytes == frameEnd)) {
        frame(p, k);
        kept = true;
      }
    }
    // A frame of another kind is the stream changing its channel mode, layer or rate, not
    // damage, when it follows the last frame directly and the next frame (of the stream's
    // rate or its own) follows it: stray headers in junk do not chain like that.
    if (!kept && at == pos && frameEnd - at == h.bytes &&
        Chained(frameEnd, end, stream.rate, h.rate)) {
      frame(at, h);
    }
    pos = frameEnd;
  }
  return true;
}
