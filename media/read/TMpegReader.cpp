#include "TMpegReader.h"

extern "C" {
#include <libavutil/intreadwrite.h>
}

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// The buffers the frames are read through: a large one walks the whole file once at the
// open, a small one feeds the decoder a frame at a time.
constexpr std::size_t kScanBufferBytes = 1 << 18;
constexpr std::size_t kFrameBufferBytes = 1 << 15;

// The MP3 decoders' own delay, which FFmpeg adds to the encoder's when it trims the front.
constexpr int kDecoderDelay = 528 + 1;

}  // namespace

TMpegReader::TMpegReader(std::unique_ptr<TSoundFile> file, TDemuxer demux, TPacketDecoder decoder)
    : TQueuedReader(std::move(file), std::move(demux), std::move(decoder)),
      frames_(*file_, kFrameBufferBytes) {
  const AVCodecContext& codec = decoder_.Context();
  channels_ = codec.ch_layout.nb_channels;
  layer_ = codec.codec_id == AV_CODEC_ID_MP1 ? 1 : codec.codec_id == AV_CODEC_ID_MP2 ? 2 : 3;
}

bool TMpegReader::Measure() {
  // FFmpeg's reader has found where the frames start (past ID3v2 tags, the encoder's tag
  // frame and junk in front), and its first packet says how much of the front is the
  // encoder's delay.
  AVPacket* packet = demux_.Packet();
  std::int64_t start = -1;
  std::int64_t startSkip = 0;
  while (start < 0 && !file_->Expired() && av_read_frame(demux_.Format(), packet) >= 0) {
    if (packet->stream_index == demux_.StreamIndex()) {
      start = std::max<std::int64_t>(packet->pos, 0);
      std::size_t sideSize = 0;
      const std::uint8_t* skip =
          av_packet_get_side_data(packet, AV_PKT_DATA_SKIP_SAMPLES, &sideSize);
      if (skip != nullptr && sideSize >= 8) startSkip = AV_RL32(skip);
    }
    av_packet_unref(packet);
  }
  if (file_->TimedOut()) return false;
  if (start < 0) return true;  // no frame at all: nothing to play, length 0

  // From there we walk the frame headers ourselves: the same frames the reader's packets
  // would give, at a small part of the cost.
  TMpegAudioScanner scanner(*file_, kScanBufferBytes);
  soundEnd_ = std::max(scanner.SoundEnd(file_->OpenSize()), start);
  TMpegAudioScanner::Header stream;
  stream.layer = layer_;
  stream.rate = rate_;
  stream.channels = channels_;
  // The sound's kind is that of its first frame (FFmpeg's guess may come from later ones).
  {
    const std::uint8_t* head = nullptr;
    TMpegAudioScanner::Header first;
    if (scanner.Read(start, 4, &head) == 4 && TMpegAudioScanner::ParseHeader(head, &first) &&
        first.layer == layer_) {
      stream.rate = first.rate;
      stream.channels = first.channels;
    }
  }
  // A stream that changes its rate plays at the rate that holds the most of its time, and
  // the rest is damage to it: silence of its own length. So the frames' places wait until
  // every frame's rate is known.
  std::vector<TPacketTimeline::Mark> marks;     // each frame's position and samples
  std::vector<std::uint8_t> rates;              // each frame's, as an index into `seconds`
  std::vector<std::pair<int, double>> seconds;  // per rate
  int channels = 0;                             // the most any frame has
  const bool walked = scanner.Scan(
      start, soundEnd_, stream,
      [&](std::int64_t pos, const TMpegAudioScanner::Header& h) {
        marks.push_back({pos, h.samples});
        auto it = std::find_if(seconds.begin(), seconds.end(),
                               [&](const auto& r) { return r.first == h.rate; });
        if (it == seconds.end()) it = seconds.insert(seconds.end(), {h.rate, 0.0});
        it->second += static_cast<double>(h.samples) / h.rate;
        rates.push_back(static_cast<std::uint8_t>(it - seconds.begin()));
        channels = std::max(channels, h.channels);
      },
      [this] { return file_->Expired(); });
  if (!seconds.empty()) {
    rate_ = std::max_element(seconds.begin(), seconds.end(), [](const auto& a, const auto& b) {
              return a.second < b.second;
            })->first;
  }
  std::int64_t raw = 0;  // frames the kept frames decode to, before any are dropped
  std::int64_t carry = 0;
  for (std::size_t i = 0; i < marks.size(); ++i) {
    const std::int64_t samples = std::exchange(marks[i].first, raw);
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
  if (!walked || file_->TimedOut()) return false;
  // A stream that changes its channel mode plays in stereo throughout.
  outChannels_ = std::max(outChannels_, channels);
  decoder_.Keep(rate_, channels_, outChannels_, true);
  queue_.SetChannels(outChannels_);

  // The encoder's delay is dropped from the front and its padding from the back, by our own
  // count, and only where the reader took the same tag (the delays agree). The padding ends
  // the frame the tag counts last, and comes off the end as far as the file reaches that
  // frame, counting every piece FFmpeg's reader would hand out, as its timestamps do: a
  // file cut short plays all the frames it has.
  std::int64_t endSkip = 0;
  const TMpegAudioScanner::EncoderTag tag = scanner.ReadEncoderTag(soundEnd_);
  if (tag.found && tag.frames > 0 && startSkip == tag.delay + kDecoderDelay &&
      start >= tag.at + tag.bytes && !marks.empty()) {
    const std::int64_t perFrame = raw / static_cast<std::int64_t>(marks.size());
    const std::int64_t reached = std::min(scanner.Pieces(), tag.frames) * perFrame;
    endSkip =
        std::clamp<std::int64_t>(reached - (tag.frames * perFrame - tag.padding + kDecoderDelay), 0,
                                 std::max(tag.padding - kDecoderDelay, 0));
  }
  frameCount_ = std::max<std::int64_t>(raw - startSkip - endSkip, 0);
  for (std::size_t i = 0; i < marks.size(); ++i) {
    TPacketTimeline::Mark& m = marks[i];
    if (m.first < startSkip) timeline_.SkipFront(i, startSkip - m.first);
    m.first = std::clamp<std::int64_t>(m.first - startSkip, 0, frameCount_);
  }
  timeline_.Set(std::move(marks));
  timeline_.SetDrainFirst(frameCount_);
  // Learn that the content decodes at all, from the first frames that do.
  for (std::size_t i = 0; i < timeline_.Size() && i < 64; ++i) {
    const bool decodes = ReadFrame(i) && decoder_.Decodes(packet);
    av_packet_unref(packet);
    if (decodes) return true;
  }
  return timeline_.Empty();
}

bool TMpegReader::ReadFrame(std::size_t mark) {
  AVPacket* packet = demux_.Packet();
  av_packet_unref(packet);
  const std::int64_t at = timeline_[mark].pos;
  const std::uint8_t* bytes = nullptr;
  std::int64_t n = frames_.Read(
      at, std::min<std::int64_t>(TMpegAudioScanner::kMaxFrameBytes, soundEnd_ - at), &bytes);
  TMpegAudioScanner::Header h;
  if (n < 4 || !TMpegAudioScanner::ParseHeader(bytes, &h)) return false;  // the file changed
  n = std::min<std::int64_t>(n, h.bytes);
  if (av_new_packet(packet, static_cast<int>(n)) < 0) return false;
  std::memcpy(packet->data, bytes, static_cast<std::size_t>(n));
  return true;
}

bool TMpegReader::AtOtherRate(std::size_t mark) const {
  const auto run = std::upper_bound(
      otherRate_.begin(), otherRate_.end(), mark,
      [](std::size_t m, const std::pair<std::size_t, std::size_t>& r) { return m < r.first; });
  return run != otherRate_.begin() && mark < std::prev(run)->second;
}

bool TMpegReader::Seek(std::int64_t frame) {
  landing_ = true;
  if (!Restart(frame, !timeline_.Empty())) return true;
  std::size_t m = timeline_.LandingMark(frame, rate_, 1);
  if (layer_ == 3 && m > 0) m = std::min(m, ReservoirStart(timeline_.MarkOf(frame)));
  // A fresh decoder, as for the first play; the frames are read from their own bytes.
  const bool opened = decoder_.Open() >= 0;
  cursor_ = m;
  return opened || CannotPosition();
}

std::size_t TMpegReader::ReservoirStart(std::size_t first) const {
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
         timeline_[need].pos - timeline_[m].pos - static_cast<std::int64_t>(need - m) * overhead <
             reach) {
    --m;
  }
  return m;
}

bool TMpegReader::Refill() {
  queue_.StartRefill();
  AVPacket* packet = demux_.Packet();
  while (!ended_) {
    if (cursor_ >= timeline_.Size()) {
      ended_ = true;
      break;
    }
    const std::size_t m = cursor_++;
    if (landing_) {
      landing_ = false;
      queue_.SetNextIndex(timeline_[m].first);
    }
    queue_.Decoded()->clear();
    // A frame that does not decode plays as silence, as does one at another rate (never
    // given to the decoder, which would go on naming the old rate for a frame after it);
    // where the file no longer reaches, the sound ends.
    if (AtOtherRate(m)) {
      // silence
    } else if (ReadFrame(m)) {
      decoder_.Decode(packet, queue_.Decoded());
    } else if (file_->Cut(timeline_[m].pos + 4)) {
      ended_ = true;
      break;
    }
    av_packet_unref(packet);
    queue_.Place(timeline_[m].first, timeline_.SkipOf(m), timeline_.CountOf(m, frameCount_));
    if (queue_.HasPlaced()) return true;
  }
  return queue_.Finish(*file_, &frameCount_);
}
