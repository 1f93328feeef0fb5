#include <gtest/gtest.h>

#include <QImage>
#include <QUrl>

#include "AppFixture.h"
#include "DragFromOutside.h"

namespace {

QImage Shown() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  return Form1->Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

std::string FileUrl(const std::string& path) {
  return QUrl::fromLocalFile(QString::fromStdString(path)).toEncoded().toStdString();
}

// The middle of the path box: a drop lands on the window wherever it is let go.
const QPoint kOverThePathBox(100, 40);

}  // namespace

// A file dropped on the window opens as one chosen in the open dialog (the path box, the
// length, the buttons, a failure's message, without the dialog) and plays: the user asked
// to hear it. Of several files dropped, the first opens.
TEST_F(MainWindow, ADroppedFileOpensAsIfChosenInTheDialog) {
  const std::string tune = Wav("tune.wav", 2500);
  const std::string other = Wav("other.wav", 4200);
  const std::string bad = fixtures::WriteRandomBytes(dir, "noise.mp3", 4096);

  const DragOutcome got = DragOnto(Form1->Widget(), *UrlDrag({FileUrl(tune)}), kOverThePathBox);
  EXPECT_TRUE(got.dropped);
  EXPECT_EQ(dialogRuns, 0);
  EXPECT_TRUE(boxes.empty());
  EXPECT_EQ(Form1->FileText->Caption(), tune);
  EXPECT_EQ(Form1->MediaPlayer1->FileName(), tune);
  EXPECT_EQ(Form1->LengthText->Caption(), "2");
  EXPECT_TRUE(Form1->PlayButton->Enabled());
  EXPECT_EQ(Form1->MediaPlayer1->Mode(), TMPModes::mpPlaying);
  Ms(500);
  EXPECT_EQ(Form1->MediaPlayer1->Position(), 500);

  DragOnto(Form1->Widget(), *UrlDrag({FileUrl(other), FileUrl(tune)}), kOverThePathBox);
  EXPECT_EQ(Form1->FileText->Caption(), other);
  EXPECT_EQ(Form1->LengthText->Caption(), "4");
  EXPECT_EQ(Form1->MediaPlayer1->Mode(), TMPModes::mpPlaying);
  EXPECT_EQ(Form1->MediaPlayer1->Position(), 0) << "a new file plays from its start";

  DragOnto(Form1->Widget(), *UrlDrag({FileUrl(bad)}), kOverThePathBox);
  const std::vector<std::string> dropped = BoxTexts();
  boxes.clear();
  Click([&] { OpenThroughButton(bad); });
  ASSERT_EQ(dropped.size(), 1U);
  EXPECT_EQ(dropped, BoxTexts()) << "the same failure as through the dialog";
}

// Nothing changes on screen while a drag is over the window, taken or not, and a drag the
// window refuses leaves everything as it was: no message, the same file open.
TEST_F(MainWindow, ADragShowsNothingAndARefusedOneChangesNothing) {
  const std::string tune = Wav("tune.wav", 2500);
  OpenThroughButton(tune);
  const QImage before = Shown();
  QImage during;
  const auto file = UrlDrag({FileUrl(Wav("other.wav", 1000))});
  const DragOutcome over = DragOnto(Form1->Widget(), *file, kOverThePathBox, kFileManagerOffers,
                                    [&] { during = Shown(); });
  EXPECT_TRUE(over.entered);
  EXPECT_TRUE(during == before) << "the window changed under a file dragged over it";

  OpenThroughButton(tune);
  const QImage opened = Shown();
  const auto web = UrlDrag({"https://example.org/tune.wav"});
  QMimeData text;
  text.setText(QString::fromStdString(tune));
  const struct {
    const char* what;
    const QMimeData& data;
  } refused[] = {{"a web address", *web}, {"text", text}};
  for (const auto& r : refused) {
    QImage whileOver;
    const DragOutcome got = DragOnto(Form1->Widget(), r.data, kOverThePathBox, kFileManagerOffers,
                                     [&] { whileOver = Shown(); });
    EXPECT_FALSE(got.entered) << r.what;
    EXPECT_TRUE(whileOver == opened) << r.what;
    EXPECT_TRUE(Shown() == opened) << r.what;
    EXPECT_TRUE(boxes.empty()) << r.what;
    EXPECT_EQ(Form1->FileText->Caption(), tune) << r.what;
  }
}
