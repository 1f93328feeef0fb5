#include <gtest/gtest.h>

#include <QPointer>
#include <QWidget>

#include "TLabel.h"
#include "TPanel.h"
#include "TTimer.h"
#include "TestForm.h"

namespace {

// Records its own destruction, to see the order an owner tears down in.
class TProbe : public TComponent {
 public:
  TProbe(TComponent* owner, std::vector<std::string>* log, std::string name)
      : TComponent(owner), log_(log), name_(std::move(name)) {}
  ~TProbe() override { log_->push_back(name_); }

 private:
  std::vector<std::string>* log_;
  std::string name_;
};

}  // namespace

TEST(Ownership, AnOwnerDestroysWhatItOwnsLastFirst) {
  std::vector<std::string> log;
  auto* root = new TProbe(nullptr, &log, "root");
  auto* a = new TProbe(root, &log, "a");
  new TProbe(a, &log, "a1");
  new TProbe(root, &log, "b");
  auto* c = new TProbe(root, &log, "c");
  delete c;  // leaves its owner's list
  ASSERT_EQ(root->Components().size(), 2u);
  delete root;
  EXPECT_EQ(log, (std::vector<std::string>{"c", "root", "b", "a", "a1"}));
}

// Tearing the form down stops its timer and releases every control and window, whichever
// of them owns or parents which; the address sanitizer build checks that nothing leaks or
// is touched after release.
TEST(Ownership, DestroyingTheFormStopsItsTimerAndReleasesItsWindows) {
  TestApplication t;
  TTestForm* form = MakeForm(t.app.get(),
                             "P: TPanel { Width = 50\nHeight = 20\n"
                             "  L: TLabel { Caption = \"x\" }\n"
                             "  Q: TPanel { Width = 10\nHeight = 10 } }\n"
                             "T: TTimer { Interval = 1\nOnTimer = Tick }");
  auto* timer = dynamic_cast<TTimer*>(form->FindComponent("T"));
  ASSERT_TRUE(timer->Active());
  QPointer<QWidget> panel = dynamic_cast<TWinControl*>(form->FindComponent("P"))->Widget();
  QPointer<QWidget> inner = dynamic_cast<TWinControl*>(form->FindComponent("Q"))->Widget();
  QPointer<QWidget> window = form->Widget();
  t.app.reset();
  EXPECT_TRUE(panel.isNull());
  EXPECT_TRUE(inner.isNull());
  EXPECT_TRUE(window.isNull());
}

// A control owned by one component but shown in a panel that goes first must survive the
// panel and leave cleanly afterwards.
TEST(Ownership, AControlOutlivingItsParentIsCutLoose) {
  TestApplication t;
  auto* form = new TTestForm(t.app.get());
  auto* panel = new TPanel(form);
  panel->SetParent(form);
  auto* label = new TLabel(t.app.get());
  label->SetParent(panel);
  delete panel;
  EXPECT_EQ(label->Parent(), nullptr);
  label->SetCaption("still usable");
  delete label;
}
