// The options menu and its About and Help boxes, clicked through the window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWindow>

#include "AppFixture.h"
#include "TLabel.h"
#include "TPanel.h"

namespace {

void ClickOn(const TControl* c) {
  QPoint p = c->BoundsRect().center();
  if (c->Parent() != Form1) p += c->Parent()->BoundsRect().topLeft();
  QTest::mouseClick(Form1->Widget()->windowHandle(), Qt::LeftButton, {}, p);
}

std::vector<bool> Entries() {
  return {Form1->Changeskin->Visible(), Form1->About->Visible(), Form1->Help->Visible()};
}
const std::vector<bool> kOpen{true, true, true}, kClosed{false, false, false};

// The About and Help texts word for word, with the addresses this build was configured with.
const std::string kFirst = BROOKWAVE_CONTACT_FIRST, kSecond = BROOKWAVE_CONTACT_SECOND;

}  // namespace

TEST_F(MainWindow, OptionsOpensOnOddClicksAndClosesOnEven) {
  EXPECT_EQ(Entries(), kClosed);
  for (int click = 1; click <= 5; ++click) {
    ClickOn(Form1->Options);
    EXPECT_EQ(Entries(), click % 2 == 1 ? kOpen : kClosed) << "after click " << click;
  }
  // Each entry is flipped by itself, from whatever it shows.
  Form1->About->SetVisible(false);
  ClickOn(Form1->Options);
  EXPECT_EQ(Entries(), (std::vector<bool>{false, true, false}));
}

// Each entry does its own thing and the menu stays open.
TEST_F(MainWindow, AnEntryClickLeavesTheMenuOpen) {
  ClickOn(Form1->Options);
  const struct {
    TLabel* TForm1::*entry;
    std::size_t boxesAfter;
    std::int32_t skinCounterAfter;
  } cases[] = {
      {&TForm1::Changeskin, 0, 2},
      {&TForm1::About, 1, 2},
      {&TForm1::Help, 2, 2},
      {&TForm1::Changeskin, 2, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE((Form1->*c.entry)->Name());
    ClickOn(Form1->*c.entry);
    EXPECT_EQ(Entries(), kOpen);
    EXPECT_EQ(boxes.size(), c.boxesAfter);
    EXPECT_EQ(SkinCounter, c.skinCounterAfter);
  }
  SkinCounter = 1;
}

TEST_F(MainWindow, AboutAndHelpShowTheirTextsInABoxTitledOK) {
  ClickOn(Form1->Options);
  ClickOn(Form1->About);
  ClickOn(Form1->Help);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "This is Brookwave Version 1.2, designed with " + ToolchainPhrase() +
                               ". If you would like to see a new version come out please email " +
                               kFirst + " or " + kSecond);
  EXPECT_EQ(boxes[1].text,
            "This program is designed as a simple MP3 player for the user who is tired of too "
            "many features.  It is free to distribute and use. If you really like this program "
            "or want the source code email us at " +
                kFirst + " or " + kSecond);
  for (const ShownBox& box : boxes) {
    EXPECT_EQ(box.title, "OK");
    EXPECT_EQ(box.flags, MB_OK) << "one OK button, no icon";
  }
}

// The phrase names the compiler that built the program, as the build system saw it.
TEST(AboutText, NamesTheCompilerThatBuiltTheProgram) {
  const std::string id = BROOKWAVE_TEST_COMPILER_ID, version = BROOKWAVE_TEST_COMPILER_VERSION;
  EXPECT_EQ(ToolchainPhrase(), (id == "GNU" ? std::string("GCC") : id) + " " + version);
}
