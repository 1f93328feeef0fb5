#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "TAudioOutput.h"
#include "TUnheardSound.h"

// The output on a PipeWire server, spoken to directly: one pw_stream whose process callback
// runs on PipeWire's real-time thread once per quantum of the server's clock, copies what
// the device supplies and returns, so playing costs the player one wake-up per quantum. The
// stream carries its own name and the application's (no environment is needed for them),
// and what is heard is the server's account of its queue (TUnheardSound).
//
// Threads: the window's (commands, under the lock), PipeWire's real-time thread (process,
// under the lock) and the loop's thread (everything that makes, connects or ends a stream
// or a connection, each step decided under the lock and made outside it). The window's
// thread never waits for the loop's: it only sets what it wants and wakes it. So a stream
// that went idle is ended, and a new one made, without the window waiting for either.
//
// A stopped stream that has played out what it held goes after kIdleHold: a paused or
// stopped player holds no stream, and the server does not wake for it. The connection to
// the server stays (it costs no wake-ups) and tells when the server goes away: the device
// hears of it through its Lost handler, and the next SetRunning(true) connects anew, trying
// for kReconnectPatience before that play is lost too.
class TPipeWireOutput : public TAudioOutput {
 public:
  static constexpr std::chrono::milliseconds kIdleHold{500};
  // How long a play that finds no server keeps trying to connect, and how often.
  static constexpr std::chrono::milliseconds kReconnectPatience{1000};
  static constexpr std::chrono::milliseconds kReconnectRetry{100};
  // How long Open waits for the server to answer.
  static constexpr int kAnswerSeconds = 2;

  TPipeWireOutput();
  ~TPipeWireOutput() override;
  TPipeWireOutput(const TPipeWireOutput&) = delete;
  TPipeWireOutput& operator=(const TPipeWireOutput&) = delete;

  // Connects to the server and checks that it has somewhere to play sound (a sink): a
  // PipeWire that runs beside another sound server answers but plays nothing.
  std::string Open(int rate, int channels, Pull pull) override;
  void SetSourceFile(const std::string& path) override;
  void SetLostHandler(Lost lost) override { lost_ = std::move(lost); }
  void Close() override;
  std::string SetRunning(bool running) override;
  void Drop() override;
  std::size_t Buffered() override;
  void Lock() override { lock_.lock(); }
  void Unlock() override { lock_.unlock(); }

 private:
  struct Pw;      // the PipeWire objects and their listeners
  struct Events;  // PipeWire's callbacks, with its own types

  void Process() noexcept;
  // On the loop's thread: brings the stream and the connection to what is wanted.
  void Reconcile() noexcept;
  // Has the loop's thread reconcile. Any thread.
  void Wake();
  // With the lock held, on the loop's thread: the server is gone; tells the device once.
  void Lose() noexcept;
  bool Connect();
  void Disconnect();
  bool CreateStream();
  void DestroyStream();
  std::string FindSink();
  std::size_t UnheardNow() const;

  std::unique_ptr<Pw> pw_;
  Pull pull_;
  Lost lost_;
  std::string streamName_;
  std::int64_t connectFailingSinceNs_ = -1;  // on the loop's thread
  int rate_ = 0;
  int channels_ = 0;

  std::recursive_mutex lock_;
  // Under the lock:
  bool running_ = false;     // pull is called
  bool closing_ = false;     // the stream is being ended: nothing more is pulled into it
  bool closeAsked_ = false;  // the stream has been idle for kIdleHold
  bool serverGone_ = false;
  std::int64_t idleSinceNs_ = -1;
  std::int64_t lastFilledNs_ = -1;  // when process last filled a buffer, and with how much
  std::int64_t lastFilledFrames_ = 0;
  TUnheardSound written_;
  TUnheardSound::ServerTime time_;
};
