#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPaintEvent>
#include <QPainter>
#include <QRegion>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <QWidget>
#include <tuple>

#include "TProgressBar.h"
#include "TStyle.h"
#include "TestForm.h"

namespace {

class PaintRecorder : public QObject {
 public:
  QRegion painted;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(event)->region();
    return false;
  }
};

}  // namespace

// The bar repaints only what changes in what it shows. Sweeping the position through
// ranges of every size: the last picture with only the repainted part painted over it is,
// pixel for pixel, the bar drawn afresh, so the screen never shows a stale bar.
TEST(ProgressBar, RepaintsExactlyWhatChanges) {
  TestApplication t;
  TTestForm* form = MakeForm(t.app.get(), "ClientWidth = 240\nClientHeight = 30");
  auto* bar = new TProgressBar(form);
  bar->SetParent(form);
  form->Show();
  PaintRecorder recorder;
  bar->Widget()->installEventFilter(&recorder);
  for (const auto& [width, height, max] : {std::tuple{223, 16, 1000},
                                           {223, 16, 180000},
                                           {223, 16, 3600000},
                                           {223, 16, 2147483647},
                                           {221, 14, 180000},
                                           {60, 16, 1000}}) {
    SCOPED_TRACE(testing::Message() << width << "x" << height << " to " << max);
    bar->SetBounds(5, 5, width, height);
    bar->SetMax(max);
    bar->SetPosition(0);
    QApplication::processEvents();
    QImage shown = bar->Widget()->grab().toImage();
    int repaints = 0, steps = 0, narrow = 0;
    const std::int32_t step = std::max(1, max / 3000);
    for (std::int64_t p = 0; p <= max; p += step, ++steps) {
      recorder.painted = QRegion();
      bar->SetPosition(static_cast<std::int32_t>(p == 0 ? 1 : p));
      QApplication::processEvents();
      const QRegion painted = recorder.painted;  // before grab(), which paints too
      const QImage now = bar->Widget()->grab().toImage();
      if (!painted.isEmpty()) {
        ++repaints;
        if (painted.boundingRect().width() < bar->Width() / 2) ++narrow;
        QPainter over(&shown);
        // render() puts the region's corner at the offset given.
        bar->Widget()->render(&over, painted.boundingRect().topLeft(), painted);
      }
      ASSERT_EQ(shown, now) << "the bar at " << p << " shows what was painted before";
    }
    bar->SetPosition(max);
    QApplication::processEvents();
    EXPECT_LT(repaints, steps / 4) << "it repainted at most every step";
    EXPECT_GE(repaints, width - 8) << "the band's edge moves across the bar's width";
    EXPECT_GE(narrow, repaints - 4) << "a step of the band repaints the whole bar";
  }
}

// The bar is painted in narrow strips so that Qt keeps every fill on the window's thread;
// the strips must put together the style's own bar, pixel for pixel, at every band width,
// for bars narrower and wider than a strip and of sizes the text can give them.
TEST(ProgressBar, StripsMakeTheStylesOwnBar) {
  TestApplication t;
  const QSize sizes[] = {{223, 16}, {221, 14}, {33, 16}, {34, 16}, {65, 16},
                         {129, 16}, {32, 20},  {7, 16},  {300, 22}};
  for (const QSize size : sizes) {
    for (const int max : {100, 7}) {
      for (int position = 0; position <= max; ++position) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height() << " at "
                                        << position << " of " << max);
        QStyleOptionProgressBar option;
        option.rect = QRect(QPoint(0, 0), size);
        option.palette = QApplication::palette();
        option.state |= QStyle::State_Horizontal | QStyle::State_Enabled;
        option.minimum = 0;
        option.maximum = max;
        option.progress = position;
        const auto paint = [&](QPainter& p) {
          p.fillRect(option.rect, option.palette.color(QPalette::Window));
          QApplication::style()->drawControl(QStyle::CE_ProgressBar, &option, &p, nullptr);
        };
        QImage whole(size, QImage::Format_RGB32), strips(size, QImage::Format_RGB32);
        {
          QPainter p(&whole);
          paint(p);
        }
        {
          QPainter p(&strips);
          TStyle::DrawUnzoomedInStrips(p, option.rect, paint);
        }
        ASSERT_EQ(strips, whole);
      }
    }
  }
}
