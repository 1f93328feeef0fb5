// The window as a screen reader reads it, through Qt's accessibility interfaces: every
// control a user can see with its role, name, state, text and action, and nothing else
// (no pictures), before and after a file opens, with the menu shown and hidden; the texts
// cut into pieces and placed on the screen.
#include <gtest/gtest.h>

#include <tuple>

#include <QAccessible>
#include <QTest>

#include "AppFixture.h"

namespace {

QAccessibleInterface* Root() {
  return QAccessible::queryAccessibleInterface(Form1->Widget());
}

struct Item {
  QAccessible::Role role;
  std::string name;
  bool enabled;
  std::string text;  // text boxes: their text
  bool operator==(const Item& o) const {
    return role == o.role && name == o.name && enabled == o.enabled && text == o.text;
  }
};

std::ostream& operator<<(std::ostream& out, const Item& i) {
  return out << "{role " << i.role << ", \"" << i.name << "\", " << (i.enabled ? "on" : "off")
             << ", \"" << i.text << "\"}";
}

std::vector<Item> Tree() {
  std::vector<Item> items;
  QAccessibleInterface* root = Root();
  for (int i = 0; i < root->childCount(); ++i) {
    QAccessibleInterface* c = root->child(i);
    EXPECT_EQ(c->parent(), root);
    EXPECT_EQ(root->indexOfChild(c), i);
    QAccessibleTextInterface* text = c->textInterface();
    items.push_back({c->role(), c->text(QAccessible::Name).toStdString(), !c->state().disabled,
                     text != nullptr ? text->text(0, text->characterCount()).toStdString() : ""});
  }
  return items;
}

QAccessibleInterface* Named(const std::string& name) {
  QAccessibleInterface* root = Root();
  for (int i = 0; i < root->childCount(); ++i) {
    if (root->child(i)->text(QAccessible::Name).toStdString() == name) return root->child(i);
  }
  return nullptr;
}

void Press(const std::string& name) {
  QAccessibleInterface* c = Named(name);
  ASSERT_NE(c, nullptr) << name;
  ASSERT_NE(c->actionInterface(), nullptr) << name;
  c->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
  // The click runs once the reader's call has returned.
  QCoreApplication::processEvents();
}

constexpr auto B = QAccessible::Button;
constexpr auto T = QAccessible::EditableText;

std::vector<Item> Expected(bool open, const std::string& path = "", const std::string& length = "",
                           const std::string& position = "", bool menu = false) {
  std::vector<Item> items = {{QAccessible::ButtonMenu, "Options", true, ""}};
  if (menu) {
    for (const char* entry : {"Change Skins", "About", "Help"})
      items.push_back({QAccessible::MenuItem, entry, true, ""});
  }
  const std::vector<Item> rest = {
      {B, "Minimize", true, ""},     {B, "Close", true, ""},
      {B, "Open", true, ""},         {T, "File", true, path},
      {B, "Rewind", open, ""},       {B, "Play", open, ""},
      {B, "Fast forward", open, ""}, {B, "Pause", open, ""},
      {B, "Stop", open, ""},         {T, "Position", true, position},
      {T, "Length", true, length},   {QAccessible::ProgressBar, "Progress", true, ""},
  };
  items.insert(items.end(), rest.begin(), rest.end());
  return items;
}

}  // namespace

TEST_F(MainWindow, AReaderFindsEveryControlAndNoPicture) {
  QAccessibleInterface* root = Root();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->role(), QAccessible::Window);
  EXPECT_EQ(root->text(QAccessible::Name).toStdString(), "Brookwave");
  EXPECT_EQ(Tree(), Expected(false));

  const std::string path = Wav("tune.wav", 3000);
  OpenThroughButton(path);
  Form1->Timer1Timer(Form1->Timer1);
  EXPECT_EQ(Tree(), Expected(true, path, "3 seconds", "0 seconds"));
  QAccessibleValueInterface* bar = Named("Progress")->valueInterface();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->minimumValue().toInt(), 0);
  EXPECT_EQ(bar->maximumValue().toInt(), 3000);
  EXPECT_EQ(bar->currentValue().toInt(), 0);

  // The menu's entries are there while they show; Options says whether they do.
  const auto menu = [&] {
    const QAccessible::State s = Named("Options")->state();
    return std::tuple(bool(s.expandable), bool(s.expanded), bool(s.collapsed));
  };
  EXPECT_EQ(menu(), std::tuple(true, false, true));
  Press("Options");
  EXPECT_EQ(Tree(), Expected(true, path, "3 seconds", "0 seconds", true));
  EXPECT_TRUE(Named("Options")->state().hasPopup);
  EXPECT_EQ(menu(), std::tuple(true, true, false));
  Press("Options");
  EXPECT_EQ(Tree(), Expected(true, path, "3 seconds", "0 seconds"));
  EXPECT_EQ(menu(), std::tuple(true, false, true));
}

TEST_F(MainWindow, AReaderPressesWhatAClickWouldAndReadsWhereItIs) {
  // A disabled button offers nothing to do, and a press that comes anyway does nothing.
  const QStringList press{QAccessibleActionInterface::pressAction()};
  EXPECT_EQ(Named("Play")->actionInterface()->actionNames(), QStringList());
  EXPECT_EQ(Named("Open")->actionInterface()->actionNames(), press);
  Press("Play");
  EXPECT_TRUE(boxes.empty()) << "a disabled button does nothing";
  OpenThroughButton(Wav("tune.wav", 3000));
  EXPECT_EQ(Named("Play")->actionInterface()->actionNames(), press);
  Press("Play");
  EXPECT_EQ(Form1->MediaPlayer1->Mode(), TMPModes::mpPlaying);
  Ms(1200);
  Form1->Timer1Timer(Form1->Timer1);
  QAccessibleTextInterface* position = Named("Position")->textInterface();
  EXPECT_EQ(position->text(0, position->characterCount()).toStdString(), "1 second");
  EXPECT_EQ(Named("Progress")->valueInterface()->currentValue().toInt(), 1200);
  Press("Pause");
  EXPECT_EQ(Form1->MediaPlayer1->Mode(), TMPModes::mpPaused);
  Press("Stop");
  EXPECT_EQ(Form1->MediaPlayer1->Mode(), TMPModes::mpStopped);

  // The keyboard's focus is the reader's too.
  EXPECT_EQ(Root()->focusChild(), nullptr);
  QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
  QCoreApplication::sendEvent(Form1->Widget(), &tab);
  EXPECT_EQ(Root()->focusChild(), Named("Open"));
}

// A reader's word navigation and review ask for the pieces of a text at every offset (some
// of these questions never returned, freezing the window), and flat review asks where each
// character is on the screen.
TEST_F(MainWindow, AReaderGetsEveryPieceOfTheTextsAndWhereTheirCharactersShow) {
  const std::string path = Wav("tune.wav", 3000);
  OpenThroughButton(path);
  Form1->Timer1Timer(Form1->Timer1);
  using Ask =
      QString (QAccessibleTextInterface::*)(int, QAccessible::TextBoundaryType, int*, int*) const;
  const struct {
    const char* name;
    Ask ask;
  } questions[] = {{"before", &QAccessibleTextInterface::textBeforeOffset},
                   {"at", &QAccessibleTextInterface::textAtOffset},
                   {"after", &QAccessibleTextInterface::textAfterOffset}};
  const QAccessible::TextBoundaryType types[] = {
      QAccessible::CharBoundary,      QAccessible::WordBoundary, QAccessible::SentenceBoundary,
      QAccessible::ParagraphBoundary, QAccessible::LineBoundary, QAccessible::NoBoundary};

  for (const char* name : {"File", "Position", "Length"}) {
    QAccessibleInterface* control = Named(name);
    ASSERT_NE(control, nullptr) << name;
    QAccessibleTextInterface* text = control->textInterface();
    ASSERT_NE(text, nullptr) << name;
    const QString all = text->text(0, text->characterCount());
    const int length = static_cast<int>(all.size());
    ASSERT_GT(length, 0) << name;
    for (const auto& q : questions) {
      for (const QAccessible::TextBoundaryType type : types) {
        for (int offset = -2; offset <= length + 1; ++offset) {
          int start = -2, end = -2;
          const QString piece = (text->*q.ask)(offset, type, &start, &end);
          const std::string where = std::string(name) + " " + q.name + " " +
                                    std::to_string(offset) + " type " + std::to_string(type);
          if (start == -1) {
            EXPECT_EQ(end, -1) << where;
            EXPECT_TRUE(piece.isEmpty()) << where;
          } else {
            EXPECT_TRUE(0 <= start && start < end && end <= length) << where;
            EXPECT_EQ(piece, all.mid(start, end - start)) << where;
          }
        }
      }
    }

    // Each character lies in the box on the screen, after the one before it on its one
    // line; one the box cuts off on the right goes on past its edge, as do all after it.
    const QRect box = control->rect();
    QRect before;
    bool cut = false;
    for (int i = 0; i < length; ++i) {
      const QRect r = text->characterRect(i);
      const std::string where = std::string(name) + " character " + std::to_string(i);
      ASSERT_FALSE(r.isEmpty()) << where;
      EXPECT_TRUE(r.top() >= box.top() && r.bottom() <= box.bottom()) << where;
      EXPECT_GE(r.left(), box.left()) << where;
      if (i > 0) {
        EXPECT_GT(r.left(), before.left()) << where;
        EXPECT_EQ(r.top(), before.top()) << where;
      }
      before = r;
      if (r.right() > box.right()) {
        cut = true;
        continue;
      }
      EXPECT_FALSE(cut) << where << " shows after one cut off";
      EXPECT_EQ(text->offsetAtPoint(r.center()), i) << where;
    }
    EXPECT_FALSE(cut && std::string(name) != "File") << name << " is cut off";
    EXPECT_TRUE(text->characterRect(length).isNull()) << name;
    EXPECT_EQ(text->offsetAtPoint(box.bottomRight() + QPoint(1, 1)), -1) << name;
  }

  // The word at the end of the path is its extension; at its leading '/', the '/'.
  QAccessibleTextInterface* file = Named("File")->textInterface();
  const int length = file->characterCount();
  int start = 0, end = 0;
  EXPECT_EQ(file->textAtOffset(length, QAccessible::WordBoundary, &start, &end), "wav");
  EXPECT_EQ(end, length);
  EXPECT_EQ(file->textAtOffset(0, QAccessible::WordBoundary, &start, &end), "/");
  EXPECT_EQ(end, 1);
}
