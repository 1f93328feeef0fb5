#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "AppFixture.h"
#include "TMediaDevice.h"

namespace {

constexpr int kLength = 3000;

struct StartState {
  const char* name;
  std::function<void(MainWindow&)> reach;
};

}  // namespace

class Transport : public MainWindow {
 public:
  void SetUp() override {
    MainWindow::SetUp();
    path = Wav("tune.wav", kLength);
    OpenThroughButton(path);
    ASSERT_TRUE(boxes.empty());
  }
  void Play() { Form1->PlayButtonClick(Form1->PlayButton); }
  void Pause() { Form1->PauseButtonClick(Form1->PauseButton); }
  void Stop() { Form1->StopButtonClick(Form1->StopButton); }
  void Rew() { Form1->RewButtonClick(Form1->RewButton); }
  void FF() { Form1->FFButtonClick(Form1->FFButton); }
  TMPModes Mode() { return Form1->MediaPlayer1->Mode(); }
  std::int32_t Position() { return Form1->MediaPlayer1->Position(); }
  std::string path;
};

// Each button from each state the file can be in: the mode and position it leaves, and
// that it touches no control (the display catches up on the next tick).
TEST_F(Transport, EachButtonFromEachState) {
  using M = TMPModes;
  const StartState states[] = {
      {"playing", [](MainWindow& w) { Form1->PlayButtonClick(nullptr), w.Ms(1000); }},
      {"paused",
       [](MainWindow& w) {
         Form1->PlayButtonClick(nullptr), w.Ms(1000), Form1->PauseButtonClick(nullptr);
       }},
      {"stopped",
       [](MainWindow& w) {
         Form1->PlayButtonClick(nullptr), w.Ms(1000), Form1->StopButtonClick(nullptr);
       }},
      {"at the end", [](MainWindow& w) { Form1->PlayButtonClick(nullptr), w.Ms(kLength + 500); }},
      {"in the last 50 ms", [](MainWindow&) { Form1->MediaPlayer1->SetPosition(kLength - 20); }},
  };
  const struct {
    const char* button;
    std::function<void(Transport&)> press;
    // mode and position after, per start state in the order above
    std::pair<M, int> after[5];
  } buttons[] = {
      {"Pause",
       &Transport::Pause,
       {{M::mpPaused, 1000},
        {M::mpPlaying, 1000},
        {M::mpStopped, 1000},
        {M::mpStopped, kLength},
        {M::mpStopped, kLength - 20}}},
      {"Stop",
       &Transport::Stop,
       {{M::mpStopped, 1000},
        {M::mpStopped, 1000},
        {M::mpStopped, 1000},
        {M::mpStopped, kLength},
        {M::mpStopped, kLength - 20}}},
      {"RW",
       &Transport::Rew,
       {{M::mpStopped, 0},
        {M::mpStopped, 0},
        {M::mpStopped, 0},
        {M::mpStopped, 0},
        {M::mpStopped, 0}}},
      {"FF",
       &Transport::FF,
       {{M::mpPlaying, 1050},
        {M::mpPlaying, 1050},
        {M::mpPlaying, 1050},
        {M::mpPlaying, 0},
        {M::mpPlaying, kLength - 20}}},
  };
  for (const auto& b : buttons) {
    for (std::size_t s = 0; s < std::size(states); ++s) {
      SCOPED_TRACE(std::string(b.button) + " when " + states[s].name);
      Rew();
      Ms(10);  // what the last state left fades out
      Form1->Timer1Timer(nullptr);
      const std::string positionText = Form1->PositionText->Caption();
      states[s].reach(*this);
      b.press(*this);
      EXPECT_EQ(Mode(), b.after[s].first);
      EXPECT_EQ(Position(), b.after[s].second);
      EXPECT_EQ(Form1->PositionText->Caption(), positionText);
      EXPECT_TRUE(boxes.empty());
    }
  }
  // FF in the last 50 ms plays on to the end.
  Rew();
  Form1->MediaPlayer1->SetPosition(kLength - 20);
  FF();
  Ms(100);
  EXPECT_EQ(Position(), kLength);
  EXPECT_EQ(Mode(), TMPModes::mpStopped);
}

TEST_F(Transport, TwentyFastForwardsSkipOneSecond) {
  for (int i = 0; i < 20; ++i) FF();
  EXPECT_EQ(Position(), 1000);
  EXPECT_EQ(Mode(), TMPModes::mpPlaying);
}

// A real output holds sound that has been handed over and not heard yet. Each FF pauses and
// reads the position at once: it must be where play goes on, so each press adds its whole
// 50 ms to what plays, however much the output held.
TEST_F(Transport, TwentyFastForwardsWhilePlayingSkipOneSecondWhateverTheOutputHolds) {
  for (const int heldMs : {0, 46, 170}) {
    SCOPED_TRACE(heldMs);
    Rew();
    Ms(200);
    output.SetDelay(static_cast<std::size_t>(8 * heldMs));
    Play();
    Ms(300);
    std::int32_t before = 0;
    for (int i = 0; i < 20; ++i) {
      FF();
      EXPECT_GE(Position(), before + 50);
      before = Position();
      Ms(50);  // of which the fade-out of the sound before the jump takes its few ms
    }
    Stop();
    // Taken from the file: 300 ms, then after each press 50 ms less the fade.
    EXPECT_EQ(Position(), 300 + 20 * (50 - TMediaDevice::kFadeMs) + 1000);
  }
  output.SetDelay(0);
}

// What reaches the output: no gap and no repeat across a pause, a stop, and a rewind, only
// the sound fading out where it halts and in where it goes on.
TEST_F(Transport, TheSoundGoesOnFromWhereItWas) {
  Play();
  Ms(400);
  Pause();
  Ms(300);  // paused: nothing is heard after the fade
  Pause();
  Ms(200);
  Stop();
  Ms(100);
  Play();
  Ms(100);
  const fixtures::Decoded file = fixtures::DecodeAll(path);
  const auto at = [&](std::int64_t ms) { return ms * file.rate / 1000; };
  const std::int64_t fade = at(TMediaDevice::kFadeMs);
  using fixtures::Fade;
  EXPECT_EQ(fixtures::Mismatch(output.Heard(), file,
                               {{0, at(400)},
                                {at(400), at(400) + fade, Fade::Out},
                                {at(400), at(600), Fade::In},
                                {at(600), at(600) + fade, Fade::Out},
                                {at(600), at(700), Fade::In}},
                               fade),
            "");

  output.Clear();
  Rew();
  Play();
  Ms(250);
  // The file's own start plays as it begins.
  EXPECT_EQ(fixtures::Mismatch(output.Heard(), file,
                               {{at(700), at(700) + fade, Fade::Out}, {0, at(250) - fade}}, fade),
            "");
}

class NoFileYet : public MainWindow {};

TEST_F(NoFileYet, EveryTransportButtonSaysNoDeviceIsOpen) {
  const std::function<void()> presses[] = {
      [] { Form1->PauseButtonClick(nullptr); },
      [] { Form1->StopButtonClick(nullptr); },
      [] { Form1->RewButtonClick(nullptr); },
      [] { Form1->FFButtonClick(nullptr); },
  };
  for (const auto& press : presses) {
    boxes.clear();
    Click(press);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"No MCI device open."});
    EXPECT_EQ(Form1->MediaPlayer1->Mode(), TMPModes::mpNotReady);
    EXPECT_EQ(output.Opens(), 0);
  }
}

// FF from the end of a file of the largest length a device reports: the step must not
// overflow (the sanitizer build sees it), and FF plays on as from any end: from the start.
TEST_F(MainWindow, FastForwardAtTheLargestLength) {
  // 2^31 - 1 frames at the slowest rate a file may have, a thousand a second: a data chunk
  // of nearly 4 GB, in a sparse file.
  const std::string path =
      fixtures::WriteWav(dir, "long.wav", {.rate = 1000, .dataBytes = 0xFFFFFFFE});
  std::filesystem::resize_file(path, 44 + std::uint64_t{0xFFFFFFFE});
  OpenThroughButton(path);
  ASSERT_TRUE(boxes.empty()) << boxes.front().text;
  ASSERT_EQ(Form1->MediaPlayer1->Length(), INT32_MAX);
  Form1->MediaPlayer1->SetPosition(INT32_MAX);
  Click([] { Form1->FFButtonClick(Form1->FFButton); });
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Form1->MediaPlayer1->Mode(), TMPModes::mpPlaying);
  EXPECT_EQ(Form1->MediaPlayer1->Position(), 0);
}
