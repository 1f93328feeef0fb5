#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include "TSpeedButton.h"
#include "TestForm.h"

namespace {

// Overlapping controls: B1 under B2 (later is on top), a hidden label over both, a disabled
// button beside them above an image, and a panel with a child label.
const char* kLayout =
    "ClientWidth = 200\nClientHeight = 100\n"
    "Img: TImage { Left = 100\nTop = 0\nWidth = 50\nHeight = 50\nOnClick = ImgClick }\n"
    "B1: TSpeedButton { Left = 0\nTop = 0\nWidth = 40\nHeight = 30\nOnClick = B1Click }\n"
    "B2: TSpeedButton { Left = 30\nTop = 0\nWidth = 40\nHeight = 30\nOnClick = B2Click }\n"
    "Hidden: TLabel { Left = 0\nTop = 0\nWidth = 80\nHeight = 30\nAutoSize = False\n"
    "  Visible = False\nOnClick = HiddenClick }\n"
    "Off: TSpeedButton { Left = 100\nTop = 0\nWidth = 40\nHeight = 30\nEnabled = False\n"
    "  OnClick = OffClick }\n"
    "P: TPanel { Left = 0\nTop = 60\nWidth = 200\nHeight = 40\nOnMouseDown = PMouseDown\n"
    "  Entry: TLabel { Left = 10\nTop = 5\nWidth = 30\nHeight = 12\nAutoSize = False\n"
    "    Visible = False\nOnClick = EntryClick }\n"
    "  Title: TLabel { Left = 100\nTop = 5\nWidth = 30\nHeight = 12\nAutoSize = False\n"
    "    OnClick = TitleClick } }\n";

// The layout above in a shown form.
class MouseRoutingForm : public testing::Test {
 protected:
  void SetUp() override {
    form = MakeForm(t.app.get(), kLayout);
    form->Show();
    w = form->Widget();
  }
  TSpeedButton* Button(const char* name) {
    return dynamic_cast<TSpeedButton*>(form->FindComponent(name));
  }

  TestApplication t;
  TTestForm* form = nullptr;
  QWidget* w = nullptr;
};

}  // namespace

TEST(MouseRouting, AClickLandsOnTheTopmostVisibleEnabledControl) {
  const struct {
    QPoint at;
    std::vector<std::string> fired;
  } cases[] = {
      {{5, 5}, {"B1Click"}},       // only B1 here; the hidden label is not hit
      {{35, 5}, {"B2Click"}},      // both buttons: the later one is on top
      {{30, 29}, {"B2Click"}},     // B2's first column and last row
      {{70, 5}, {}},               // just right of B2: bare form
      {{110, 5}, {"ImgClick"}},    // a disabled button lets the click through
      {{12, 66}, {"PMouseDown"}},  // a hidden entry is bare panel
      {{105, 66}, {"TitleClick"}},
  };
  for (const auto& c : cases) {
    TestApplication t;
    TTestForm* form = MakeForm(t.app.get(), kLayout);
    form->Show();
    QWidget* target = form->Widget();
    QPoint at = c.at;
    if (at.y() >= 60) {
      target = dynamic_cast<TWinControl*>(form->FindComponent("P"))->Widget();
      at -= QPoint(0, 60);
    }
    QTest::mouseClick(target, Qt::LeftButton, {}, at);
    EXPECT_EQ(form->fired, c.fired) << c.at.x() << "," << c.at.y();
  }
}

TEST_F(MouseRoutingForm, AButtonClicksOnlyOnARelease_overIt) {
  TSpeedButton* b1 = Button("B1");

  // Pressed, dragged off (shows unpressed, with the raised edge), back on (pressed again),
  // released over it: one click.
  QTest::mousePress(w, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(b1->DrawState(), TSpeedButton::State::Pressed);
  QTest::mouseMove(w, QPoint(150, 80));
  EXPECT_EQ(b1->DrawState(), TSpeedButton::State::Hover);
  QTest::mouseMove(w, QPoint(6, 6));
  EXPECT_EQ(b1->DrawState(), TSpeedButton::State::Pressed);
  QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(6, 6));
  EXPECT_EQ(form->fired, std::vector<std::string>{"B1Click"});

  // Pressed here, released over another button: nothing fires, not even there.
  QTest::mousePress(w, Qt::LeftButton, {}, QPoint(5, 5));
  QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(50, 5));
  // A right click is no click.
  QTest::mouseClick(w, Qt::RightButton, {}, QPoint(5, 5));
  EXPECT_EQ(form->fired, std::vector<std::string>{"B1Click"});
}

TEST_F(MouseRoutingForm, ADisabledButtonNeitherHoversNorClicks) {
  TSpeedButton* off = Button("Off");
  TSpeedButton* b1 = Button("B1");
  QTest::mouseMove(w, QPoint(5, 5));
  EXPECT_EQ(b1->DrawState(), TSpeedButton::State::Hover);
  QTest::mouseMove(w, QPoint(105, 5));
  EXPECT_EQ(b1->DrawState(), TSpeedButton::State::Up);
  EXPECT_EQ(off->DrawState(), TSpeedButton::State::Disabled);
  off->SetEnabled(true);
  QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(105, 5));
  EXPECT_EQ(form->fired, std::vector<std::string>{"OffClick"});
}

// A release that never arrives (taken by a modal box, say) must not leave the window stuck
// with the old button holding the mouse.
TEST_F(MouseRoutingForm, APressAfterALostReleaseStartsAfresh) {
  TSpeedButton* b1 = Button("B1");
  QTest::mousePress(w, Qt::LeftButton, {}, QPoint(5, 5));
  // Its release is lost; the next press and release land on B2.
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 5), w->mapToGlobal(QPointF(50, 5)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(50, 5));
  EXPECT_EQ(form->fired, std::vector<std::string>{"B2Click"});
  EXPECT_NE(b1->DrawState(), TSpeedButton::State::Pressed);
}
