#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>

#include "Exception.h"
#include "TFileDialogWidget.h"
#include "TOpenDialog.h"
#include "TestForm.h"

namespace {

// Runs `inside` on the real dialog once it is up, then lets it finish.
bool ExecuteWith(TOpenDialog& dialog, std::function<void(QFileDialog&)> inside) {
  bool ran = false;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (box == nullptr || ran) return;
    ran = true;
    inside(*box);
  });
  poll.start(20);
  // A dialog left open would hang the test: give up after a while.
  QTimer::singleShot(10000, [] {
    if (auto* box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) box->reject();
  });
  const bool chosen = dialog.Execute();
  EXPECT_TRUE(ran) << "no modal file dialog came up";
  return chosen;
}

class OpenDialog : public testing::Test {
 protected:
  void SetUp() override {
    std::string name = QDir::tempPath().toStdString() + "/brookwave-dialog-XXXXXX";
    ASSERT_NE(mkdtemp(name.data()), nullptr);
    dir = name;
    for (const char* f : {"a.mp3", "b.wma", "caf\xe9.wav"}) std::ofstream(dir + "/" + f) << "x";
    dialog = new TOpenDialog(t.app.get());
    dialog->SetFilter("MP3 Files|*.mp3|Windows Audio|*.wma|WAV Files|*.wav");
  }
  // By bytes: one name in there is not UTF-8, which Qt's own removal could not name.
  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }

  TestApplication t;
  std::string dir;
  TOpenDialog* dialog = nullptr;
};

}  // namespace

TEST_F(OpenDialog, OffersTheFilterAndRemembersTheLastChoice) {
  // First run: three entries, the first selected; choose a .wma through the second entry.
  EXPECT_TRUE(ExecuteWith(*dialog, [&](QFileDialog& box) {
    EXPECT_EQ(box.nameFilters().size(), 3);
    EXPECT_TRUE(box.selectedNameFilter().startsWith("MP3 Files"));
    EXPECT_EQ(box.fileMode(), QFileDialog::ExistingFile);
    box.setDirectory(QString::fromStdString(dir));
    box.selectNameFilter(box.nameFilters().at(1));
    box.findChild<QLineEdit*>("fileNameEdit")->setText("b.wma");
    static_cast<QDialog&>(box).accept();  // as the Open button does
  }));
  EXPECT_EQ(dialog->FileName(), dir + "/b.wma");
  EXPECT_EQ(dialog->FilterIndex(), 2);

  // Second run starts there; a cancel changes nothing.
  EXPECT_FALSE(ExecuteWith(*dialog, [&](QFileDialog& box) {
    EXPECT_TRUE(box.selectedNameFilter().startsWith("Windows Audio"));
    EXPECT_EQ(box.directory().absolutePath().toStdString(), dir);
    EXPECT_EQ(box.findChild<QLineEdit*>("fileNameEdit")->text(), "b.wma");
    box.reject();
  }));
  EXPECT_EQ(dialog->FileName(), dir + "/b.wma");
  EXPECT_EQ(dialog->FilterIndex(), 2);
}

// A name that is not UTF-8 comes back from the dialog with its bad byte replaced; the
// dialog must still hand over the name's real bytes so that the file opens.
TEST_F(OpenDialog, ReturnsTheRealBytesOfANameThatIsNotUtf8) {
  EXPECT_TRUE(ExecuteWith(*dialog, [&](QFileDialog& box) {
    box.setDirectory(QString::fromStdString(dir));
    box.selectNameFilter(box.nameFilters().at(2));
    // The name as the dialog lists it, typed as the user would.
    box.findChild<QLineEdit*>("fileNameEdit")->setText(QString("caf") + QChar(0xFFFD) + ".wav");
    static_cast<QDialog&>(box).accept();  // as the Open button does
  }));
  EXPECT_EQ(dialog->FileName(), dir + "/caf\xe9.wav");
}

namespace {

// A dialog whose closing fails, as anything inside accepting a choice might.
class TFailingDialog : public TFileDialogWidget {
 public:
  using TFileDialogWidget::accept;
  void done(int) override { throw Exception("Closing failed"); }
};

}  // namespace

// Accepting is an entry from Qt: a failure inside goes to the failure display, never back
// into Qt.
TEST_F(OpenDialog, AFailureWhileAcceptingIsShownNotThrown) {
  TFailingDialog box;
  box.setDirectory(QString::fromStdString(dir));
  // A name that is not UTF-8: the dialog closes itself straight away, so the failure passes
  // no frame of Qt's that holds anything to release.
  box.selectFile(QString("caf") + QChar(0xFFFD) + ".wav");
  EXPECT_NO_THROW(box.accept());
  ASSERT_EQ(t.boxes.size(), 1u);
  EXPECT_EQ(t.boxes.front().text, "Closing failed.");
}
