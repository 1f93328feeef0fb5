#include "TMediaDevice.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>

#include "TChosenAudioOutput.h"
#include "TReadAhead.h"
#include "TSoundFormats.h"
#include "TSoundOpener.h"
#include "TSoundReader.h"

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
    outputFactory_ = [] { return std::make_unique<TChosenAudioOutput>(); };
  }
}

TMediaDevice::~TMediaDevice() {
  Close();
}

// Every device is our FFmpeg decoder; the table only says which files the player accepts.
// The content decides how a file is decoded, whatever its extension says.
std::string TMediaDevice::DeviceTypeFor(const std::string& path) {
  return TSoundFormats::DeviceTypeFor(path);
}

int TMediaDevice::Fail(int code, const std::string& detail) {
  lastError_ = TMediaError(code, detail);
  return code;
}

struct TMediaDevice::Opening {
  std::string path;
  TSoundTags tags;
  std::unique_ptr<TSoundReader> reader;
  TMediaError error;
  std::atomic<std::uint64_t> bytes{0};
  std::atomic<bool> done{false};
};

void TMediaDevice::Prepare(Opening& o) noexcept {
  // Runs on the open's own thread too, where nothing may escape.
  try {
    PrepareFile(o);
  } catch (const std::bad_alloc&) {
    o.reader.reset();
    o.error = TMediaError(TMediaError::kNoMemory);
  }
}

void TMediaDevice::PrepareFile(Opening& o) {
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
  auto reader = opener.Open(path);
  if (!reader) {
    o.error = opener.Failure();
    return;
  }
  o.reader = std::move(reader);
  o.tags = opener.Tags();
}

int TMediaDevice::Open(const std::string& path, const Waiter& wait) {
  Close();
  try {
    return OpenFile(path, wait);
  } catch (const std::bad_alloc&) {
  } catch (const std::system_error&) {
    // No thread to be had for the open or the reading ahead: the system is out of it.
  }
  Close();  // whatever was attached before it ran out
  return Fail(TMediaError::kNoMemory);
}

int TMediaDevice::OpenFile(const std::string& path, const Waiter& wait) {
  auto opening = std::make_shared<Opening>();
  opening->path = path;
  sourceFile_ = path;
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
  opening->reader->StopCounting();
  const int attached = Attach(std::move(opening->reader));
  if (attached == TMediaError::kOk) tags_ = std::move(opening->tags);
  return attached;
}

int TMediaDevice::Attach(std::unique_ptr<TSoundReader> reader) {
  auto output = outputFactory_();
  output->SetSourceFile(sourceFile_);
  output->SetLostHandler([this] { Lost(); });
  const std::string reason =
      output->Open(reader->Rate(), reader->Channels(),
                   [this](std::int16_t* dst, std::size_t n) { return Pull(dst, n); });
  if (!reason.empty()) return Fail(TMediaError::kNoOutput, reason);

  const bool otherRate = reader->HasOtherRate();
  auto readAhead = std::make_unique<TReadAhead>(std::move(reader));
  Guard guard(output.get());
  readAhead_ = std::move(readAhead);
  output_ = std::move(output);
  realTime_ = output_->RealTime();
  frames_ = readAhead_->FrameCount();
  fade_.Reset(readAhead_->Rate(), readAhead_->Channels());
  clock_.Reset();
  interruption_ = {};
  mode_ = TMPModes::mpStopped;
  open_ = true;
  lastError_ = {};
  if (otherRate) notice_ = TMediaError::Text(TMediaError::kOtherRate);
  return TMediaError::kOk;
}

int TMediaDevice::Close() {
  if (!open_) return TMediaError::kNotOpen;
  notice_.clear();
  tags_ = {};
  output_->Close();  // after this no pull runs any more
  output_.reset();
  readAhead_.reset();
  open_ = false;
  mode_ = TMPModes::mpNotReady;
  frames_ = 0;
  clock_.Reset();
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
  if (mode_ == TMPModes::mpPlaying && clock_.Next() >= frames_ && output_->Buffered() == 0) {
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
  // The file's own start plays as the file begins; anywhere else the sound comes in
  // from silence.
  if (before != TMPModes::mpPlaying) fade_.Begin(clock_.Next() == 0);
  return TMediaError::kOk;
}

void TMediaDevice::Halt() {
  // What the output still holds was handed over before the halt; it plays out, but the
  // position is where play goes on from now on, so it no longer counts.
  clock_.Halt(output_->Buffered());
  if (mode_ != TMPModes::mpPlaying || fade_.HasTail()) return;
  // The output plays out what it already holds (at most one short period), then the fade;
  // then it asks for no more. The fade is made of the sound's next frames without taking
  // them, so a later play goes on from the very frame where the fade began.
  fade_.FadeOut(static_cast<std::size_t>(std::max<std::int64_t>(frames_ - clock_.Next(), 0)),
                [this](std::int16_t* dst, std::size_t frames) {
                  return readAhead_->Peek(dst, frames, !realTime_);
                });
}

// What is being heard: the frames handed to the output less those it still holds.
std::int64_t TMediaDevice::Heard() {
  return clock_.Heard(output_->Buffered());
}

void TMediaDevice::Lost() {
  fade_.DropTail();
  if (mode_ != TMPModes::mpPlaying) return;  // nothing was playing: nothing to tell
  // What the output held is gone: play goes on from what was heard, once there is somewhere
  // to play it again.
  const std::int64_t heard = Heard();
  clock_.Lost();
  if (heard != clock_.Next()) {
    readAhead_->Seek(heard);
    clock_.MoveTo(heard);
  }
  mode_ = TMPModes::mpStopped;
  interruption_ = TMediaError(TMediaError::kServerGone);
  if (endHandler_) endHandler_();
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
  Settle();
  Halt();
  mode_ = TMPModes::mpStopped;
  // The first frame at or after ms, so that the position reads back as ms exactly.
  const std::int64_t target =
      std::min<std::int64_t>((std::int64_t{ms} * readAhead_->Rate() + 999) / 1000, frames_);
  readAhead_->Seek(target);  // a file that cannot be positioned just ends at the next play
  clock_.MoveTo(target);
  return TMediaError::kOk;
}

std::int32_t TMediaDevice::ToMs(std::int64_t frames) const {
  const int rate = readAhead_ != nullptr ? readAhead_->Rate() : 0;
  if (rate <= 0) return 0;
  const std::int64_t ms = frames * 1000 / rate;
  return static_cast<std::int32_t>(std::min<std::int64_t>(ms, INT32_MAX));
}

std::string TMediaDevice::TakeInterruption() {
  if (!open_) return {};
  Guard guard(output_.get());
  const TMediaError failure = std::exchange(interruption_, {});
  return failure ? failure.Text() : std::string();
}

std::int32_t TMediaDevice::Length() {
  if (!open_) return 0;
  Guard guard(output_.get());
  return ToMs(frames_);
}

std::int32_t TMediaDevice::Position() {
  if (!open_) return 0;
  Guard guard(output_.get());
  return ToMs(Heard());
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
  // A fade-out goes first; once it is over and nothing plays, the output stops asking.
  const std::size_t faded = fade_.GiveTail(dst, frames);
  clock_.HandedFade(faded);
  if (mode_ != TMPModes::mpPlaying) return faded;
  dst += faded * static_cast<std::size_t>(readAhead_->Channels());
  frames -= faded;
  const auto left = static_cast<std::size_t>(std::max<std::int64_t>(frames_ - clock_.Next(), 0));
  const std::size_t got =
      left == 0 || frames == 0 ? 0 : readAhead_->Take(dst, std::min(frames, left), !realTime_);
  fade_.FadeIn(dst, got);
  clock_.Handed(got);
  if (got > 0 || faded > 0) return faded + got;
  if (left > 0 && !readAhead_->Ended()) {
    // The file is slow to give its sound (a sleeping disk, a share): the sound and the
    // position stop here, and go on from this very frame when the reads come back.
    return TAudioOutput::kWaiting;
  }
  // The end: the reader gives every frame up to the length (silence where the file is
  // damaged), so the position already reads as the length. A file cut short while it plays
  // ends where its sound now ends, as at its end. The mode turns to stopped once the output
  // has played what it still holds (Settle).
  frames_ = std::max(clock_.Next(), std::min(frames_, readAhead_->EndFrame()));
  clock_.MoveTo(frames_);
  if (TMediaError failure = readAhead_->Failure()) interruption_ = std::move(failure);
  if (endHandler_) endHandler_();
  return 0;
}
