#include <gtest/gtest.h>

#include <climits>

#include "AppFixture.h"
#include "TProgressBar.h"
#include "TSpeedButton.h"
#include "TStaticText.h"
#include "TTimer.h"

namespace {

std::vector<bool> TransportEnabled() {
  return {Form1->RewButton->Enabled(), Form1->StopButton->Enabled(), Form1->FFButton->Enabled(),
          Form1->PauseButton->Enabled(), Form1->PlayButton->Enabled()};
}

const std::vector<bool> kAllOn(5, true);
const std::vector<bool> kAllOff(5, false);

}  // namespace

TEST(SecondsText, TruncatesTowardZeroWithoutDecoration) {
  const struct {
    std::int32_t ms;
    const char* text;
  } cases[] = {
      {0, "0"},
      {999, "0"},
      {1000, "1"},
      {245760, "245"},
      {-999, "0"},
      {-1000, "-1"},
      {-1500, "-1"},
      {1234567890, "1234567"},
      {INT32_MAX, "2147483"},
      {INT32_MIN, "-2147483"},
  };
  for (const auto& c : cases) EXPECT_EQ(SecondsText(c.ms), c.text) << c.ms;
}

TEST_F(MainWindow, OpeningShowsThePathAndLengthAndStandsAtTheStart) {
  const std::string path = Wav("tune.wav", 2500);
  OpenThroughButton(path);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Form1->FileText->Caption(), path);
  EXPECT_EQ(TransportEnabled(), kAllOn);
  EXPECT_EQ(Form1->MediaPlayer1->FileName(), path);
  EXPECT_EQ(Form1->MediaPlayer1->Mode(), TMPModes::mpStopped) << "nothing plays yet";
  EXPECT_TRUE(Form1->Timer1->Active());
  EXPECT_EQ(Form1->ProgressBar1->Min(), 0);
  EXPECT_EQ(Form1->ProgressBar1->Max(), 2500);
  EXPECT_EQ(Form1->LengthText->Caption(), "2");
  EXPECT_EQ(Form1->PositionText->Caption(), "") << "empty until the first tick";

  Form1->PlayButtonClick(Form1->PlayButton);
  Ms(1700);
  Form1->Timer1Timer(Form1->Timer1);
  EXPECT_EQ(Form1->ProgressBar1->Position(), 1700);
  EXPECT_EQ(Form1->PositionText->Caption(), "1");

  // Played to its end: the bar is full, the position shows the length, ticks go on.
  Ms(2000);
  Form1->Timer1Timer(Form1->Timer1);
  EXPECT_EQ(Form1->ProgressBar1->Position(), 2500);
  EXPECT_EQ(Form1->PositionText->Caption(), "2");
  // Play at the end plays the file again from the start.
  Form1->PlayButtonClick(Form1->PlayButton);
  Ms(300);
  EXPECT_EQ(Form1->MediaPlayer1->Position(), 300);
}

// A file that opens with a part that cannot play (a stretch at another sample rate) opens
// as any other, then says so once in a warning; the next plain file says nothing.
TEST_F(MainWindow, APartThatCannotPlayIsNamedOnceAfterTheOpen) {
  const std::string path =
      fixtures::WriteJoinedMp3(dir, "rates.mp3",
                               {{fixtures::Kind::Mp3CbrNoHeader, 44100, 2, 44100},
                                {fixtures::Kind::Mp3CbrNoHeader, 48000, 2, 9600}});
  OpenThroughButton(path);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, Form1->MediaPlayer1->Notice());
  EXPECT_NE(boxes[0].text.find("another sample rate"), std::string::npos);
  EXPECT_EQ(boxes[0].title, "Brookwave");
  EXPECT_EQ(boxes[0].flags, MB_OK | MB_ICONWARNING);
  EXPECT_EQ(Form1->FileText->Caption(), path);
  EXPECT_EQ(Form1->LengthText->Caption(), "1");
  EXPECT_EQ(Form1->MediaPlayer1->Mode(), TMPModes::mpStopped);

  boxes.clear();
  OpenThroughButton(Wav("plain.wav", 1000));
  EXPECT_TRUE(boxes.empty());
}

// A failed open has already shown the path, enabled the buttons and set the file name;
// the rest of the window keeps what it had, and the buttons then say no device is open.
TEST_F(MainWindow, AFailedOpenStopsAfterShowingThePath) {
  const std::string good = Wav("good.wav", 3000);
  const std::string bad = fixtures::WriteRandomBytes(dir, "noise.mp3", 4096);
  const struct { bool openGoodFirst; } cases[] = {{false}, {true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.openGoodFirst);
    if (c.openGoodFirst) {
      OpenThroughButton(good);
      Form1->Timer1Timer(Form1->Timer1);
    }
    const std::string lengthBefore = Form1->LengthText->Caption();
    const std::int32_t maxBefore = Form1->ProgressBar1->Max();
    const bool timerBefore = Form1->Timer1->Active();
    boxes.clear();
    Click([&] { OpenThroughButton(bad); });
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Brookwave");
    EXPECT_EQ(boxes[0].flags, MB_OK | MB_ICONERROR);
    EXPECT_FALSE(boxes[0].text.empty());
    EXPECT_EQ(Form1->FileText->Caption(), bad);
    EXPECT_EQ(TransportEnabled(), kAllOn);
    EXPECT_EQ(Form1->MediaPlayer1->FileName(), bad);
    EXPECT_EQ(Form1->LengthText->Caption(), lengthBefore);
    EXPECT_EQ(Form1->ProgressBar1->Max(), maxBefore);
    EXPECT_EQ(Form1->Timer1->Active(), timerBefore);

    boxes.clear();
    Click([] { Form1->PlayButtonClick(Form1->PlayButton); });
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"No MCI device open."});
  }
}

TEST_F(MainWindow, CancellingWhilePlayingChangesNothing) {
  const std::string path = Wav("tune.wav", 3000);
  OpenThroughButton(path);
  Form1->PlayButtonClick(Form1->PlayButton);
  Ms(500);
  Choose(std::nullopt);
  Form1->OpenButtonClick(Form1->OpenButton);
  EXPECT_EQ(Form1->MediaPlayer1->Mode(), TMPModes::mpPlaying);
  EXPECT_EQ(Form1->FileText->Caption(), path);
  EXPECT_EQ(Form1->LengthText->Caption(), "3");
  Ms(500);
  EXPECT_EQ(Form1->MediaPlayer1->Position(), 1000) << "the sound went on";
}

TEST_F(MainWindow, ASecondOpenStopsTheFirstAndStandsAtTheNewStart) {
  OpenThroughButton(Wav("first.wav", 3000));
  Form1->PlayButtonClick(Form1->PlayButton);
  Ms(1200);
  Form1->Timer1Timer(Form1->Timer1);
  const std::string second = Wav("second.wav", 1999);
  OpenThroughButton(second);
  EXPECT_EQ(Form1->MediaPlayer1->Mode(), TMPModes::mpStopped);
  EXPECT_EQ(Form1->MediaPlayer1->Position(), 0);
  EXPECT_EQ(Form1->LengthText->Caption(), "1");
  EXPECT_EQ(Form1->ProgressBar1->Max(), 1999);
  EXPECT_EQ(Form1->PositionText->Caption(), "1") << "the display catches up on the next tick";
  Form1->Timer1Timer(Form1->Timer1);
  EXPECT_EQ(Form1->PositionText->Caption(), "0");
  EXPECT_EQ(Form1->ProgressBar1->Position(), 0);
}

// The bar takes lengths past 16 bits, and a length of 0 makes the ticks change nothing.
TEST_F(MainWindow, TheBarFollowsLongFilesAndIgnoresEmptyOnes) {
  OpenThroughButton(Wav("long.wav", 70000));
  EXPECT_EQ(Form1->ProgressBar1->Max(), 70000);
  Form1->MediaPlayer1->SetPosition(69000);
  Form1->Timer1Timer(Form1->Timer1);
  EXPECT_EQ(Form1->ProgressBar1->Position(), 69000);
  EXPECT_EQ(Form1->PositionText->Caption(), "69");

  // Four frames at 8 kHz: half a millisecond of sound, length 0.
  OpenThroughButton(fixtures::WriteSound(dir, "tiny.wav", {fixtures::Kind::Wav, 8000, 1, 4}));
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Form1->ProgressBar1->Max(), 0);
  EXPECT_EQ(Form1->LengthText->Caption(), "0");
  Form1->Timer1Timer(Form1->Timer1);
  EXPECT_EQ(Form1->PositionText->Caption(), "69");
}

// Paths the way Linux has them: longer than the old 260-character limit, with '&', and
// with bytes that are not UTF-8. Each opens; the box shows the path as text.
TEST_F(MainWindow, OddPathsOpenAndShowAsTheyAre) {
  const std::string longFolder = dir + "/" + std::string(120, 'a') + "/" + std::string(120, 'b');
  ASSERT_EQ(system(("mkdir -p '" + longFolder + "'").c_str()), 0);
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {std::string(120, 'a') + "/" + std::string(120, 'b') + "/tune.wav", ""},
      {"Rock & Roll.wav", ""},
      {"caf\xe9.wav", "caf\xef\xbf\xbd.wav"},  // Latin-1 byte: shown replaced
  };
  ASSERT_GT(dir.size() + cases[0].name.size(), 260u);
  for (const auto& c : cases) {
    const std::string path = Wav(c.name, 1500);
    SCOPED_TRACE(path);
    OpenThroughButton(path);
    EXPECT_TRUE(boxes.empty()) << (boxes.empty() ? "" : boxes[0].text);
    EXPECT_EQ(Form1->LengthText->Caption(), "1");
    EXPECT_EQ(Form1->FileText->Caption(), c.shown.empty() ? path : dir + "/" + c.shown);
    EXPECT_FALSE(Form1->FileText->ShowAccelChar()) << "'&' is part of the path";
  }
}
