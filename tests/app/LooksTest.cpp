// The window's looks on an offscreen grab: every transport button in every state, the
// caption bar, the note icons, labels, text boxes, skins, palette changes, repainting and
// scaling. Expected pixels come from the picture tables, the geometry and the desktop's
// palette, not from the painting code.
#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QPaintEvent>
#include <QPalette>
#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <set>

#include "AppFixture.h"
#include "Program.h"
#include "TImage.h"
#include "TLabel.h"
#include "TPanel.h"

namespace {

QColor Light() {
  return QApplication::palette().color(QPalette::Active, QPalette::Light);
}
QColor Dark() {
  return QApplication::palette().color(QPalette::Active, QPalette::Dark);
}
constexpr QRgb kSilver = 0xFFC0C0C0, kOlive = 0xFF808000, kBlue = 0xFF0066CC;

QImage Grab() {
  QCoreApplication::processEvents();
  return Form1->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QImage Picture(const char* file) {
  return QImage(QString(":/resources/pictures/") + file).convertToFormat(QImage::Format_RGB32);
}

// The window's pixel at (x, y), as 0xAARRGGBB.
QRgb At(const QImage& shot, int x, int y) {
  return shot.pixel(x, y) | 0xFF000000u;
}

struct Button {
  const char* name;
  const char* file;
  bool glyphRight;
  TSpeedButton* (*get)();
};

const Button kTransport[] = {
    {"PauseButton", "PauseButton.bmp", false, [] { return Form1->PauseButton; }},
    {"StopButton", "StopButton.bmp", true, [] { return Form1->StopButton; }},
    {"FFButton", "FFButton.bmp", true, [] { return Form1->FFButton; }},
    {"PlayButton", "PlayButton.bmp", false, [] { return Form1->PlayButton; }},
    {"RewButton", "RewButton.bmp", false, [] { return Form1->RewButton; }},
};

enum class Look { Disabled, Up, Hover, Pressed, PressedMovedOff, PressedOffAndBack };

class Looks : public MainWindow {
 protected:
  void Enable(bool on) {
    for (const Button& b : kTransport) b.get()->SetEnabled(on);
  }
  QPoint Centre(TSpeedButton* b) { return b->BoundsRect().center(); }
  void Leave() { QTest::mouseMove(Form1->Widget(), QPoint(100, 100)); }
  // Brings a button into a look with the mouse, as the user does.
  void Put(TSpeedButton* b, Look look) {
    QWidget* w = Form1->Widget();
    Leave();
    switch (look) {
      case Look::Disabled:
      case Look::Up:
        break;
      case Look::Hover:
        QTest::mouseMove(w, Centre(b));
        break;
      case Look::Pressed:
        QTest::mouseMove(w, Centre(b));
        QTest::mousePress(w, Qt::LeftButton, {}, Centre(b));
        break;
      case Look::PressedMovedOff:
      case Look::PressedOffAndBack:
        QTest::mouseMove(w, Centre(b));
        QTest::mousePress(w, Qt::LeftButton, {}, Centre(b));
        QTest::mouseMove(w, QPoint(100, 100));
        if (look == Look::PressedOffAndBack) QTest::mouseMove(w, Centre(b));
        break;
    }
  }
  void Release(TSpeedButton* b, Look look) {
    if (look == Look::Pressed || look == Look::PressedMovedOff || look == Look::PressedOffAndBack) {
      // Released away from every button, so no click runs.
      QTest::mouseMove(Form1->Widget(), QPoint(100, 100));
      QTest::mouseRelease(Form1->Widget(), Qt::LeftButton, {}, QPoint(100, 100));
    }
    (void)b;
  }
};

// Where a button draws its glyph: glyph and caption centred as one group inside the
// one-pixel edge, 4 pixels apart, the glyph 7 from the top of a 29-pixel button.
QPoint GlyphPlace(TSpeedButton* b, bool glyphRight, bool pressed) {
  const QFontMetrics m(b->Font().ToQFont());
  const int text = m.horizontalAdvance(QString::fromStdString(b->Caption()));
  const int total = 16 + 4 + text;
  const int x = 1 + (b->Width() - 2 - total + 1) / 2;
  const int gx = glyphRight ? x + text + 4 : x;
  const int shift = pressed ? 1 : 0;
  return QPoint(b->Left() + gx + shift, b->Top() + 7 + shift);
}

TEST_F(Looks, EveryTransportButtonInEveryLook) {
  const struct {
    Look look;
    bool enabled;
    const char* name;
  } looks[] = {{Look::Disabled, false, "disabled"},
               {Look::Up, true, "up"},
               {Look::Hover, true, "hover"},
               {Look::Pressed, true, "pressed"},
               {Look::PressedMovedOff, true, "pressed, pointer moved off"},
               {Look::PressedOffAndBack, true, "pressed, pointer moved off and back"}};
  for (const auto& l : looks) {
    Enable(l.enabled);
    for (const Button& button : kTransport) {
      TSpeedButton* b = button.get();
      SCOPED_TRACE(std::string(button.name) + " " + l.name);
      Put(b, l.look);
      const QImage shot = Grab();
      Release(b, l.look);
      const QRect r = b->BoundsRect();
      // The edge: raised while hovering, sunken while pressed, none otherwise. Where two
      // buttons share a column (RW over Play) the later one's pixels win, so test only
      // the pixels that belong to this button alone.
      auto owned = [&](int x, int y) {
        for (const Button& other : kTransport) {
          TSpeedButton* o = other.get();
          if (o != b && o->BoundsRect().contains(x, y) && Form1->Components().size() > 0 &&
              std::find(Form1->Controls().begin(), Form1->Controls().end(), o) >
                  std::find(Form1->Controls().begin(), Form1->Controls().end(), b)) {
            return false;
          }
        }
        return true;
      };
      QRgb topLeft = kSilver, bottomRight = kSilver;
      if (l.look == Look::Hover || l.look == Look::PressedMovedOff) {
        topLeft = Light().rgb(), bottomRight = Dark().rgb();
      }
      const bool pressed = l.look == Look::Pressed || l.look == Look::PressedOffAndBack;
      if (pressed) topLeft = Dark().rgb(), bottomRight = Light().rgb();
      for (int x = r.left(); x <= r.right(); ++x) {
        // The light lines stop one short of the far corners, which belong to the dark ones.
        const QRgb top = x < r.right() ? topLeft : bottomRight;
        if (owned(x, r.top())) {
          EXPECT_EQ(At(shot, x, r.top()), top | 0xFF000000u) << x;
        }
        if (owned(x, r.bottom())) {
          EXPECT_EQ(At(shot, x, r.bottom()), bottomRight | 0xFF000000u) << x;
        }
      }
      for (int y = r.top() + 1; y < r.bottom(); ++y) {
        if (owned(r.left(), y)) {
          EXPECT_EQ(At(shot, r.left(), y), topLeft | 0xFF000000u) << y;
        }
        if (owned(r.right(), y)) {
          EXPECT_EQ(At(shot, r.right(), y), bottomRight | 0xFF000000u) << y;
        }
      }
      // The glyph: the enabled frame as stored, or the disabled frame with white in the
      // highlight colour and exactly #808080 in the shadow colour; olive shows silver.
      const QImage strip = Picture(button.file);
      const bool disabled = l.look == Look::Disabled;
      const QPoint g = GlyphPlace(b, button.glyphRight, pressed);
      for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
          QRgb want = strip.pixel(x + (disabled ? 16 : 0), y) | 0xFF000000u;
          if (want == kOlive) want = kSilver;
          if (disabled && want == 0xFFFFFFFFu) want = Light().rgb() | 0xFF000000u;
          if (disabled && want == 0xFF808080u) want = Dark().rgb() | 0xFF000000u;
          if (!owned(g.x() + x, g.y() + y) || !r.contains(g.x() + x, g.y() + y)) continue;
          ASSERT_EQ(At(shot, g.x() + x, g.y() + y), want) << "glyph pixel " << x << "," << y;
        }
      }
      // The caption: crisp, in white when enabled, engraved in highlight and shadow when
      // disabled; nothing else inside the button.
      std::set<QRgb> colours;
      for (int y = r.top() + 1; y < r.bottom(); ++y) {
        for (int x = r.left() + 1; x < r.right(); ++x) {
          if (!owned(x, y) || QRect(g, QSize(16, 16)).contains(x, y)) continue;
          colours.insert(At(shot, x, y));
        }
      }
      std::set<QRgb> allowed = {kSilver, disabled ? Light().rgb() | 0xFF000000u : 0xFFFFFFFFu};
      if (disabled) allowed.insert(Dark().rgb() | 0xFF000000u);
      for (QRgb c : colours) EXPECT_TRUE(allowed.count(c)) << std::hex << c;
      EXPECT_EQ(colours.size(), allowed.size()) << "the caption shows in every colour it uses";
    }
  }
}

// Pressing moves glyph and caption one pixel right and down; the content is otherwise the
// same as the hover look's.
TEST_F(Looks, PressedContentIsTheUpContentOnePixelRightAndDown) {
  Enable(true);
  for (const Button& button : kTransport) {
    TSpeedButton* b = button.get();
    SCOPED_TRACE(button.name);
    Put(b, Look::Up);
    const QImage up = Grab().copy(b->BoundsRect().adjusted(1, 1, -2, -2));
    Put(b, Look::Pressed);
    const QImage pressed = Grab().copy(b->BoundsRect().adjusted(2, 2, -1, -1));
    Release(b, Look::Pressed);
    EXPECT_EQ(up, pressed);
  }
}

TEST_F(Looks, ADisabledButtonShowsNoEdgeUnderThePointer) {
  Enable(false);
  const QImage before = Grab();
  QTest::mouseMove(Form1->Widget(), Centre(Form1->PlayButton));
  EXPECT_EQ(Grab(), before);
}

TEST_F(Looks, SingleGlyphButtonsPlaceTheirGlyphs) {
  const struct {
    const char* file;
    TSpeedButton* (*get)();
    QPoint glyph;  // within the button
  } cases[] = {{"OpenButton.bmp", [] { return Form1->OpenButton; }, {6, 4}},
               {"MinimizeButton.bmp", [] { return Form1->MinimizeButton; }, {4, 1}},
               {"CloseButton.bmp", [] { return Form1->CloseButton; }, {4, 1}}};
  const QImage shot = Grab();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    TSpeedButton* b = c.get();
    const bool onCaption = b->Parent() == Form1->CaptionPanel;
    const QRgb ground = onCaption ? kBlue : kSilver;
    const QImage glyph = Picture(c.file);
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        const QPoint p = b->BoundsRect().topLeft() + c.glyph + QPoint(x, y);
        if (!b->BoundsRect().contains(p)) continue;  // the glyph's last row is cut off
        QRgb want = glyph.pixel(x, y) | 0xFF000000u;
        if (want == kSilver) want = ground;
        EXPECT_EQ(At(shot, p.x(), p.y()), want) << x << "," << y;
      }
    }
  }
}

TEST_F(Looks, CaptionBarBevelsAndFill) {
  const QImage shot = Grab();
  const QRgb light = Light().rgb() | 0xFF000000u, dark = Dark().rgb() | 0xFF000000u;
  for (int x = 0; x < 402; ++x) EXPECT_EQ(At(shot, x, 0), light) << x;
  for (int x = 1; x < 401; ++x) EXPECT_EQ(At(shot, x, 1), light) << x;
  for (int x = 0; x <= 402; ++x) EXPECT_EQ(At(shot, x, 20), dark) << x;
  for (int x = 1; x <= 401; ++x) EXPECT_EQ(At(shot, x, 19), dark) << x;
  for (int y = 0; y < 20; ++y) EXPECT_EQ(At(shot, 0, y), light) << y;
  for (int y = 1; y < 19; ++y) EXPECT_EQ(At(shot, 1, y), light) << y;
  for (int y = 0; y <= 20; ++y) EXPECT_EQ(At(shot, 402, y), dark) << y;
  for (int y = 1; y <= 19; ++y) EXPECT_EQ(At(shot, 401, y), dark) << y;
  // The fill where no child covers it: below the icon, between the title and the menu, and
  // in the free column between the minimize and close buttons.
  for (QPoint p : {QPoint(2, 2), QPoint(10, 18), QPoint(100, 10), QPoint(330, 10), QPoint(376, 10),
                   QPoint(400, 18)}) {
    EXPECT_EQ(At(shot, p.x(), p.y()), kBlue) << p.x() << "," << p.y();
  }
  // The title in white on the blue, crisp; "Options" in the window colour on its opaque blue.
  auto colours = [&](const QRect& r) {
    std::set<QRgb> s;
    for (int y = r.top(); y <= r.bottom(); ++y) {
      for (int x = r.left(); x <= r.right(); ++x) s.insert(At(shot, x, y));
    }
    return s;
  };
  EXPECT_EQ(colours(Form1->CaptionLabel->BoundsRect()), (std::set<QRgb>{kBlue, 0xFFFFFFFF}));
  const QRgb window = QApplication::palette().color(QPalette::Active, QPalette::Base).rgb();
  EXPECT_EQ(colours(Form1->Options->BoundsRect()), (std::set<QRgb>{kBlue, window | 0xFF000000u}));
}

// The note icon, 16 x 16 at the top left of its control, through its mask.
const char* const kNote[16] = {
    ".....KK.........", ".....KKK........", ".....KKKKK......", ".....KKKKKKK....",
    ".....K..KKKK....", ".....K...KKK....", ".....K.....K....", "..KKKK.....K....",
    ".KHKKK.....K....", ".KSKKK.....K....", ".KKKKK..KKKK....", "..KKK..KHKKK....",
    ".......KSKKK....", ".......KKKKK....", "........KKK.....", "................"};

TEST_F(Looks, NoteIconsOverSilverOverTheBarAndOverASkin) {
  auto check = [&](const QImage& shot, QPoint at, const std::function<QRgb(int, int)>& ground) {
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        const char c = kNote[y][x];
        const QRgb want = c == '.'   ? ground(at.x() + x, at.y() + y)
                          : c == 'K' ? 0xFF000000u
                          : c == 'H' ? 0xFFFFFFFFu
                                     : kSilver;
        ASSERT_EQ(At(shot, at.x() + x, at.y() + y), want) << x << "," << y;
      }
    }
    // Beyond the 16 x 16 icon the 32 x 32 control shows what lies beneath.
    for (int i = 16; i < 32; ++i) {
      EXPECT_EQ(At(shot, at.x() + i, at.y() + 5), ground(at.x() + i, at.y() + 5));
    }
  };
  QImage shot = Grab();
  check(shot, {235, 61}, [](int, int) { return kSilver; });
  // In the bar the icon sits at (3, 3) over the blue fill; its rectangle is cut at the
  // bar's bottom edge.
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const char c = kNote[y][x];
      const QRgb want = c == '.'   ? kBlue
                        : c == 'K' ? 0xFF000000u
                        : c == 'H' ? 0xFFFFFFFFu
                                   : kSilver;
      ASSERT_EQ(At(shot, 3 + x, 3 + y), want) << x << "," << y;
    }
  }
  // Over the star field, which lies one to one from window row 16.
  Form1->Image1->SetVisible(true);
  shot = Grab();
  const QImage stars = Picture("Image1.bmp");
  check(shot, {235, 61}, [&](int x, int y) { return stars.pixel(x, y - 16) | 0xFF000000u; });
}

TEST_F(Looks, SkinsArePlacedAndStretchedBeneathEverything) {
  // A strip of the window that only the skin covers, under the caption bar.
  const QRect free(0, 21, 403, 3);
  const struct {
    const char* file;
    TImage* (*get)();
  } skins[] = {{"Image1.bmp", [] { return Form1->Image1; }},
               {"Image2.bmp", [] { return Form1->Image2; }},
               {"Image4.bmp", [] { return Form1->Image4; }},
               {"Image5.bmp", [] { return Form1->Image5; }},
               {"Image6.bmp", [] { return Form1->Image6; }}};
  for (const auto& s : skins) {
    SCOPED_TRACE(s.file);
    s.get()->SetVisible(true);
    const QImage shot = Grab();
    s.get()->SetVisible(false);
    const QImage pic = Picture(s.file);
    for (int y = free.top(); y <= free.bottom(); ++y) {
      if (pic.size() == QSize(409, 104)) {
        // One to one: Image1 from picture row 5 (its top at window row 16), the others from
        // column 6 and row 16 (their top left at (-6, 5)).
        const QPoint offset = s.get() == Form1->Image1 ? QPoint(0, -16) : QPoint(6, -5);
        for (int x = free.left(); x <= free.right(); ++x) {
          ASSERT_EQ(At(shot, x, y), pic.pixel(x + offset.x(), y + offset.y()) | 0xFF000000u)
              << x << "," << y;
        }
      } else if (pic.width() == 411) {
        // 411 columns squeezed into 409 by dropping two: the row is the picture's row with
        // at most two columns left out, in order.
        int source = 6, skipped = 0;
        for (int x = free.left(); x <= free.right(); ++x) {
          const QRgb c = At(shot, x, y);
          while (source < 411 && (pic.pixel(source, y - 5) | 0xFF000000u) != c) {
            ++source, ++skipped;
          }
          ASSERT_LT(source, 411) << "column " << x << " is not from the picture's row";
          ++source;
        }
        EXPECT_LE(skipped, 2);
      } else {
        // The 64 x 64 tile enlarged once to 409 x 104 (about 6.4 by 1.6 a pixel), not tiled:
        // each window pixel is the tile pixel under it, give or take one.
        for (int x = free.left(); x <= free.right(); ++x) {
          const int tx = (x + 6) * 64 / 409, ty = (y - 5) * 64 / 104;
          bool found = false;
          for (int dy = -1; dy <= 1 && !found; ++dy) {
            for (int dx = -1; dx <= 1 && !found; ++dx) {
              const int px = std::clamp(tx + dx, 0, 63), py = std::clamp(ty + dy, 0, 63);
              found = (pic.pixel(px, py) | 0xFF000000u) == At(shot, x, y);
            }
          }
          ASSERT_TRUE(found) << x << "," << y;
        }
      }
    }
    // Controls stay above the skin: the boxes are black, the labels too, and the caption
    // bar covers the skin's top rows.
    EXPECT_EQ(At(shot, 50, 40), 0xFF000000u);
    EXPECT_EQ(At(shot, 99 + 20, 62 + 15), 0xFF000000u);
    EXPECT_EQ(At(shot, 100, 10), kBlue);
  }
}

TEST_F(Looks, TextBoxesAndLabels) {
  // A path with spaces too long for one line wraps at a space into the second line; a
  // third line does not show.
  const std::string path = "/music/the first folder/a second folder/and a third one/song.mp3";
  Form1->FileText->SetShowAccelChar(false);
  Form1->FileText->SetCaption(path);
  const QImage shot = Grab();
  const QRect box = Form1->FileText->BoundsRect();
  const QRgb light = Light().rgb() | 0xFF000000u, dark = Dark().rgb() | 0xFF000000u;
  // The sunken edge.
  EXPECT_EQ(At(shot, box.left() + 5, box.top()), dark);
  EXPECT_EQ(At(shot, box.left(), box.top() + 5), dark);
  EXPECT_EQ(At(shot, box.left() + 5, box.bottom()), light);
  EXPECT_EQ(At(shot, box.right(), box.top() + 5), light);
  // White text on black, no other colour; ink on two bands of rows only.
  const QFontMetrics m(Form1->FileText->Font().ToQFont());
  std::vector<int> inkRows;
  for (int y = box.top() + 1; y < box.bottom(); ++y) {
    bool ink = false;
    for (int x = box.left() + 1; x < box.right(); ++x) {
      const QRgb c = At(shot, x, y);
      ASSERT_TRUE(c == 0xFF000000u || c == 0xFFFFFFFFu) << std::hex << c;
      ink |= c == 0xFFFFFFFFu;
    }
    if (ink) inkRows.push_back(y - box.top() - 1);
  }
  ASSERT_FALSE(inkRows.empty());
  EXPECT_LT(inkRows.front(), m.height());
  EXPECT_GE(inkRows.back(), m.height()) << "the second line shows";
  EXPECT_LT(inkRows.back(), 2 * m.height()) << "no third line";
  // The first line ends at the last space that keeps it inside the box.
  const QString text = QString::fromStdString(path);
  QString first;
  for (const QString& word : text.split(' ')) {
    const QString longer = first.isEmpty() ? word : first + ' ' + word;
    if (m.horizontalAdvance(longer) > box.width() - 2) break;
    first = longer;
  }
  int right = -1;
  for (int y = box.top() + 1; y < box.top() + 1 + m.height(); ++y) {
    for (int x = box.left() + 1; x < box.right(); ++x) {
      if (At(shot, x, y) == 0xFFFFFFFFu) right = std::max(right, x - box.left() - 1);
    }
  }
  EXPECT_LE(right, m.horizontalAdvance(first));
  EXPECT_GT(right, m.horizontalAdvance(first) - m.horizontalAdvance(QStringLiteral("mm")));

  // The "sec" labels: black boxes with azure text, nothing else.
  for (TLabel* label : {Form1->Label1, Form1->Label2}) {
    std::set<QRgb> colours;
    const QRect r = label->BoundsRect();
    for (int y = r.top(); y <= r.bottom(); ++y) {
      for (int x = r.left(); x <= r.right(); ++x) colours.insert(At(shot, x, y));
    }
    EXPECT_EQ(colours, (std::set<QRgb>{0xFF000000u, 0xFF0080FFu})) << label->Name();
  }
}

TEST_F(Looks, SystemColoursFollowThePalette) {
  const QPalette saved = QApplication::palette();
  QPalette changed = saved;
  changed.setColor(QPalette::Light, QColor(0xFF, 0x00, 0x00));
  changed.setColor(QPalette::Dark, QColor(0x00, 0x80, 0x00));
  QApplication::setPalette(changed);
  const QImage shot = Grab();
  QApplication::setPalette(saved);
  EXPECT_EQ(At(shot, 5, 0), 0xFFFF0000u) << "caption bar highlight";
  EXPECT_EQ(At(shot, 5, 20), 0xFF008000u) << "caption bar shadow";
  const QPoint g = GlyphPlace(Form1->PauseButton, false, false);
  // The disabled pause glyph's engraving: (col 1, row 1) of the frame is dark grey in the
  // strip, stored as #7F7F7F, so it stays; (2, 2) is white and follows the highlight.
  EXPECT_EQ(At(shot, g.x() + 2, g.y() + 2), 0xFFFF0000u);
  EXPECT_EQ(At(shot, g.x() + 1, g.y() + 1), 0xFF7F7F7Fu);
  const QPoint r = GlyphPlace(Form1->RewButton, false, false);
  EXPECT_EQ(At(shot, r.x() + 1, r.y() + 1), 0xFF008000u) << "#808080 follows the shadow";
}

// A tick repaints the position box and the bar, not the window.
TEST_F(Looks, ATickRepaintsOnlyWhatChanges) {
  OpenThroughButton(Wav("tick.wav", 5000));
  Form1->PlayButtonClick(Form1->PlayButton);
  struct Counter : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override {
      paints += e->type() == QEvent::Paint;
      return false;
    }
  };
  // With no skin and with a skin showing beneath.
  for (bool skin : {false, true}) {
    SCOPED_TRACE(skin ? "skin" : "no skin");
    Form1->Image1->SetVisible(skin);
    QCoreApplication::processEvents();
    Counter form, position;
    Form1->Widget()->installEventFilter(&form);
    Form1->PositionText->Widget()->installEventFilter(&position);
    Ms(1100);
    Form1->Timer1Timer(Form1->Timer1);
    QCoreApplication::processEvents();
    Form1->Widget()->removeEventFilter(&form);
    Form1->PositionText->Widget()->removeEventFilter(&position);
    EXPECT_EQ(form.paints, 0) << "the form itself repainted";
    EXPECT_GT(position.paints, 0) << "the position box did not repaint";
  }
  EXPECT_EQ(Form1->PositionText->Caption(), "2");
}

// Bad picture files: the window is not built, the failure names the file and the fault.
TEST(PictureFailures, AMissingTruncatedOrWrongPictureStopsTheWindow) {
  const std::string source = ":/resources/pictures/";
  const struct {
    const char* file;
    std::function<QByteArray(QByteArray)> spoil;  // returns the bytes to write, or null
    const char* says;
  } cases[] = {
      {"Image4.bmp", [](QByteArray) { return QByteArray(); }, "is missing"},
      {"PlayButton.bmp", [](QByteArray b) { return b.left(200); }, "is truncated"},
      {"Image3.ico", [](QByteArray b) { return b.left(100); }, "is truncated"},
      {"CloseButton.bmp",
       [](QByteArray) {
         QByteArray png;
         QBuffer buffer(&png);
         buffer.open(QIODevice::WriteOnly);
         QImage(16, 16, QImage::Format_RGB32).save(&buffer, "PNG");
         return png;
       },
       "is not a Windows bitmap"},
      {"Image3.ico",
       [](QByteArray) {
         // A bitmap where an icon belongs.
         QFile bitmap(":/resources/pictures/OpenButton.bmp");
         bitmap.open(QIODevice::ReadOnly);
         return bitmap.readAll();
       },
       "is not a Windows icon"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.says);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::string dir = folder.path().toStdString();
    for (const QString& name : QDir(":/resources/pictures").entryList()) {
      QFile::copy(":/resources/pictures/" + name, folder.filePath(name));
    }
    const QString target = folder.filePath(c.file);
    QFile original(target);
    original.open(QIODevice::ReadOnly);
    const QByteArray spoiled = c.spoil(original.readAll());
    original.close();
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    QFile::remove(target);
    if (!spoiled.isEmpty()) {
      QFile out(target);
      ASSERT_TRUE(out.open(QIODevice::WriteOnly));
      out.write(spoiled);
    }
    const std::string saved = TForm1::PictureFolder;
    TForm1::PictureFolder = dir;
    std::vector<std::string> texts;
    {
      TApplication app;
      app.SetMessageBoxFunction([&](const std::string& text, const std::string&, int) {
        texts.push_back(text);
        return IDOK;
      });
      RunProgram(app);
      EXPECT_EQ(Form1, nullptr);
      EXPECT_EQ(app.MainForm(), nullptr);
    }
    TForm1::PictureFolder = saved;
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find(c.file), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find(c.says), std::string::npos) << texts[0];
  }
}

// At 144 pixels per inch the design text height of 13 becomes 20: every edge, the client
// size and the controls' own fonts grow by 20/13; glyphs and icons stay 16 x 16.
TEST(Scaling, AtAHigherResolutionEverythingButThePicturesScales) {
  InstallWindowFonts();
  RegisterUnit1Classes();
  TForm::SetScreenPixelsPerInch(144);
  {
    TApplication app;
    app.CreateForm(Form1);
    ASSERT_NE(Form1, nullptr);
    Form1->Show();
    auto scaled = [](QRect r) {
      auto s = [](int v) { return int(std::lround(v * 20.0 / 13.0)); };
      return QRect(QPoint(s(r.left()), s(r.top())),
                   QPoint(s(r.left() + r.width()) - 1, s(r.top() + r.height()) - 1));
    };
    EXPECT_EQ(Form1->BoundsRect(), QRect(229, 119, 620, 168));
    EXPECT_EQ(Form1->FileText->BoundsRect(), scaled({4, 27, 224, 33}));
    EXPECT_EQ(Form1->PlayButton->BoundsRect(), scaled({312, 24, 54, 29}));
    EXPECT_EQ(Form1->CaptionPanel->BoundsRect(), scaled({0, 0, 403, 21}));
    EXPECT_EQ(Form1->CloseButton->BoundsRect(), scaled({377, 3, 23, 16}));
    EXPECT_EQ(Form1->Image1->BoundsRect(), scaled({0, 16, 409, 104}));
    EXPECT_EQ(Form1->FileText->Font().height, -17);
    EXPECT_EQ(Form1->CaptionLabel->Font().height, -18);
    EXPECT_EQ(Form1->Changeskin->Font().height, 18);
    // The note icon keeps its 16 x 16 pixels at the top left of its grown control.
    const QImage shot = Grab();
    const QPoint icon = Form1->Image3->BoundsRect().topLeft();
    EXPECT_EQ(At(shot, icon.x() + 5, icon.y()), 0xFF000000u);
    EXPECT_EQ(At(shot, icon.x() + 2, icon.y() + 8), 0xFFFFFFFFu);
    EXPECT_EQ(At(shot, icon.x() + 16, icon.y() + 8), kSilver);
    // A skin fills its grown control.
    Form1->Image6->SetVisible(true);
    const QImage withSkin = Grab();
    EXPECT_NE(At(withSkin, 600, 160), kSilver);
  }
  TForm::SetScreenPixelsPerInch(0);
  Form1 = nullptr;
}

}  // namespace
