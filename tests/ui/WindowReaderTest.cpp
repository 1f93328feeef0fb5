#include <gtest/gtest.h>

#include "Exception.h"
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
  ASSERT_EQ(form->Components().size(), 4u);
  const char* order[] = {"A", "P", "B", "T"};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(form->Components()[i]->Name(), order[i]);
  auto* a = dynamic_cast<TLabel*>(form->FindComponent("A"));
  auto* p = dynamic_cast<TPanel*>(form->FindComponent("P"));
  auto* b = dynamic_cast<TLabel*>(form->FindComponent("B"));
  EXPECT_EQ(a->Caption(), "say \"hi\" \\ & bye");
  EXPECT_EQ(a->Left(), -6);
  EXPECT_EQ(a->Parent(), form);
  EXPECT_EQ(b->Parent(), p);
  EXPECT_EQ(b->Owner(), form);
  EXPECT_TRUE(b->Font().bold);
  EXPECT_FALSE(b->Visible());
  EXPECT_EQ(p->BoundsRect(), QRect(0, 0, 403, 21)) << "top alignment spans the form";
}

TEST(WindowReader, ABrokenDescriptionFailsWithItsLine) {
  const struct {
    const char* body;
    const char* says;
  } cases[] = {
      {"X: TNoSuchClass { }", "line 2: unknown class TNoSuchClass"},
      {"A: TLabel { Colour = clBlack }", "line 2: A has no property Colour"},
      {"A: TLabel { Left = \"ten\" }", "line 2: A.Left: value is not a number"},
      {"A: TLabel { Visible = Maybe }", "True or False"},
      {"A: TLabel { Color = clNoSuch }", "unknown colour clNoSuch"},
      {"A: TLabel {\n Caption = \"open", "line 3: unterminated text"},
      {"A: TLabel { Left = 1", "missing '}'"},
      {"A: TLabel { }\nA: TLabel { }", "line 3: a second component named A"},
      {"T: TTimer { OnClick = Tick }", "T has no event OnClick"},
      {"A: TLabel { Left = 99999999999 }", "value is not a number"},
      {"A: TLabel { Left = 1 } }", "text after the end"},
      {"A: TLabel { Left ; }", "unexpected character ';'"},
  };
  for (const auto& c : cases) {
    TestApplication t;
    try {
      MakeForm(t.app.get(), c.body);
      ADD_FAILURE() << "read without failing: " << c.body;
    } catch (const Exception& e) {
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
