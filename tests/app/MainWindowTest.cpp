/*
 * Compares the running main window with a fixed table of expected components, then clicks on it to
 * see which controls respond, and finally starts the program with a window description path that
 * does not exist. The first two tests get Form1 and the recorders boxes and dialogRuns from the
 * MainWindow fixture. The last one builds its own TApplication and catches message boxes itself.
 * Table rows are matched to components by index, so adding, removing or reordering a component
 * means changing the table in the same place.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "AppFixture.h"
#include "Program.h"
#include "TImage.h"
#include "TLabel.h"
#include "TMediaPlayer.h"
#include "TPanel.h"
#include "TProgressBar.h"
#include "TSpeedButton.h"
#include "TStaticText.h"
#include "TTimer.h"

namespace {

struct Row {
  const char* name;
  const char* parent;  // "" for components without a place
  // A placed row always has its left and top compared; with width -1 the height is not compared at
  // all.
  QRect rect;          // width -1: auto-sized to its caption
  // Read only for rows with a parent. Timer1's row says enabled, but its real state, disabled, is
  // checked separately after the loop.
  bool enabled, visible;
  const char* caption;
};

// Every component in creation order, as the window starts.
const Row kInventory[] = {
    {"Image2", "Form1", {-6, 5, 409, 104}, true, false, ""},
    {"Image4", "Form1", {-6, 5, 409, 104}, true, false, ""},
    {"Image5", "Form1", {-6, 5, 409, 104}, true, false, ""},
    {"Image6", "Form1", {-6, 5, 409, 104}, true, false, ""},
    {"Image1", "Form1", {0, 16, 409, 104}, true, false, ""},
    {"PauseButton", "Form1", {264, 56, 71, 29}, false, true, "Pause"},
    {"StopButton", "Form1", {335, 56, 66, 29}, false, true, "Stop"},
    {"FFButton", "Form1", {366, 24, 35, 29}, false, true, "FF"},
    {"PlayButton", "Form1", {312, 24, 54, 29}, false, true, "Play"},
    {"OpenButton", "Form1", {232, 28, 27, 23}, true, true, ""},
    {"Image3", "Form1", {235, 61, 32, 32}, true, true, ""},
    {"RewButton", "Form1", {264, 24, 49, 29}, false, true, "RW"},
    {"Label1", "Form1", {207, 62, 20, 19}, true, true, "sec"},
    {"Label2", "Form1", {99, 62, 22, 19}, true, true, "sec"},
    {"PositionText", "Form1", {4, 62, 93, 20}, true, true, ""},
    {"CaptionPanel", "Form1", {0, 0, 403, 21}, true, true, ""},
    {"MinimizeButton", "CaptionPanel", {353, 3, 23, 16}, true, true, ""},
    {"CloseButton", "CaptionPanel", {377, 3, 23, 16}, true, true, ""},
    {"CaptionLabel", "CaptionPanel", {20, 2, -1, -1}, true, true, "Brookwave v 1.2"},
    {"SysIconImage", "CaptionPanel", {3, 3, 32, 32}, true, true, ""},
    {"Options", "CaptionPanel", {112, 3, -1, -1}, true, true, "Options"},
    {"Changeskin", "CaptionPanel", {152, 3, -1, -1}, true, false, "-->Change Skins"},
    {"About", "CaptionPanel", {232, 3, -1, -1}, true, false, "-->About"},
    {"Help", "CaptionPanel", {280, 3, -1, -1}, true, false, "-->Help"},
    {"FileText", "Form1", {4, 27, 224, 33}, true, true, ""},
    {"LengthText", "Form1", {124, 62, 81, 20}, true, true, ""},
    {"MediaPlayer1", "", {}, true, false, ""},
    {"ProgressBar1", "Form1", {4, 88, 223, 16}, true, true, ""},
    {"OpenDialog1", "", {}, true, true, ""},
    {"Timer1", "", {}, true, true, ""},
};

}  // namespace

TEST_F(MainWindow, StartsWithEveryComponentInPlaceAndState) {
  // Stops the test on a mismatch, because the loop indexes Components() by the table's size.
  ASSERT_EQ(Form1->Components().size(), std::size(kInventory));
  for (std::size_t i = 0; i < std::size(kInventory); ++i) {
    const Row& row = kInventory[i];
    TComponent* c = Form1->Components()[i];
    SCOPED_TRACE(row.name);
    EXPECT_EQ(c->Name(), row.name);
    // Null for a component that is not a TControl, which is what a row with an empty parent
    // expects.
    auto* control = dynamic_cast<TControl*>(c);
    if (*row.parent == '\0') {
      EXPECT_EQ(control, nullptr);
      continue;
    }
    ASSERT_NE(control, nullptr);
    // Parent and owner differ for nested controls: CloseButton sits in CaptionPanel but is still
    // owned by Form1.
    EXPECT_EQ(control->Parent()->Name(), row.parent);
    EXPECT_EQ(control->Owner(), Form1);
    EXPECT_EQ(control->Left(), row.rect.left());
    EXPECT_EQ(control->Top(), row.rect.top());
    // QRect keeps a negative width: CaptionLabel's {20, 2, -1, -1} has its right edge at 18, and
    // 18 - 20 + 1 gives -1 again.
    if (row.rect.width() >= 0) {
      EXPECT_EQ(control->Width(), row.rect.width());
      EXPECT_EQ(control->Height(), row.rect.height());
    } else {
      EXPECT_GT(control->Width(), 0);
    }
    EXPECT_EQ(control->Enabled(), row.enabled);
    EXPECT_EQ(control->Visible(), row.visible);
    EXPECT_EQ(control->Caption(), row.caption);
  }
  // The settings the handlers rely on.
  EXPECT_EQ(Form1->BoundsRect(), QRect(229, 119, 403, 109));
  EXPECT_FALSE(Form1->Timer1->Enabled());
  EXPECT_FALSE(Form1->Timer1->Active());
  EXPECT_EQ(Form1->Timer1->Interval(), 1000);
  EXPECT_EQ(Form1->OpenDialog1->Filter(), "MP3 Files|*.mp3|Windows Audio|*.wma|WAV Files|*.wav");
  EXPECT_EQ(Form1->OpenDialog1->FilterIndex(), 1);
  EXPECT_EQ(Form1->ProgressBar1->Min(), 0);
  EXPECT_EQ(Form1->ProgressBar1->Max(), 100);
  EXPECT_EQ(Form1->ProgressBar1->Step(), 1);
  EXPECT_EQ(Form1->ProgressBar1->Position(), 0);
  EXPECT_EQ(Form1->MediaPlayer1->FileName(), "*.mp3");
  EXPECT_FALSE(Form1->MediaPlayer1->AutoOpen());
  EXPECT_EQ(Form1->MediaPlayer1->Mode(), TMPModes::mpNotReady) << "no device opens at start";
  EXPECT_EQ(SkinCounter, 1);
}

TEST_F(MainWindow, AtStartOnlyTheEnabledControlsReact) {
  // A click on each disabled transport button, the text boxes and a hidden menu entry's
  // place: nothing runs, so nothing can fail.
  const QPoint clicks[] = {{290, 40}, {330, 40}, {380, 40}, {300, 70}, {360, 70},
                           {50, 40},  {50, 70},  {150, 70}, {50, 95}};
  // The points follow the rectangles in kInventory: (290, 40) lies in RewButton, which spans x 264
  // to 312 and y 24 to 52, and (50, 95) lies in ProgressBar1.
  for (QPoint p : clicks) QTest::mouseClick(Form1->Widget(), Qt::LeftButton, {}, p);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(dialogRuns, 0);
  // The open button does react.
  QTest::mouseClick(Form1->Widget(), Qt::LeftButton, {}, QPoint(240, 35));
  // Shows that simulated clicks do reach the controls, so the silence above means something. The
  // point lies inside OpenButton, x 232 to 258 and y 28 to 50.
  EXPECT_EQ(dialogRuns, 1);
}

// A window description that cannot be found: the failure is shown, Form1 stays empty and
// the window never appears.
TEST(StartUp, AMissingDescriptionShowsTheFailureAndNoWindow) {
  // The path is static and outlives this test, so it is put back for tests that run later in the
  // same process.
  const std::string saved = TForm1::DescriptionPath;
  TForm1::DescriptionPath = ":/resources/NoSuchWindow.bwd";
  std::vector<ShownBox> boxes;
  {
    // The inner block destroys the application before the path is restored. The box list is
    // declared outside it because the callback holds it by reference and the checks below still
    // need it.
    TApplication app;
    // Must be installed before RunProgram, so that the startup failure is recorded and answered
    // with IDOK.
    app.SetMessageBoxFunction([&](const std::string& text, const std::string& title, int flags) {
      boxes.push_back({text, title, flags});
      return IDOK;
    });
    RunProgram(app);  // returns at once: there is no window to run
    EXPECT_EQ(Form1, nullptr);
    EXPECT_EQ(app.MainForm(), nullptr);
    EXPECT_TRUE(app.Components().empty());
  }
  TForm1::DescriptionPath = saved;
  // Exactly one box is expected, and stopping here keeps boxes[0] below from reading an empty
  // list.
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("could not be found"), std::string::npos) << boxes[0].text;
  EXPECT_EQ(boxes[0].flags, MB_OK | MB_ICONERROR);
}
