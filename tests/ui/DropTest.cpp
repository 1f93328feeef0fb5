#include <gtest/gtest.h>

#include <vector>

#include "DragFromOutside.h"
#include "TestForm.h"

namespace {

// A form with a panel, which is a child window of its own, over its lower half.
const char* kLayout =
    "ClientWidth = 200\nClientHeight = 100\n"
    "P: TPanel { Left = 0\nTop = 50\nWidth = 200\nHeight = 50 }\n";

// The form of kLayout, shown, recording what is dropped on it.
struct DropForm {
  DropForm() : form(MakeForm(t.app.get(), kLayout)) {
    form->OnDropFiles = [this](const std::vector<std::string>& paths) { drops.push_back(paths); };
    form->Show();
  }
  TestApplication t;
  TTestForm* form;
  std::vector<std::vector<std::string>> drops;
};

}  // namespace

// What a drag holds decides whether the window takes it: only local files, each as its
// path's own bytes, in the order given; the rest of the drag is left out, and a drag of
// nothing else is refused. It is taken as a copy, never a move, anywhere over the window.
TEST(Drop, TheWindowTakesLocalFilesAndNothingElse) {
  const struct {
    const char* what;
    std::vector<std::string> urls;
    std::vector<std::string> dropped;  // empty: refused
  } cases[] = {
      {"a file", {"file:///music/a%20song.mp3"}, {"/music/a song.mp3"}},
      {"two files", {"file:///a.mp3", "file:///b.wav"}, {"/a.mp3", "/b.wav"}},
      {"a web address", {"https://example.org/a.mp3"}, {}},
      {"a web address, then a file", {"https://example.org/a.mp3", "file:///b.wav"}, {"/b.wav"}},
      {"a file on another host", {"file://elsewhere/a.mp3"}, {}},
      {"a file on this host by name", {"file://localhost/a.mp3"}, {"/a.mp3"}},
      {"a name that is not UTF-8", {"file:///music/%FF%FE.mp3"}, {"/music/\xFF\xFE.mp3"}},
      {"a name holding a NUL", {"file:///a.mp3%00.wav"}, {}},
      {"a relative name", {"file:a.mp3"}, {}},
  };
  for (const auto& c : cases) {
    for (const QPoint at : {QPoint(100, 20), QPoint(100, 70)}) {  // the bare form, the panel
      DropForm f;
      const DragOutcome got = DragOnto(f.form->Widget(), *UrlDrag(c.urls), at);
      const bool taken = !c.dropped.empty();
      EXPECT_EQ(got.entered, taken) << c.what;
      EXPECT_EQ(got.dropped, taken) << c.what;
      if (taken) {
        EXPECT_EQ(got.action, Qt::CopyAction) << c.what;
        EXPECT_EQ(f.drops, (std::vector<std::vector<std::string>>{c.dropped})) << c.what;
      } else {
        EXPECT_TRUE(f.drops.empty()) << c.what;
      }
    }
  }
}

TEST(Drop, TextIsRefusedEvenWhenItReadsAsAPath) {
  DropForm f;
  QMimeData text;
  text.setText("/music/a.mp3");
  EXPECT_FALSE(DragOnto(f.form->Widget(), text, QPoint(10, 10)).entered);
  text.setText("file:///music/a.mp3");
  EXPECT_FALSE(DragOnto(f.form->Widget(), text, QPoint(10, 10)).entered);
  EXPECT_TRUE(f.drops.empty());
}

// A source that would only let the file be moved keeps it; one that offers a link alone
// gives a link.
TEST(Drop, AFileIsNeverTakenAsAMove) {
  DropForm f;
  const auto data = UrlDrag({"file:///a.mp3"});
  EXPECT_FALSE(DragOnto(f.form->Widget(), *data, QPoint(10, 10), Qt::MoveAction).entered);
  EXPECT_TRUE(f.drops.empty());
  const DragOutcome linked = DragOnto(f.form->Widget(), *data, QPoint(10, 10), Qt::LinkAction);
  EXPECT_TRUE(linked.dropped);
  EXPECT_EQ(linked.action, Qt::LinkAction);
  EXPECT_EQ(f.drops.size(), 1U);
}

// A form with no use for files, and any form while the program waits for a file to open,
// refuses every drag.
TEST(Drop, RefusedWithoutAHandlerAndWhileBusy) {
  const auto data = UrlDrag({"file:///a.mp3"});
  {
    TestApplication t;
    TTestForm* form = MakeForm(t.app.get(), kLayout);
    form->Show();
    EXPECT_FALSE(DragOnto(form->Widget(), *data, QPoint(10, 10)).entered);
  }
  DropForm f;
  int looks = 0;
  DragOutcome whileBusy;
  EXPECT_TRUE(f.t.app->WaitWhileBusy(
      [&] {
        // The first look is made before the wait begins.
        if (++looks == 2) whileBusy = DragOnto(f.form->Widget(), *data, QPoint(10, 10));
        return looks >= 2;
      },
      [] { return std::uint64_t{0}; }, std::chrono::seconds(30)));
  EXPECT_FALSE(whileBusy.entered);
  EXPECT_TRUE(f.drops.empty());
  EXPECT_TRUE(DragOnto(f.form->Widget(), *data, QPoint(10, 10)).dropped)
      << "taken again once the wait is over";
}

// A source that gives nothing more once the drag is dropped still has its files opened: they
// are those the drag held as it entered.
TEST(Drop, TheFilesAreThoseTheDragHeldAsItEntered) {
  DropForm f;
  const auto data = UrlDrag({"file:///a.mp3"});
  const DragOutcome got =
      DragOnto(f.form->Widget(), *data, QPoint(10, 10), kFileManagerOffers, [&] { data->clear(); });
  EXPECT_TRUE(got.dropped);
  EXPECT_EQ(f.drops, (std::vector<std::vector<std::string>>{{"/a.mp3"}}));
}
