/*
 * Supplies a file's bytes to FFmpeg through the callbacks given in MakeIo, and to direct callers
 * through ReadAt; both end in ReadOnce, which counts them. Open comes first, and BeginOpen,
 * EndHeader and EndOpen then mark the stages of the open. Until EndOpen a failed read is reported
 * at once and Expired can stop the work. After it, failures are retried for a while, and once
 * given up the error stays in failed_ and fails each read until ForgetFailure.
 */
#include "TSoundFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

namespace {

constexpr int kIoBufferBytes = 1 << 16;

}  // namespace

TSoundFile::TSoundFile(std::atomic<std::uint64_t>* bytesRead)
    : bytesRead_(bytesRead != nullptr ? bytesRead : &ownBytes_) {}

TSoundFile::~TSoundFile() {
  // The context goes while the descriptor its callbacks use is still open.
  io_.reset();
  if (fd_ >= 0) ::close(fd_);
}

TMediaError TSoundFile::Open(const std::string& path) {
  // Checked before anything reads it: a pipe or a device would block or never end.
  // Non-blocking only for the open itself (a FIFO's open waits for a writer).
  fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd_ < 0) return {TMediaError::kCannotRead, std::strerror(errno)};
  struct stat info {};
  // An early return leaves fd_ set, and the destructor closes it.
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) return TMediaError::kNotRegular;
  if (info.st_size == 0) return TMediaError::kEmptyFile;
  openSize_ = info.st_size;
  ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
  return {};
}

void TSoundFile::BeginOpen() {
  deadlineSet_ = true;
  headerPhase_ = true;
  headerTooLong_ = false;
  timedOut_ = false;
  // An outside counter need not start at zero, so the header's limit is measured from its value
  // here.
  headerStartBytes_ = progressBytes_ = bytesRead_->load();
  headerCalls_ = 0;
  lastProgress_ = std::chrono::steady_clock::now();
}

bool TSoundFile::Expired() {
  if (!deadlineSet_ || timedOut_) return timedOut_;
  const auto now = std::chrono::steady_clock::now();
  const std::uint64_t read = bytesRead_->load();
  // Any change in the counter restarts the stall clock, so a slow open lasts as long as bytes keep
  // arriving between checks.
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

AVIOContext* TSoundFile::MakeIo() {
  TAvBufferPtr buffer(static_cast<std::uint8_t*>(av_malloc(kIoBufferBytes)));
  if (buffer == nullptr) return nullptr;
  io_.reset(avio_alloc_context(buffer.get(), kIoBufferBytes, 0, this, &ReadIo, nullptr, &SeekIo));
  // The context takes the buffer over only when it was made; otherwise the smart pointer still
  // frees it.
  if (io_ != nullptr) buffer.release();  // the context's now
  return io_.get();
}

int TSoundFile::Interrupt(void* self) {
  return static_cast<TSoundFile*>(self)->Expired() ? 1 : 0;
}

std::int64_t TSoundFile::ReadOnce(std::uint8_t* to, std::int64_t n, std::int64_t at) {
  if (failed_ != 0) {
    // ReadIo builds its result from errno, so the stored error is put back there.
    errno = failed_;
    return -1;
  }
  std::chrono::steady_clock::time_point firstFailure{};
  while (true) {
    // A plain read moves the descriptor's position, the one SeekIo sets; pread leaves it where it
    // is.
    const ssize_t got = at < 0 ? ::read(fd_, to, static_cast<std::size_t>(n))
                               : ::pread(fd_, to, static_cast<std::size_t>(n), at);
    if (got >= 0) {
      *bytesRead_ += static_cast<std::uint64_t>(got);
      return got;
    }
    if (errno == EINTR) continue;
    // An open reports its failure at once; it has a time limit of its own.
    if (deadlineSet_) return got;
    const int error = errno;
    const auto now = std::chrono::steady_clock::now();
    // The retry time runs from the first failure, not from the start of the call, which may itself
    // have blocked for long. With 4 s and pauses of 250 ms that allows about 16 more tries when
    // each fails at once.
    if (firstFailure == std::chrono::steady_clock::time_point{}) firstFailure = now;
    if (now - firstFailure >= kRetryFor) {
      failed_ = error;
      errno = error;
      return -1;
    }
    std::this_thread::sleep_for(kRetryPause);
  }
}

int TSoundFile::ReadIo(void* self, std::uint8_t* buffer, int size) {
  auto* f = static_cast<TSoundFile*>(self);
  if (f->headerPhase_) ++f->headerCalls_;
  if (f->Expired()) return AVERROR_EXIT;
  const std::int64_t n = f->ReadOnce(buffer, size, -1);
  if (n < 0) return AVERROR(errno);
  // FFmpeg expects the end of the file as an error code of its own, not as a count of 0.
  if (n == 0) return AVERROR_EOF;
  return static_cast<int>(n);
}

std::int64_t TSoundFile::SeekIo(void* self, std::int64_t offset, int whence) {
  auto* f = static_cast<TSoundFile*>(self);
  // Seeks read no bytes, so they are counted here; the limits are checked only once the count is
  // past kHeaderCalls.
  if (f->headerPhase_ && (++f->headerCalls_ > kHeaderCalls && f->Expired())) return AVERROR_EXIT;
  // This asks for the size and must leave the position unmoved.
  if (whence == AVSEEK_SIZE) {
    const std::int64_t size = f->Size();
    return size >= 0 ? size : AVERROR(errno);
  }
  // AVSEEK_FORCE is a flag FFmpeg may add to whence, and lseek does not know it.
  const off_t at = ::lseek(f->fd_, offset, whence & ~AVSEEK_FORCE);
  return at < 0 ? AVERROR(errno) : at;
}

std::int64_t TSoundFile::ReadAt(std::uint8_t* to, std::int64_t n, std::int64_t at) {
  std::int64_t done = 0;
  // One read may return less than asked, so it goes on until n bytes, the end or a failure; a
  // short result alone does not tell the last two apart.
  while (done < n) {
    const std::int64_t got = ReadOnce(to + done, n - done, at + done);
    if (got <= 0) break;
    done += got;
  }
  return done;
}

std::int64_t TSoundFile::Size() const {
  struct stat info {};
  return ::fstat(fd_, &info) == 0 ? info.st_size : -1;
}

TMediaError TSoundFile::ReadFailure() const {
  if (failed_ == 0) return {};
  return {TMediaError::kReadFailed, std::strerror(failed_)};
}

bool TSoundFile::Cut(std::int64_t before) const {
  if (failed_ != 0) return true;
  const std::int64_t size = Size();
  // For a file of 1000 bytes now down to 600, Cut(800) is true and Cut(500) false. The default
  // `before` makes any shrinking count, and a size that cannot be told does not.
  return size >= 0 && size < openSize_ && size < before;
}
