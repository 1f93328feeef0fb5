// The player's commands in each state of the device, driven through TMediaPlayer with an
// output whose clock the test advances (one "tick" is 100 ms of sound).
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "EMCIDeviceError.h"
#include "Fixtures.h"
#include "TManualAudioOutput.h"
#include "TMediaDevice.h"
#include "TMediaPlayer.h"

namespace {

// At 8000 frames a second one millisecond is 8 frames, so each time used here is a whole number of
// frames and positions can be compared exactly.
constexpr int kRate = 8000;
// The shared file holds 8000 * 2000 / 1000 = 16000 frames. This is also the last position a seek
// accepts.
constexpr std::int32_t kLengthMs = 2000;

// The sound file is written once per suite and only read after that, while each test gets a fresh
// output and player. The static members are shared with the derived command suite; that works
// because suites run one after the other, each making and removing its own folder.
class MediaPlayerTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = fixtures::MakeTempDir();
    wav_ = fixtures::WriteSound(dir_, "two-seconds.wav",
                                {fixtures::Kind::Wav, kRate, 1, kRate * kLengthMs / 1000});
  }
  static void TearDownTestSuite() { fixtures::RemoveTree(dir_); }

  void SetUp() override { player_.SetOutputFactory(out_.Factory()); }

  // Sets the name each time, so a test that pointed the player at another file can come back to
  // this one. A failed open throws and so ends the test.
  void OpenWav() {
    player_.SetFileName(wav_);
    player_.Open();
  }
  // Turns milliseconds into the frames the output is to consume: Ms(300) advances it by 2400.
  // Nothing moves between calls, so commands issued back to back happen at the same instant.
  void Ms(int ms) { out_.Advance(static_cast<std::size_t>(kRate * ms / 1000)); }

  static inline std::string dir_;
  static inline std::string wav_;
  // Declared before the player so that it is destroyed after it: the player may still hold an
  // output made by this object's factory.
  TManualAudioOutput out_;
  TMediaPlayer player_{nullptr};
};

// One row of the state table. The steps are handed the clock as a function because they are
// written outside the fixture and cannot reach its Ms().
struct CommandCase {
  const char* name;
  std::function<void(TMediaPlayer&, const std::function<void(int)>& ms)> steps;
  TMPModes mode;
  // In milliseconds, read straight after the last step.
  std::int32_t position;
};

// Takes WithParamInterface rather than TestWithParam, since the fixture already derives from
// testing::Test and a second copy of that base would be ambiguous.
class MediaPlayerCommands : public MediaPlayerTest,
                            public testing::WithParamInterface<CommandCase> {};

TEST_P(MediaPlayerCommands, LeaveTheDeviceInTheExpectedState) {
  OpenWav();
  const CommandCase& c = GetParam();
  c.steps(player_, [this](int ms) { Ms(ms); });
  EXPECT_EQ(player_.Mode(), c.mode);
  EXPECT_EQ(player_.Position(), c.position);
  // A stopped or paused device holds still as time passes.
  if (c.mode != TMPModes::mpPlaying) {
    // A fade-out may still be sounding after a pause or stop; it must not be counted into the
    // position either.
    Ms(500);
    EXPECT_EQ(player_.Position(), c.position);
  }
}

std::string CommandName(const testing::TestParamInfo<CommandCase>& param) {
  return param.param.name;
}

using P = TMediaPlayer;
using Clock = std::function<void(int)>;

// Each case starts with the file open, stopped at 0. The expected position is the time played,
// less kFadeMs where playing goes on straight after a pause or stop, because the fade-out uses up
// the first part of the next advance.
INSTANTIATE_TEST_SUITE_P(
    StateTable, MediaPlayerCommands,
    testing::Values(CommandCase{"OpenStandsStoppedAtStart", [](P&, const Clock&) {},
                                TMPModes::mpStopped, 0},
                    CommandCase{"PlayRuns",
                                [](P& p, const Clock& ms) {
                                  p.Play();
                                  ms(300);
                                },
                                TMPModes::mpPlaying, 300},
                    CommandCase{"PauseWhilePlayingHolds",
                                [](P& p, const Clock& ms) {
                                  p.Play();
                                  ms(300);
                                  p.Pause();
                                },
                                TMPModes::mpPaused, 300},
                    CommandCase{"PauseTwiceGoesOnFromTheSamePoint",
                                [](P& p, const Clock& ms) {
                                  p.Play();
                                  ms(300);
                                  p.Pause();
                                  // This wait is not counted, and it leaves time for the fade-out,
                                  // so the 200 ms after the second Pause count in full: 300 + 200
                                  // = 500.
                                  ms(500);
                                  // Pause is a toggle: on a paused device it starts playing again.
                                  p.Pause();
                                  ms(200);
                                },
                                TMPModes::mpPlaying, 500},
                    CommandCase{"PauseWhileStoppedDoesNothing",
                                [](P& p, const Clock& ms) {
                                  p.Play();
                                  ms(300);
                                  p.Stop();
                                  // The toggle works only between playing and paused; a stopped
                                  // device stays stopped at 300.
                                  p.Pause();
                                },
                                TMPModes::mpStopped, 300},
                    CommandCase{"ResumeAfterPause",
                                [](P& p, const Clock& ms) {
                                  p.Play();
                                  ms(300);
                                  p.Pause();
                                  // No time has passed since the pause, so of the next 100 ms
                                  // kFadeMs go to the fade-out: 300 + 100 - kFadeMs.
                                  p.Resume();
                                  ms(100);
                                },
                                // The pause's fade-out is heard first.
                                TMPModes::mpPlaying, 400 - TMediaDevice::kFadeMs},
                    CommandCase{"ResumeWhileStoppedDoesNothing",
                                [](P& p, const Clock& ms) {
                                  p.Resume();
                                  ms(100);
                                },
                                TMPModes::mpStopped, 0},
                    CommandCase{"StopKeepsThePosition",
                                [](P& p, const Clock& ms) {
                                  p.Play();
                                  ms(700);
                                  p.Stop();
                                },
                                TMPModes::mpStopped, 700},
                    CommandCase{"PlayAfterStopGoesOnFromThere",
                                [](P& p, const Clock& ms) {
                                  p.Play();
                                  ms(700);
                                  p.Stop();
                                  // Stop fades out as Pause does, so the same deduction applies:
                                  // 700 + 100 - kFadeMs.
                                  p.Play();
                                  ms(100);
                                },
                                TMPModes::mpPlaying, 800 - TMediaDevice::kFadeMs},
                    CommandCase{"RewindWhilePlayingStopsAtStart",
                                [](P& p, const Clock& ms) {
                                  p.Play();
                                  ms(700);
                                  p.Rewind();
                                },
                                TMPModes::mpStopped, 0},
                    CommandCase{"SeekStopsAtTheTarget",
                                [](P& p, const Clock& ms) {
                                  p.Play();
                                  ms(100);
                                  // A seek does not resume playing, so a caller that wants sound
                                  // must call Play afterwards. 1234 ms is exactly 9872 frames and
                                  // reads back unrounded.
                                  p.SetPosition(1234);
                                },
                                TMPModes::mpStopped, 1234},
                    CommandCase{"SeekPastTheEndIsRefused",
                                [](P& p, const Clock& ms) {
                                  p.Play();
                                  ms(300);
                                  p.Stop();
                                  // One past the last valid position. The refusal is silent: an
                                  // exception would escape the steps and fail the case.
                                  p.SetPosition(kLengthMs + 1);
                                },
                                TMPModes::mpStopped, 300},
                    CommandCase{"SeekBeforeTheStartIsRefused",
                                [](P& p, const Clock&) {
                                  // Moves off the start first, so that a refused -1 (still at 500)
                                  // can be told from one clamped to 0.
                                  p.SetPosition(500);
                                  p.SetPosition(-1);
                                },
                                TMPModes::mpStopped, 500},
                    CommandCase{"PlayedToTheEndStopsAtTheLength",
                                [](P& p, const Clock& ms) {
                                  p.Play();
                                  // Runs 100 ms longer than the sound; the position must stop at
                                  // 2000 and not follow the clock to 2100.
                                  ms(kLengthMs + 100);
                                },
                                TMPModes::mpStopped, kLengthMs},
                    CommandCase{"PlayAtTheEndRewinds",
                                [](P& p, const Clock& ms) {
                                  p.Play();
                                  ms(kLengthMs + 100);
                                  p.Play();
                                  ms(100);
                                },
                                TMPModes::mpPlaying, 100},
                    CommandCase{"PlayAtTheEndWithoutAutoRewindStaysAtTheEnd",
                                [](P& p, const Clock& ms) {
                                  p.SetAutoRewind(false);
                                  // The length itself is a valid target, unlike kLengthMs + 1.
                                  p.SetPosition(kLengthMs);
                                  p.Play();
                                  ms(100);
                                },
                                TMPModes::mpStopped, kLengthMs},
                    // The fast-forward button: Pause, read Position, set Position + 50, Play.
                    CommandCase{"FastForwardWhilePlaying",
                                [](P& p, const Clock& ms) {
                                  p.Play();
                                  ms(300);
                                  p.Pause();
                                  // The seek turns the paused device into a stopped one, which is
                                  // why Play and not a second Pause has to follow. No time passes
                                  // after that, so the result is 300 + 50 with no fade deducted.
                                  p.SetPosition(p.Position() + 50);
                                  p.Play();
                                },
                                TMPModes::mpPlaying, 350},
                    CommandCase{"FastForwardTwentyTimesSkipsOneSecond",
                                [](P& p, const Clock&) {
                                  // The first Pause meets a stopped device and does nothing; the
                                  // later ones meet a playing one. The clock stands still
                                  // throughout, so the 20 steps of 50 must add up to exactly 1000,
                                  // with no drift from the repeated pausing.
                                  for (int i = 0; i < 20; ++i) {
                                    p.Pause();
                                    p.SetPosition(p.Position() + 50);
                                    p.Play();
                                  }
                                },
                                TMPModes::mpPlaying, 1000},
                    CommandCase{"FastForwardInTheLastFiftyMsPlaysOnToTheEnd",
                                [](P& p, const Clock& ms) {
                                  p.SetPosition(kLengthMs - 20);
                                  p.Pause();
                                  // Asks for 1980 + 50 = 2030, past the end. The seek is refused
                                  // and the position stays at 1980, so Play and 10 ms more give
                                  // 1990.
                                  p.SetPosition(p.Position() + 50);
                                  p.Play();
                                  ms(10);
                                },
                                TMPModes::mpPlaying, kLengthMs - 10}),
    CommandName);

TEST_F(MediaPlayerTest, EveryRequestWithNoFileOpenSaysNoDeviceIsOpen) {
  const std::vector<std::pair<const char*, std::function<void()>>> requests = {
      {"Play", [&] { player_.Play(); }},
      {"Pause", [&] { player_.Pause(); }},
      {"Stop", [&] { player_.Stop(); }},
      {"Rewind", [&] { player_.Rewind(); }},
      {"SetPosition", [&] { player_.SetPosition(0); }},
      {"Length", [&] { (void)player_.Length(); }},
  };
  // Runs each request and goes on after a failure, so one run names all the requests that
  // misbehave. Position and Mode are checked apart because they answer without a device instead of
  // throwing.
  auto expectAll = [&](const char* when) {
    for (const auto& [name, request] : requests) {
      try {
        request();
        ADD_FAILURE() << name << " did not fail " << when;
      } catch (const EMCIDeviceError& e) {
        EXPECT_EQ(e.Message(), "No MCI device open") << name << " " << when;
      }
    }
    EXPECT_EQ(player_.Position(), 0) << when;
    EXPECT_EQ(player_.Mode(), TMPModes::mpNotReady) << when;
  };
  expectAll("before any open");

  // A failed open after a good one leaves no device open either.
  OpenWav();
  player_.SetFileName(dir_ + "/missing.mp3");
  EXPECT_THROW(player_.Open(), EMCIDeviceError);
  // The failed open has already closed the file that was open before it, output included.
  EXPECT_FALSE(out_.IsOpen());
  expectAll("after a failed open");

  // Nothing is open at this point, so this also shows that closing a closed player does not throw.
  player_.Close();
  expectAll("after close");
}

TEST_F(MediaPlayerTest, OpenClosesTheOpenFileAndStandsAtTheNewStart) {
  OpenWav();
  player_.Play();
  // Moves off the start, so that the position of 0 below can only come from the new open.
  Ms(500);
  OpenWav();
  EXPECT_EQ(out_.Opens(), 2);
  EXPECT_EQ(player_.Mode(), TMPModes::mpStopped);
  EXPECT_EQ(player_.Position(), 0);
  EXPECT_EQ(player_.Length(), kLengthMs);
}

// Those who follow the player hear of each change once, as it happens: after the request
// that made it, and at the end of the sound through the poster, once the output has played
// it out.
TEST_F(MediaPlayerTest, ListenersHearOfEveryChangeOnce) {
  std::vector<std::string> heard;
  std::vector<std::pair<int, std::function<void()>>> posted;
  // Only collects the calls; the test runs them itself further down and so decides when the
  // poster's side gets its turn.
  player_.SetPoster([&](int delayMs, std::function<void()> run) {
    posted.emplace_back(delayMs, std::move(run));
  });
  const int id = player_.AddListener([&](TMediaPlayer& p, TMediaChange change) {
    // Indexed by the value of the change, so the order must follow TMediaChange, and a value added
    // there needs a name here.
    static const char* const kNames[] = {"mode", "position", "length", "file"};
    std::string line = kNames[static_cast<int>(change)];
    if (change == TMediaChange::Mode) line += " " + std::to_string(static_cast<int>(p.Mode()));
    heard.push_back(line);
  });
  // Hands over what was heard and empties the list, so each check sees only the notices since the
  // one before.
  auto take = [&] { return std::exchange(heard, {}); };
  using V = std::vector<std::string>;
  const std::string stopped = "mode " + std::to_string(static_cast<int>(TMPModes::mpStopped));
  const std::string playing = "mode " + std::to_string(static_cast<int>(TMPModes::mpPlaying));
  const std::string paused = "mode " + std::to_string(static_cast<int>(TMPModes::mpPaused));

  OpenWav();
  // The order matters too: the file and its length are announced before the mode and position.
  EXPECT_EQ(take(), (V{"file", "length", stopped, "position"}));
  player_.Play();
  EXPECT_EQ(take(), (V{playing}));
  Ms(300);
  player_.Pause();
  EXPECT_EQ(take(), (V{paused}));
  player_.Pause();
  EXPECT_EQ(take(), (V{playing}));
  player_.SetPosition(1500);
  EXPECT_EQ(take(), (V{stopped, "position"}));
  player_.SetPosition(kLengthMs + 1);
  EXPECT_EQ(take(), V{}) << "a refused seek changes nothing";
  player_.Play();
  EXPECT_EQ(take(), (V{playing}));

  // The end: posted from the output's thread, heard on the poster's once the mode turned.
  ASSERT_TRUE(posted.empty());
  // Playing started at 1500, so 500 ms are left and 1000 ms run well past the end.
  Ms(1000);
  ASSERT_EQ(posted.size(), 1u);
  // A posted call may post another while the output is still playing out, so the size is read anew
  // each round. The limit of 100 keeps endless reposting from hanging the test.
  for (std::size_t i = 0; i < posted.size() && i < 100; ++i) {
    if (i > 0) Ms(25);  // time passes between the poster's calls
    posted[i].second();
  }
  EXPECT_EQ(take(), (V{stopped}));

  // Play at the end rewinds: a jump, then playing.
  player_.Play();
  // No time has passed, so the position notice comes from the jump back to 0.
  EXPECT_EQ(take(), (V{playing, "position"}));
  player_.Stop();
  EXPECT_EQ(take(), (V{stopped}));
  player_.Close();
  EXPECT_EQ(take(), (V{"file", "length", "mode 0"}));

  player_.RemoveListener(id);
  OpenWav();
  EXPECT_EQ(take(), V{}) << "a removed listener hears nothing";
}

TEST_F(MediaPlayerTest, DestroyingThePlayerClosesTheDevice) {
  auto owner = std::make_unique<TComponent>(nullptr);
  // The owner deletes the player, so the test must not. Both go before the fixture's output does.
  auto* player = new TMediaPlayer(owner.get());
  player->SetOutputFactory(out_.Factory());
  player->SetFileName(wav_);
  player->Open();
  player->Play();
  ASSERT_TRUE(out_.IsOpen());
  owner.reset();
  EXPECT_FALSE(out_.IsOpen());
}

TEST_F(MediaPlayerTest, NewOutputServesTheNextOpenEvenWhileAFileIsOpen) {
  OpenWav();
  player_.Play();
  Ms(100);
  // A local, so it is gone before the fixture's player is destroyed; hence the explicit Close at
  // the end of the test.
  TManualAudioOutput other;
  player_.SetOutputFactory(other.Factory());
  EXPECT_TRUE(out_.IsOpen()) << "the open file keeps its output";
  OpenWav();
  EXPECT_FALSE(out_.IsOpen());
  EXPECT_TRUE(other.IsOpen());
  EXPECT_EQ(other.Opens(), 1);
  EXPECT_EQ(player_.Length(), kLengthMs);
  player_.Close();  // before `other` goes
}

TEST_F(MediaPlayerTest, NoAudioOutputFailsTheOpenAndSaysWhy) {
  out_.FailOpens("test: unplugged");
  player_.SetFileName(wav_);
  try {
    player_.Open();
    FAIL() << "opened with no output";
  } catch (const EMCIDeviceError& e) {
    // The output's own reason appears in brackets after the general text.
    EXPECT_EQ(e.Message(), "No audio output device could be opened (test: unplugged)");
  }
  EXPECT_THROW(player_.Play(), EMCIDeviceError);
  out_.FailOpens("");
  // Opens with the name set before the failure, so a failed open must not drop it.
  player_.Open();
  EXPECT_EQ(player_.Length(), kLengthMs);
}

TEST_F(MediaPlayerTest, WindowDescriptionPropertiesAndAutoOpen) {
  auto text = [](std::string s) {
    return TPropValue{TPropValue::Kind::String, 0, std::move(s), {}};
  };
  auto ident = [](std::string s) {
    return TPropValue{TPropValue::Kind::Ident, 0, std::move(s), {}};
  };
  TPropValue number{TPropValue::Kind::Number, 5, {}, {}};
  EXPECT_TRUE(player_.SetProperty("FileName", text("*.mp3")));
  EXPECT_TRUE(player_.SetProperty("Visible", ident("False")));
  EXPECT_TRUE(player_.SetProperty("AutoRewind", ident("False")));
  // For these only acceptance is checked. The result of SetProperty says whether the name is
  // known, as the made-up name after the loop shows.
  for (const char* name : {"Left", "Top", "Width", "Height", "TabOrder"}) {
    EXPECT_TRUE(player_.SetProperty(name, number)) << name;
  }
  EXPECT_FALSE(player_.SetProperty("NoSuchProperty", number));
  EXPECT_EQ(player_.FileName(), "*.mp3");
  EXPECT_FALSE(player_.AutoRewind());
  EXPECT_FALSE(player_.Visible());

  player_.Loaded();  // AutoOpen is off: "*.mp3" is never opened
  EXPECT_EQ(out_.Opens(), 0);
  EXPECT_TRUE(player_.SetProperty("AutoOpen", ident("True")));
  // Replaces the wildcard, because with AutoOpen on Loaded opens whatever name is set.
  player_.SetFileName(wav_);
  player_.Loaded();
  EXPECT_EQ(out_.Opens(), 1);
}

}  // namespace
