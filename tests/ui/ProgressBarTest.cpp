#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QObject>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionProgressBar>
#include <QWidget>

#include "TProgressBar.h"
#include "TStyle.h"
#include "TestForm.h"

namespace {

class PaintCounter : public QObject {
 public:
  int paints = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

}  // namespace

// The bar repaints only when what it shows changes. Sweeping the position through ranges
// of every size: where a change was not painted, the bar drawn afresh is pixel for pixel
// the one painted last, so the screen never shows a stale bar.
TEST(ProgressBar, RepaintsExactlyWhenAPixelChanges) {
  TestApplication t;
  TTestForm* form = MakeForm(t.app.get(), "ClientWidth = 240\nClientHeight = 30");
  auto* bar = new TProgressBar(form);
  bar->SetParent(form);
  bar->SetBounds(5, 5, 221, 14);
  form->Show();
  PaintCounter counter;
  bar->Widget()->installEventFilter(&counter);
  for (const std::int32_t max : {1000, 180000, 3600000, 2147483647}) {
    SCOPED_TRACE(max);
    bar->SetMax(max);
    bar->SetPosition(0);
    QApplication::processEvents();
    QImage shown = bar->Widget()->grab().toImage();
    int repaints = 0, steps = 0;
    const std::int32_t step = std::max(1, max / 3000);
    for (std::int64_t p = 0; p <= max; p += step, ++steps) {
      counter.paints = 0;
      bar->SetPosition(static_cast<std::int32_t>(p == 0 ? 1 : p));
      QApplication::processEvents();
      const bool painted = counter.paints > 0;  // before grab(), which paints too
      const QImage now = bar->Widget()->grab().toImage();
      if (painted) {
        ++repaints;
        shown = now;
      } else {
        ASSERT_EQ(now, shown) << "the bar at " << p << " was not repainted";
      }
    }
    bar->SetPosition(max);
    QApplication::processEvents();
    EXPECT_LT(repaints, steps / 4) << "it repainted at most every step";
    EXPECT_GE(repaints, 200) << "the band's edge moves across the bar's width";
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
