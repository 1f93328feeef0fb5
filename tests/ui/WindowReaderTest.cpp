/*
 * Feeds small textual form descriptions to the reader and checks the component tree it builds or
 * the error it raises. Most tests go through MakeForm, which wraps a body in a form and reads it;
 * one calls TWindowReader directly to reach the class-name and file checks. The picture folder is
 * static state of TPicture, so the test that sets it must also clear it.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>

#include "EReadError.h"
#include "TImage.h"
#include "TLabel.h"
#include "TPanel.h"
#include "TestForm.h"

TEST(WindowReader, BuildsComponentsInOrderWithParentsAndSettings) {
  TestApplication t;
  TTestForm* form = MakeForm(t.app.get(),
                             "ClientWidth = 403 # a comment\n"
                             "A: TLabel { Caption = \"say \\\"hi\\\" \\\\ & bye\"\nLeft = -6 }\n"
                             "P: TPanel { Align = alTop\nHeight = 21\n"
                             "  B: TLabel { Font.Style = [fsBold]\nVisible = False } }\n"
                             "T: TTimer { Enabled = False }");
  // Fatal on a mismatch, because the loop below indexes four entries.
  ASSERT_EQ(form->Components().size(), 4u);
  // A container is listed before its children, and they before its next sibling: B, nested in P,
  // comes between P and T.
  const char* order[] = {"A", "P", "B", "T"};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(form->Components()[i]->Name(), order[i]);
  auto* a = dynamic_cast<TLabel*>(form->FindComponent("A"));
  auto* p = dynamic_cast<TPanel*>(form->FindComponent("P"));
  auto* b = dynamic_cast<TLabel*>(form->FindComponent("B"));
  EXPECT_EQ(a->Caption(), "say \"hi\" \\ & bye");
  EXPECT_EQ(a->Left(), -6);
  EXPECT_EQ(a->Parent(), form);
  EXPECT_EQ(b->Parent(), p);
  // Nesting sets the parent only: B sits in P, yet the form owns it like the others.
  EXPECT_EQ(b->Owner(), form);
  EXPECT_TRUE(b->Font().bold);
  EXPECT_FALSE(b->Visible());
  EXPECT_EQ(p->BoundsRect(), QRect(0, 0, 403, 21)) << "top alignment spans the form";
}

TEST(WindowReader, ABrokenDescriptionFailsWithItsLine) {
  // The form's own line is 1, so the body starts on line 2.
  const struct {
    const char* body;
    int line;
    // Matched as a substring, so a case may quote just the telling part of the message.
    const char* says;
  } cases[] = {
      {"X: TNoSuchClass { }", 2, "line 2: unknown class TNoSuchClass"},
      {"A: TLabel { Colour = clBlack }", 2, "line 2: A has no property Colour"},
      {"A: TLabel { Left = \"ten\" }", 2, "line 2: A.Left: value is not a number"},
      {"A: TLabel {\n Visible = Maybe }", 3, "True or False"},
      {"A: TLabel { Color = clNoSuch }", 2, "unknown colour clNoSuch"},
      {"A: TLabel {\n Caption = \"open", 3, "line 3: unterminated text"},
      {"A: TLabel { Left = 1", 4, "missing '}'"},
      {"A: TLabel { }\nA: TLabel { }", 3, "line 3: a second component named A"},
      {"T: TTimer { OnClick = Tick }", 2, "T has no event OnClick"},
      {"T: TTimer { OnMouseDown = PMouseDown }", 2, "T has no event OnMouseDown"},
      {"A: TLabel { Left = 99999999999 }", 2, "value is not a number"},
      {"A: TLabel { Left = 1 } }", 3, "text after the end"},
      {"A: TLabel { Left ; }", 2, "unexpected character ';'"},
      {"A: TLabel { Font.Style = [fsItalic] }", 2, "unknown font style fsItalic"},
      {"P: TPanel { Align = alClient }", 2, "unsupported alignment alClient"},
  };
  for (const auto& c : cases) {
    TestApplication t;
    // Caught by hand rather than with EXPECT_THROW, since the line and message are checked too.
    try {
      MakeForm(t.app.get(), c.body);
      // Non-fatal, so the remaining cases still run.
      ADD_FAILURE() << "read without failing: " << c.body;
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Line(), c.line) << e.Message();
      EXPECT_NE(e.Message().find("could not be read"), std::string::npos) << e.Message();
      EXPECT_NE(e.Message().find(c.says), std::string::npos) << e.Message();
    }
  }
}

TEST(WindowReader, RefusesADescriptionOfAnotherClassOrAMissingFile) {
  TestApplication t;
  auto* form = new TTestForm(t.app.get());
  EXPECT_THROW(TWindowReader::Read(*form, "TTestForm", "F: TOther { }"), Exception);
  try {
    TWindowReader::ReadFile(*form, "TTestForm", ":/no/such/description");
    ADD_FAILURE();
  } catch (const Exception& e) {
    EXPECT_NE(e.Message().find("could not be found"), std::string::npos) << e.Message();
  }
}

// Pictures named without a folder are looked up where the program keeps its pictures.
TEST(WindowReader, FindsPicturesInTheProgramsFolder) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QImage dot(3, 2, QImage::Format_RGB32);
  dot.fill(Qt::red);
  ASSERT_TRUE(dot.save(dir.filePath("dot.bmp")));
  TPicture::SetFolder(dir.path().toStdString());
  TestApplication t;
  TTestForm* form = MakeForm(t.app.get(), "I: TImage { Picture = \"dot.bmp\" }");
  // Cleared before the checks: the loaded picture must keep its size without the folder, and the
  // second read below must find none set.
  TPicture::SetFolder({});
  auto* image = dynamic_cast<TImage*>(form->FindComponent("I"));
  EXPECT_EQ(image->Picture().Image().size(), QSize(3, 2));
  EXPECT_THROW(MakeForm(t.app.get(), "I: TImage { Picture = \"dot.bmp\" }"), EReadError)
      << "with no folder set, a bare name is not found";
}
