// Which frame is being heard, from what the device handed to its output and what the output
// still holds, without an output: the frames that count, and the stretches that do not (a
// fade-out, what was handed over before a halt).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "THeardClock.h"

namespace {

enum class Op {
  Hand,    // n frames of the sound handed over
  Fade,    // n frames of a fade-out handed over
  Halt,    // a halt while the output holds n frames
  MoveTo,  // a seek to frame n
  Lost,    // the output lost what it held
};

struct Step {
  Op op;
  std::int64_t n = 0;
};

struct Reading {
  std::size_t held;    // frames the output still holds
  std::int64_t heard;  // the frame being heard then
};

struct ClockCase {
  const char* name;
  std::vector<Step> steps;
  std::int64_t next;
  std::vector<Reading> readings;
};

class HeardClock : public testing::TestWithParam<ClockCase> {};

TEST_P(HeardClock, HeardIsTheNextFrameLessWhatCountsAmongWhatTheOutputHolds) {
  const ClockCase& c = GetParam();
  THeardClock clock;
  clock.Reset();
  for (const Step& s : c.steps) {
    const auto n = static_cast<std::size_t>(s.n);
    switch (s.op) {
      case Op::Hand:
        clock.Handed(n);
        break;
      case Op::Fade:
        clock.HandedFade(n);
        break;
      case Op::Halt:
        clock.Halt(n);
        break;
      case Op::MoveTo:
        clock.MoveTo(s.n);
        break;
      case Op::Lost:
        clock.Lost();
        break;
    }
  }
  EXPECT_EQ(clock.Next(), c.next);
  for (const Reading& r : c.readings) {
    EXPECT_EQ(clock.Heard(r.held), r.heard) << "holding " << r.held;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Plays, HeardClock,
    testing::Values(
        ClockCase{"Playing",
                  {{Op::Hand, 600}, {Op::Hand, 400}},
                  1000,
                  {{0, 1000}, {300, 700}, {1000, 0}}},
        // An output never holds more than it was handed; if it says so, nothing is heard yet.
        ClockCase{"HoldsMoreThanHanded", {{Op::Hand, 100}}, 100, {{500, 0}}},
        // After a halt the position is where play goes on from, however much plays out.
        ClockCase{"Halted", {{Op::Hand, 1000}, {Op::Halt, 300}}, 1000, {{300, 1000}, {0, 1000}}},
        ClockCase{"FadeOutAfterTheHalt",
                  {{Op::Hand, 1000}, {Op::Halt, 300}, {Op::Fade, 5}},
                  1000,
                  {{305, 1000}, {5, 1000}, {0, 1000}}},
        // Played again: only what was handed since counts.
        ClockCase{"Resumed",
                  {{Op::Hand, 1000}, {Op::Halt, 300}, {Op::Fade, 5}, {Op::Hand, 400}},
                  1400,
                  {{705, 1000}, {400, 1000}, {100, 1300}, {0, 1400}}},
        ClockCase{"SeekWhilePlaying",
                  {{Op::Hand, 1000}, {Op::Halt, 300}, {Op::Fade, 5}, {Op::MoveTo, 5000}},
                  5000,
                  {{305, 5000}}},
        ClockCase{
            "PlayingAfterASeek",
            {{Op::Hand, 1000}, {Op::Halt, 300}, {Op::Fade, 5}, {Op::MoveTo, 5000}, {Op::Hand, 100}},
            5100,
            {{405, 5000}, {50, 5050}}},
        // A second halt that holds more than came after the first: both stretches join.
        ClockCase{
            "HaltReachingBackPastTheLast",
            {{Op::Hand, 1000}, {Op::Halt, 100}, {Op::Fade, 5}, {Op::Hand, 50}, {Op::Halt, 400}},
            1050,
            {{400, 1050}, {455, 995}, {1055, 395}}},
        // A stop before anything was handed leaves nothing out.
        ClockCase{"HaltHoldingNothing", {{Op::Halt, 0}, {Op::Hand, 100}}, 100, {{100, 0}}},
        // What the output held is gone with it; what is handed after counts again.
        ClockCase{"Lost",
                  {{Op::Hand, 1000},
                   {Op::Halt, 300},
                   {Op::Fade, 5},
                   {Op::Lost},
                   {Op::MoveTo, 700},
                   {Op::Hand, 200}},
                  900,
                  {{0, 900}, {200, 700}}}),
    [](const testing::TestParamInfo<ClockCase>& p) { return p.param.name; });

TEST(HeardClockReset, StartsANewSoundAtFrameZero) {
  THeardClock clock;
  clock.Handed(1000);
  clock.Halt(500);
  clock.Reset();
  EXPECT_EQ(clock.Next(), 0);
  clock.Handed(100);
  EXPECT_EQ(clock.Heard(100), 0) << "nothing from before counts against the new sound";
  EXPECT_EQ(clock.Heard(40), 60);
}

}  // namespace
