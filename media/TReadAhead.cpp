#include "TReadAhead.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "TSoundReader.h"

namespace {

// Frames decoded in one step of the thread: small enough that a seek or a stop waits for
// little, large enough that the lock is taken rarely.
constexpr std::size_t kStepFrames = 4096;
// The buffer holds about a second, and never more than this, whatever rate and channel
// count it is given: a second of the fastest rate a reader may have, in stereo, is 3 MB, so
// every sound still gets its second, and no header can make the buffer cost more.
constexpr std::size_t kMaxBytes = std::size_t{4} << 20;
static_assert(kMaxBytes >= std::size_t{TSoundReader::kMaxRate} * 2 * sizeof(std::int16_t));
// How long a closing player waits for the thread before leaving it to a stuck read.
constexpr std::chrono::milliseconds kStopWait{300};
// How long a test's output waits for the thread before it takes what there is.
constexpr std::chrono::seconds kTestWait{20};

}  // namespace

struct TReadAhead::State {
  std::mutex lock;
  std::condition_variable wake;    // to the thread: a seek, room in the buffer, or quit
  std::condition_variable filled;  // to a waiting Take: frames came, or the end
  std::condition_variable stopped;

  std::unique_ptr<TSoundReader> reader;  // only the thread touches it once it runs
  std::size_t channels = 1;
  std::vector<std::int16_t> ring;  // capacity frames, interleaved
  std::size_t capacity = 0;        // in frames
  std::vector<std::int16_t> step;  // what one step of the thread decodes; only it touches it
  std::size_t head = 0;            // first buffered frame
  std::size_t count = 0;           // buffered frames
  std::int64_t seekTo = -1;        // a seek not yet begun
  std::uint64_t generation = 0;    // counts seeks: frames decoded before one are stale
  bool ended = false;              // the reader has nothing more until a seek
  bool refilling = true;           // filling up; otherwise waiting until half is used
  std::int64_t endFrame = 0;
  TMediaError failure;  // why the sound ended early
  bool quit = false;
  bool done = false;

  void Append(const std::int16_t* src, std::size_t frames) {
    std::size_t tail = (head + count) % capacity;
    while (frames > 0) {
      const std::size_t n = std::min(frames, capacity - tail);
      std::memcpy(ring.data() + tail * channels, src, n * channels * sizeof(std::int16_t));
      src += n * channels;
      frames -= n;
      count += n;
      tail = (tail + n) % capacity;
    }
  }
};

TReadAhead::TReadAhead(std::unique_ptr<TSoundReader> reader)
    : state_(std::make_shared<State>()),
      rate_(reader->Rate()),
      channels_(reader->Channels()),
      frameCount_(reader->FrameCount()) {
  State& s = *state_;
  s.channels = static_cast<std::size_t>(std::max(channels_, 1));
  const std::size_t second =
      std::max<std::size_t>(static_cast<std::size_t>(std::max(rate_, 0)), 4 * kStepFrames);
  s.capacity =
      std::max<std::size_t>(std::min(second, kMaxBytes / (s.channels * sizeof(std::int16_t))), 1);
  // Both buffers are made here, where running out of memory fails the open.
  s.ring.resize(s.capacity * s.channels);
  s.step.resize(std::min(kStepFrames, s.capacity) * s.channels);
  s.endFrame = frameCount_;
  s.reader = std::move(reader);
  thread_ = std::thread(&TReadAhead::Run, state_);
}

TReadAhead::~TReadAhead() {
  std::unique_lock<std::mutex> guard(state_->lock);
  state_->quit = true;
  state_->wake.notify_all();
  // A read that returns ends the thread at once; one stuck in the kernel is not waited for:
  // the thread keeps the state alive and ends when its read does.
  const bool done = state_->stopped.wait_for(guard, kStopWait, [this] { return state_->done; });
  guard.unlock();
  if (done) {
    thread_.join();
  } else {
    thread_.detach();
  }
}

void TReadAhead::Run(std::shared_ptr<State> state) {
  // Named for what it does, in top and in the benchmarks' count of each thread's wake-ups.
  pthread_setname_np(pthread_self(), "read-ahead");
  State& s = *state;
  std::int16_t* const step = s.step.data();
  const std::size_t stepFrames = s.step.size() / s.channels;
  std::unique_lock<std::mutex> guard(s.lock);
  while (true) {
    // The buffer is topped up in one go once half of it has been used: the thread wakes a
    // few times a second while a file plays, not once for every period the output takes.
    s.wake.wait(guard, [&] {
      return s.quit || s.seekTo >= 0 ||
             (!s.ended && (s.refilling ? s.count < s.capacity : s.count <= s.capacity / 2));
    });
    s.refilling = true;
    if (s.quit) break;
    const std::uint64_t generation = s.generation;
    const std::int64_t seek = std::exchange(s.seekTo, -1);
    const std::size_t room = s.capacity - s.count;
    guard.unlock();
    std::size_t got = 0;
    std::size_t asked = 0;
    bool failed = false;
    try {
      if (seek >= 0) {
        s.reader->Seek(seek);
      } else {
        asked = std::min(room, stepFrames);
        got = s.reader->Read(step, asked);
      }
    } catch (...) {
      failed = true;  // out of memory, say: the sound ends where it is
    }
    const std::int64_t end = s.reader->FrameCount();
    TMediaError failure = s.reader->ReadFailure();
    guard.lock();
    if (generation != s.generation) continue;  // a seek came meanwhile: this is stale
    if (failed && seek >= 0) {
      s.ended = true;
      s.endFrame = end;
    }
    if (seek >= 0) continue;
    s.Append(step, got);
    if (s.count == s.capacity) s.refilling = false;
    if (got < asked || failed) {
      s.ended = true;
      s.endFrame = end;
      s.failure = std::move(failure);
    }
    s.filled.notify_all();
  }
  s.done = true;
  s.stopped.notify_all();
}

void TReadAhead::Seek(std::int64_t frame) {
  std::lock_guard<std::mutex> guard(state_->lock);
  State& s = *state_;
  s.head = s.count = 0;
  s.seekTo = frame;
  s.ended = false;
  s.refilling = true;
  ++s.generation;
  s.wake.notify_all();
}

std::size_t TReadAhead::Take(std::int16_t* dst, std::size_t frames, bool wait) noexcept {
  return Copy(dst, frames, wait, true);
}

std::size_t TReadAhead::Peek(std::int16_t* dst, std::size_t frames, bool wait) noexcept {
  return Copy(dst, frames, wait, false);
}

std::size_t TReadAhead::Copy(std::int16_t* dst, std::size_t frames, bool wait, bool take) noexcept {
  State& s = *state_;
  std::unique_lock<std::mutex> guard(s.lock);
  if (wait) {
    s.filled.wait_for(guard, kTestWait,
                      [&] { return s.count >= std::min(frames, s.capacity) || s.ended; });
  }
  // A real-time output gets a whole period or nothing: a part would leave a gap of
  // silence inside the sound when the buffer is refilling after a stall.
  if (take && !wait && !s.ended && s.count < std::min(frames, s.capacity)) return 0;
  const std::size_t n = std::min(frames, s.count);
  std::size_t from = s.head;
  for (std::size_t done = 0; done < n;) {
    const std::size_t run = std::min(n - done, s.capacity - from);
    std::memcpy(dst + done * s.channels, s.ring.data() + from * s.channels,
                run * s.channels * sizeof(std::int16_t));
    done += run;
    from = (from + run) % s.capacity;
  }
  if (!take) return n;
  s.head = from;
  s.count -= n;
  if (n > 0 && !s.refilling && s.count <= s.capacity / 2) s.wake.notify_all();
  return n;
}

bool TReadAhead::Ended() const {
  std::lock_guard<std::mutex> guard(state_->lock);
  return state_->ended && state_->count == 0 && state_->seekTo < 0;
}

TMediaError TReadAhead::Failure() const {
  std::lock_guard<std::mutex> guard(state_->lock);
  return state_->failure;
}

std::int64_t TReadAhead::EndFrame() const {
  std::lock_guard<std::mutex> guard(state_->lock);
  return state_->endFrame;
}
