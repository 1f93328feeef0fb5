#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include "TestForm.h"

// A plain control, neither windowed nor graphic, is a mouse target its parent never paints;
// the sanitizer build sees any cast of it to a graphic control.
TEST(WinControl, APlainControlTakesTheMouseAndIsNotPainted) {
  TestApplication t;
  TTestForm* form = MakeForm(t.app.get(), "ClientWidth = 60\nClientHeight = 40");
  auto* plain = new TControl(form);
  plain->SetParent(form);
  plain->SetBounds(10, 10, 20, 20);
  int clicks = 0;
  plain->OnClick = [&](TObject*) { ++clicks; };
  form->Show();
  const QImage shot = form->Widget()->grab().toImage();
  EXPECT_EQ(shot.pixelColor(15, 15), shot.pixelColor(5, 5)) << "nothing drawn where it is";
  QTest::mouseClick(form->Widget(), Qt::LeftButton, {}, QPoint(15, 15));
  EXPECT_EQ(clicks, 1);
}
