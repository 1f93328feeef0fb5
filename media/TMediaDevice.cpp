#include "TMediaDevice.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>

#include "TReadAhead.h"
#include "TSdlAudioOutput.h"
#include "TSoundOpener.h"
#include "TSoundReader.h"

namespace {

struct DeviceType {
  const char* extension;
  const char* type;
};

// Every device is our FFmpeg decoder; the table only says which files the player accepts.
// The content decides how a file is decoded, whatever its extension says.
constexpr DeviceType kDeviceTypes[] = {
    {"mp3", "mpegaudio"}, {"mp2", "mpegaudio"},  {"wma", "windowsaudio"},
    {"wav", "waveaudio"}, {"wave", "waveaudio"},
};

}  // namespace

class TMediaDevice::Guard {
 public:
  explicit Guard(TAudioOutput* output) : output_(output) {
    if (output_ != nullptr) output_->Lock();
  }
  ~Guard() {
    if (output_ != nullptr) output_->Unlock();
  }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

 private:
  TAudioOutput* output_;
};

TMediaDevice::TMediaDevice(TAudioOutputFactory outputFactory)
    : outputFactory_(std::move(outputFactory)) {
  if (!outputFactory_) {
    outputFactory_ = [] { return std::make_unique<TSdlAudioOutput>(); };
  }
}

TMediaDevice::~TMediaDevice() {
  Close();
}

std::string TMediaDevice::DeviceTypeFor(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const DeviceType& d : kDeviceTypes) {
    if (ext == d.extension) return d.type;
  }
  return {};
}

int TMediaDevice::Fail(int code, const std::string& detail) {
  lastError_ = TMediaError(code, detail);
  return code;
}

struct TMediaDevice::Opening {
  std::string path;
  std::unique_ptr<TSoundReader> decoder;
  TMediaError error;
  std::atomic<std::uint64_t> bytes{0};
  std::atomic<bool> done{false};
};

void TMediaDevice::Prepare(Opening& o) {
  const std::string& path = o.path;
  auto fail = [&](int code, std::string detail = {}) {
    o.error = TMediaError(code, std::move(detail));
  };
  if (DeviceTypeFor(path).empty()) return fail(TMediaError::kNoDeviceForType);
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT || errno == ENOTDIR) return fail(TMediaError::kFileNotFound);
    return fail(TMediaError::kCannotRead, std::strerror(errno));
  }
  if (S_ISDIR(info.st_mode)) return fail(TMediaError::kIsFolder);
  // Refused before anything opens it: a pipe would block the open, a device never ends.
  if (!S_ISREG(info.st_mode)) return fail(TMediaError::kNotRegular);
  if (info.st_size == 0) return fail(TMediaError::kEmptyFile);
  if (::access(path.c_str(), R_OK) != 0)
    return fail(TMediaError::kCannotRead, std::strerror(errno));
  TSoundOpener opener(&o.bytes);
  auto decoder = opener.Open(path);
  if (!decoder) {
    o.error = opener.Failure();
    return;
  }
  o.decoder = std::move(decoder);
}

int TMediaDevice::Open(const std::string& path, const Waiter& wait) {
  Close();
  auto opening = std::make_shared<Opening>();
  opening->path = path;
  if (!wait) {
    Prepare(*opening);
  } else {
    // The thread keeps what it works on: given up, it ends whenever its reads do.
    std::thread([opening] {
      Prepare(*opening);
      opening->done = true;
    }).detach();
    if (!wait([&] { return opening->done.load(); }, [&] { return opening->bytes.load(); })) {
      return Fail(TMediaError::kAborted);
    }
    if (!opening->done) return Fail(TMediaError::kTooSlow);
  }
  if (opening->error) {
    lastError_ = opening->error;
    return opening->error.Code();
  }
  opening->decoder->StopCounting();
  return Attach(std::move(opening->decoder));
}

int TMediaDevice::Attach(std::unique_ptr<TSoundReader> decoder) {
  auto output = outputFactory_();
  const std::string reason =
      output->Open(decoder->Rate(), decoder->Channels(),
                   [this](std::int16_t* dst, std::size_t n) { return Pull(dst, n); });
  if (!reason.empty()) return Fail(TMediaError::kNoOutput, reason);

  const bool otherRate = decoder->HasOtherRate();
  auto reader = std::make_unique<TReadAhead>(std::move(decoder));
  Guard guard(output.get());
  reader_ = std::move(reader);
  output_ = std::move(output);
  realTime_ = output_->RealTime();
  frames_ = reader_->FrameCount();
  rate_ = reader_->Rate();
  next_ = 0;
  mode_ = TMPModes::mpStopped;
  open_ = true;
  lastError_ = {};
  if (otherRate) notice_ = TMediaError::Text(TMediaError::kOtherRate);
  return TMediaError::kOk;
}

int TMediaDevice::Close() {
  if (!open_) return TMediaError::kNotOpen;
  notice_.clear();
  output_->Close();  // after this no pull runs any more
  output_.reset();
  reader_.reset();
  open_ = false;
  mode_ = TMPModes::mpNotReady;
  next_ = frames_ = 0;
  return TMediaError::kOk;
}

int TMediaDevice::Play() {
  if (!open_) return Fail(TMediaError::kNotOpen);
  Guard guard(output_.get());
  return Start();
}

int TMediaDevice::Pause() {
  if (!open_) return Fail(TMediaError::kNotOpen);
  Guard guard(output_.get());
  Settle();
  if (mode_ == TMPModes::mpPlaying) {
    Halt();
    mode_ = TMPModes::mpPaused;
  }
  return TMediaError::kOk;
}

int TMediaDevice::Resume() {
  if (!open_) return Fail(TMediaError::kNotOpen);
  Guard guard(output_.get());
  Settle();
  if (mode_ != TMPModes::mpPaused) return Fail(TMediaError::kNotPaused);
  return Start();
}

int TMediaDevice::Stop() {
  if (!open_) return Fail(TMediaError::kNotOpen);
  Guard guard(output_.get());
  Settle();
  Halt();
  mode_ = TMPModes::mpStopped;
  return TMediaError::kOk;
}

void TMediaDevice::Settle() {
  if (mode_ == TMPModes::mpPlaying && next_ >= frames_ && output_->Buffered() == 0) {
    mode_ = TMPModes::mpStopped;
  }
}

int TMediaDevice::Start() {
  const TMPModes before = mode_;
  mode_ = TMPModes::mpPlaying;
  const std::string reason = output_->SetRunning(true);
  if (!reason.empty()) {
    mode_ = before;
    return Fail(TMediaError::kNoOutput, reason);
  }
  return TMediaError::kOk;
}

void TMediaDevice::Halt() {
  // The output plays out what it already holds (at most one short period) and asks for no
  // more, so a later play goes on from the next frame with no gap and no repeat, whatever
  // the sound system does with a stream that closes.
  output_->SetRunning(false);
}

int TMediaDevice::SeekToStart() {
  return Seek(0);
}

int TMediaDevice::Seek(std::int32_t ms) {
  if (!open_) return Fail(TMediaError::kNotOpen);
  Guard guard(output_.get());
  if (ms < 0 || ms > ToMs(frames_)) {
    return Fail(TMediaError::kOutOfRange);
  }
  output_->Drop();
  mode_ = TMPModes::mpStopped;
  // The first frame at or after ms, so that the position reads back as ms exactly.
  const std::int64_t target =
      std::min<std::int64_t>((std::int64_t{ms} * rate_ + 999) / 1000, frames_);
  reader_->Seek(target);  // a file that cannot be positioned just ends at the next play
  next_ = target;
  return TMediaError::kOk;
}

std::int32_t TMediaDevice::ToMs(std::int64_t frames) const {
  if (rate_ <= 0) return 0;
  const std::int64_t ms = frames * 1000 / rate_;
  return static_cast<std::int32_t>(std::min<std::int64_t>(ms, INT32_MAX));
}

std::int32_t TMediaDevice::Length() {
  if (!open_) return 0;
  Guard guard(output_.get());
  return ToMs(frames_);
}

// What is being heard: the frames handed to the output less those it still holds.
std::int32_t TMediaDevice::Position() {
  if (!open_) return 0;
  Guard guard(output_.get());
  return ToMs(next_ -
              std::min<std::int64_t>(static_cast<std::int64_t>(output_->Buffered()), next_));
}

TMPModes TMediaDevice::CurrentMode() {
  if (!open_) return TMPModes::mpNotReady;
  Guard guard(output_.get());
  Settle();
  return mode_;
}

// Runs on the output's thread with the output's lock held; never throws (the caller is a C
// callback). It only copies what the reading thread has decoded: nothing here waits on the
// file, except for a test's output, whose clock waits for it.
std::size_t TMediaDevice::Pull(std::int16_t* dst, std::size_t frames) noexcept {
  if (mode_ != TMPModes::mpPlaying) return 0;
  const auto left = static_cast<std::size_t>(std::max<std::int64_t>(frames_ - next_, 0));
  const std::size_t got = left == 0 ? 0 : reader_->Take(dst, std::min(frames, left), !realTime_);
  next_ += static_cast<std::int64_t>(got);
  if (got > 0) return got;
  if (left > 0 && !reader_->Ended()) {
    // The file is slow to give its sound (a sleeping disk, a share): the sound and the
    // position stop here, and go on from this very frame when the reads come back.
    return TAudioOutput::kWaiting;
  }
  // The end: the decoder gives every frame up to the length (silence where the file is
  // damaged), so the position already reads as the length. A file cut short while it plays
  // ends where its sound now ends, as at its end. The mode turns to stopped once the output
  // has played what it still holds (Settle).
  frames_ = std::max(next_, std::min(frames_, reader_->EndFrame()));
  next_ = frames_;
  if (endHandler_) endHandler_();
  return 0;
}
