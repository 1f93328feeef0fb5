// The real SDL output, one driver per test run (ctest sets SDL_AUDIODRIVER): the dummy and
// disk drivers play in real time, so these files are short.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "Fixtures.h"
#include "TMediaDevice.h"
#include "TSdlAudioOutput.h"
#include "TTempDir.h"

namespace {

using namespace std::chrono_literals;

// Waits, at most a generous while (the machine may be busy), until `done` says so; whether
// it did.
bool WaitFor(const std::function<bool()>& done) {
  for (const auto until = std::chrono::steady_clock::now() + 20s;;
       std::this_thread::sleep_for(10ms)) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
  }
}

// Whether `still` holds all through `span`, looked at every few milliseconds. That nothing
// more happens has no event to wait for: only a while to watch.
bool StaysFor(std::chrono::milliseconds span, const std::function<bool()>& still) {
  for (const auto until = std::chrono::steady_clock::now() + span;
       std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(5ms)) {
    if (!still()) return false;
  }
  return still();
}

bool WaitForStop(TMediaDevice& device) {
  return WaitFor([&] { return device.CurrentMode() == TMPModes::mpStopped; });
}

class SdlOutput : public testing::Test {
 protected:
  void SetUp() override {
    wav_ = fixtures::WriteSound(dir_, "short.wav", {fixtures::Kind::Wav, 22050, 2, 22050 / 2});
  }

  TTempDir temp_;
  const std::string& dir_ = temp_.Path();
  std::string wav_;
};

TEST_F(SdlOutput, DummyPlaysToTheEndAndHoldsStillWhilePaused) {
  TMediaDevice device;
  ASSERT_EQ(device.Open(wav_), 0) << device.ErrorText();
  ASSERT_EQ(device.Play(), 0);
  // The position is what has been heard: wait until some of the sound has been.
  ASSERT_TRUE(WaitFor([&] { return device.Position() >= 100; })) << "nothing was heard";
  const std::int32_t before = device.Position();
  device.Pause();
  // The position is where a resume goes on from at once; what the output held plays out
  // (one short period) and the fade after it, and the position holds all the while.
  const std::int32_t paused = device.Position();
  EXPECT_GE(paused, before);
  EXPECT_LE(paused, before + 100);
  EXPECT_TRUE(StaysFor(300ms, [&] { return device.Position() == paused; }));
  EXPECT_EQ(device.CurrentMode(), TMPModes::mpPaused);
  device.Resume();
  ASSERT_TRUE(WaitForStop(device));
  EXPECT_EQ(device.Position(), device.Length());
}

// The pull runs on SDL's thread inside C frames: an exception there must end the sound, not
// the program.
TEST_F(SdlOutput, DummyPullThatThrowsStopsTheSoundOnly) {
  TSdlAudioOutput output;
  std::atomic<int> calls{0};
  ASSERT_EQ(output.Open(22050, 2,
                        [&](std::int16_t*, std::size_t) -> std::size_t {
                          ++calls;
                          throw std::bad_alloc();
                        }),
            "");
  output.Lock();
  output.SetRunning(true);
  output.Unlock();
  ASSERT_TRUE(WaitFor([&] { return calls > 0; })) << "the output never pulled";
  EXPECT_TRUE(StaysFor(200ms, [&] { return calls == 1; })) << "a failed pull stops the calls";
  output.Close();
}

// A player whose sound is playing must still end on SIGTERM (logout, kill): SDL's audio may
// not take the signal for itself.
TEST_F(SdlOutput, DummyLeavesSigtermToTheProgram) {
  struct sigaction defaults {};
  defaults.sa_handler = SIG_DFL;
  for (int signal : {SIGTERM, SIGINT}) ASSERT_EQ(::sigaction(signal, &defaults, nullptr), 0);
  TMediaDevice device;
  ASSERT_EQ(device.Open(wav_), 0) << device.ErrorText();
  ASSERT_EQ(device.Play(), 0);
  for (int signal : {SIGTERM, SIGINT}) {
    struct sigaction now {};
    ASSERT_EQ(::sigaction(signal, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, SIG_DFL) << "signal " << signal << " was taken while playing";
  }
}

// The disk driver starts its file afresh each time the device opens, and the device opens
// again on every resume: its file is a FIFO, and this collects every opening's bytes.
class FifoCollector {
 public:
  explicit FifoCollector(std::string path) : path_(std::move(path)) {
    std::remove(path_.c_str());
    if (::mkfifo(path_.c_str(), 0600) != 0) return;
    thread_ = std::thread([this] {
      while (!stop_) {
        const int fd = ::open(path_.c_str(), O_RDONLY);
        if (fd < 0) return;
        char buffer[65536];
        for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
          bytes_.append(buffer, size_t(n));
        ::close(fd);
      }
    });
  }
  ~FifoCollector() { Finish(); }
  // Everything written, once no writer is left.
  const std::string& Finish() {
    if (thread_.joinable()) {
      stop_ = true;
      const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);  // wakes the waiting open
      if (fd >= 0) ::close(fd);
      thread_.join();
      std::remove(path_.c_str());
    }
    return bytes_;
  }

 private:
  std::string path_;
  std::string bytes_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Pauses of every length: a resume while the paused device still plays out what it held,
// one while that device is being closed (it is let go at the first request once all was
// heard, and closing takes a few periods), and one long after. The decoded samples come out
// whole, with nothing lost or repeated.
TEST_F(SdlOutput, DiskWritesExactlyTheDecodedSamples) {
  struct Case {
    const char* name;
    std::vector<std::chrono::milliseconds> pauses;  // each after 100 ms more of sound heard
  };
  const Case cases[] = {
      {"one long pause", {400ms}},
      {"resumes while the paused device is still closing", {100ms, 120ms, 100ms}},
      {"resumes before the paused device is let go", {0ms, 10ms, 0ms}},
  };
  for (const Case& c : cases) {
    const std::string diskFile = dir_ + "/sdl_disk_output.raw";
    ::setenv("SDL_DISKAUDIOFILE", diskFile.c_str(), 1);
    FifoCollector collector(diskFile);
    {
      TMediaDevice device;
      ASSERT_EQ(device.Open(wav_), 0) << device.ErrorText();
      device.Play();
      for (const auto pause : c.pauses) {
        const std::int32_t from = device.Position();
        ASSERT_TRUE(WaitFor([&] { return device.Position() >= from + 100; })) << c.name;
        device.Pause();
        std::this_thread::sleep_for(pause);  // how long the pause lasts is the case
        device.CurrentMode();
        device.Resume();
      }
      ASSERT_TRUE(WaitForStop(device)) << c.name;
    }  // closing flushes the file
    const std::string& bytes = collector.Finish();
    std::vector<std::int16_t> written(bytes.size() / 2);
    std::memcpy(written.data(), bytes.data(), written.size() * 2);
    // The driver writes silence while paused and idle. Cut out every long silent run (the
    // signal never has one): what remains must hold the decoded samples whole, so nothing
    // was lost or repeated across the pauses.
    std::vector<std::int16_t> sound;
    for (std::size_t i = 0; i < written.size();) {
      std::size_t j = i;
      while (j < written.size() && written[j] == 0) ++j;
      if (j - i < 64)
        sound.insert(sound.end(), written.begin() + static_cast<std::ptrdiff_t>(i),
                     written.begin() + static_cast<std::ptrdiff_t>(j));
      if (j < written.size()) sound.push_back(written[j]);
      i = j + 1;
    }
    const fixtures::Decoded decoded = fixtures::DecodeAll(wav_);
    EXPECT_EQ(
        fixtures::MismatchWithHalts(sound, decoded, decoded.rate * TMediaDevice::kFadeMs / 1000),
        "")
        << c.name;
  }
}

TEST_F(SdlOutput, NoDriverFailsTheOpenAndSaysWhy) {
  TMediaDevice device;
  EXPECT_EQ(device.Open(wav_), TMediaError::kNoOutput);
  EXPECT_NE(device.ErrorText().find("No audio output"), std::string::npos) << device.ErrorText();
  EXPECT_FALSE(device.IsOpen());
}

// Where no sound card or server exists ALSA's library would print its complaints on every
// open; they must not reach the terminal. Elsewhere the open just works, silently too.
TEST_F(SdlOutput, AlsaQuietOnTheTerminal) {
  const std::string capture = dir_ + "/stderr.txt";
  const int saved = ::dup(2);
  const int fd = ::open(capture.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  ::dup2(fd, 2);
  ::close(fd);
  int result = 0;
  std::string text;
  {
    TMediaDevice device;
    result = device.Open(wav_);
    text = device.ErrorText();
  }
  ::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  std::ifstream in(capture);
  const std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(printed, "");
  if (result != 0) {
    EXPECT_EQ(text.rfind("No audio output device could be opened (", 0), 0U) << text;
  }
}

}  // namespace
