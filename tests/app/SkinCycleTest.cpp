// The skin entry's six-step cycle, clicked through the window.
#include <gtest/gtest.h>

#include <QTest>
#include <QWindow>

#include "AppFixture.h"
#include "TImage.h"
#include "TLabel.h"
#include "TPanel.h"

namespace {

// The counter as the program loads it, read before any test has clicked.
const std::int32_t kLoadedSkinCounter = SkinCounter;

void ClickOn(const TControl* c) {
  QPoint p = c->BoundsRect().center();
  if (c->Parent() != Form1) p += c->Parent()->BoundsRect().topLeft();
  QTest::mouseClick(Form1->Widget()->windowHandle(), Qt::LeftButton, {}, p);
}

// The skin showing: the one visible skin picture, "none", or "several".
std::string Showing() {
  std::string showing = "none";
  int visible = 0;
  for (TImage* skin : {Form1->Image1, Form1->Image2, Form1->Image4, Form1->Image5, Form1->Image6}) {
    if (!skin->Visible()) continue;
    ++visible;
    showing = skin->Name();
  }
  return visible > 1 ? "several" : showing;
}

}  // namespace

class SkinCycle : public MainWindow {
 public:
  void SetUp() override {
    MainWindow::SetUp();
    ClickOn(Form1->Options);
  }
  // Every program starts with the counter at 1; so does every test.
  void TearDown() override {
    SkinCounter = 1;
    MainWindow::TearDown();
  }
};

TEST_F(SkinCycle, StartsAtOne) {
  EXPECT_EQ(kLoadedSkinCounter, 1);
}

TEST_F(SkinCycle, SixStepsThenAgain) {
  const struct {
    const char* showing;
    std::int32_t counter;
  } after[] = {
      {"Image1", 2}, {"Image2", 3}, {"Image4", 4}, {"Image5", 5}, {"Image6", 6},
      {"none", 1},   {"Image1", 2}, {"Image2", 3}, {"Image4", 4}, {"Image5", 5},
      {"Image6", 6}, {"none", 1},   {"Image1", 2},
  };
  ASSERT_EQ(Showing(), "none");
  const bool noteVisible = Form1->Image3->Visible();
  for (std::size_t i = 0; i < std::size(after); ++i) {
    ClickOn(Form1->Changeskin);
    EXPECT_EQ(Showing(), after[i].showing) << "click " << i + 1;
    EXPECT_EQ(SkinCounter, after[i].counter) << "click " << i + 1;
    EXPECT_EQ(Form1->Image3->Visible(), noteVisible) << "the note picture is no skin";
  }
}

// Closing and reopening the menu neither resets nor advances the cycle.
TEST_F(SkinCycle, ClosingTheMenuKeepsThePlaceInTheCycle) {
  for (int i = 0; i < 3; ++i) ClickOn(Form1->Changeskin);
  ASSERT_EQ(Showing(), "Image4");
  ClickOn(Form1->Options);
  ClickOn(Form1->Changeskin);  // hidden: its place is bare caption bar
  EXPECT_EQ(Showing(), "Image4");
  ClickOn(Form1->Options);
  EXPECT_EQ(Showing(), "Image4");
  EXPECT_EQ(SkinCounter, 4);
  ClickOn(Form1->Changeskin);
  EXPECT_EQ(Showing(), "Image5");
}

// A skin picture that somebody else made visible is hidden by the sixth step all the same.
TEST_F(SkinCycle, TheSixthStepHidesEverySkin) {
  for (int i = 0; i < 5; ++i) ClickOn(Form1->Changeskin);
  Form1->Image2->SetVisible(true);
  ClickOn(Form1->Changeskin);
  EXPECT_EQ(Showing(), "none");
}
