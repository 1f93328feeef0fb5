// The pieces a screen reader is given of a text: characters, words, sentences, lines. Every
// question, at every offset and outside the text, gets an answer that is a piece of the
// text, and the pieces follow each other; where the choice of piece matters, it is checked
// exactly.
#include <gtest/gtest.h>

#include <QString>
#include <string>

#include "TTextBoundaries.h"

// Found by the failure messages through the piece's own namespace.
static void PrintTo(const TTextBoundaries::Piece& p, std::ostream* out) {
  *out << p.start << ".." << p.end;
}

namespace {

using Unit = TTextBoundaries::Unit;
using Piece = TTextBoundaries::Piece;
enum class Where { Before, At, After };

constexpr Unit kUnits[] = {Unit::Char, Unit::Word,      Unit::Sentence,
                           Unit::Line, Unit::Paragraph, Unit::Whole};

const char* Name(Unit unit) {
  switch (unit) {
    case Unit::Char:
      return "char";
    case Unit::Word:
      return "word";
    case Unit::Sentence:
      return "sentence";
    case Unit::Line:
      return "line";
    case Unit::Paragraph:
      return "paragraph";
    case Unit::Whole:
      return "whole";
  }
  return "?";
}

const char* Name(Where where) {
  return where == Where::Before ? "before" : where == Where::At ? "at" : "after";
}

std::string Utf8(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toStdString();
}

Piece Ask(const TTextBoundaries& text, Where where, int offset, Unit unit) {
  switch (where) {
    case Where::Before:
      return text.Before(offset, unit);
    case Where::At:
      return text.At(offset, unit);
    case Where::After:
      return text.After(offset, unit);
  }
  return {};
}

bool IsHigh(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLow(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

const std::u16string kPath = u"/home/user/Müsik/a sông é.wav";

}  // namespace

TEST(TextBoundaries, EveryQuestionGetsAPieceOfTheTextAndThePiecesFollowEachOther) {
  const std::u16string texts[] = {
      u"",
      u"a",
      kPath,
      u"12 seconds",
      u"a😀b",
      u"/home",
      u"music//",
      u"  /tmp/ ",
      u"e\u0301t\u00e9 \U0001F44D\U0001F3FD!",
      u"Hi. There!\nNext line\n",
      u"\xD800x\xDC00",  // halves of pairs on their own
      u"a\n\nb",
      u"Wait... what?! (Yes.)  No.",
  };
  for (const std::u16string& s : texts) {
    const TTextBoundaries text(s);
    const int length = static_cast<int>(s.size());
    // Whether a cut at `at` falls between the halves of a pair.
    const auto splits = [&](int at) {
      return at > 0 && at < length && IsHigh(s[at - 1]) && IsLow(s[at]);
    };
    for (const Unit unit : kUnits) {
      for (int offset = -3; offset <= length + 2; ++offset) {
        const std::string where =
            "\"" + Utf8(s) + "\" " + Name(unit) + " offset " + std::to_string(offset);
        const Piece at = text.At(offset, unit);
        const Piece before = text.Before(offset, unit);
        const Piece after = text.After(offset, unit);
        for (const Piece& p : {at, before, after}) {
          if (p == Piece{}) continue;
          EXPECT_TRUE(0 <= p.start && p.start < p.end && p.end <= length) << where;
          EXPECT_FALSE(splits(p.start) || splits(p.end)) << where;
        }
        // Outside the text, and in an empty one, there is nothing; -1 is the end.
        if (length == 0 || offset < -1 || offset > length) {
          EXPECT_EQ(at, Piece{}) << where;
          EXPECT_EQ(before, Piece{}) << where;
          EXPECT_EQ(after, Piece{}) << where;
          continue;
        }
        const int o = offset == -1 ? length : offset;
        if (at == Piece{}) {
          // Only the end has no character at it.
          EXPECT_TRUE(unit == Unit::Char && o == length) << where;
        } else {
          EXPECT_TRUE(at.start <= o && (o < at.end || at.end == length)) << where;
        }
        const int from = at == Piece{} ? length : at.start;
        const int to = at == Piece{} ? length : at.end;
        // Before and after are the pieces next to it, when there are any.
        EXPECT_EQ(before, from == 0 ? Piece{} : text.At(from - 1, unit)) << where;
        EXPECT_EQ(after, to == length ? Piece{} : text.At(to, unit)) << where;
        if (unit == Unit::Whole) {
          EXPECT_EQ(at, (Piece{0, length})) << where;
        }
        // A word never holds part of a character.
        if (unit == Unit::Word && at != Piece{}) {
          EXPECT_EQ(text.At(at.start, Unit::Char).start, at.start) << where;
        }
        // A line holds a newline only at its end.
        if ((unit == Unit::Line || unit == Unit::Paragraph) && at != Piece{}) {
          const std::u16string_view line = std::u16string_view(s).substr(
              static_cast<std::size_t>(at.start), static_cast<std::size_t>(at.end - at.start));
          EXPECT_EQ(line.substr(0, line.size() - 1).find(u'\n'), std::u16string_view::npos)
              << where;
        }
      }
    }
  }
}

TEST(TextBoundaries, PiecesAreThoseAReaderExpects) {
  const std::u16string hi = u"Hi. There! Bye";
  const struct {
    std::u16string text;
    Unit unit;
    Where where;
    int offset;
    int start;  // -1: no piece
    std::u16string piece;
  } cases[] = {
      // The word at the end is the last word, or the separators the text ends with.
      {u"/home", Unit::Word, Where::At, 5, 1, u"home"},
      {u"/home", Unit::Word, Where::At, -1, 1, u"home"},
      {u"/home", Unit::Word, Where::Before, 5, 0, u"/"},
      {u"/home", Unit::Word, Where::After, 5, -1, u""},
      {u"music//", Unit::Word, Where::At, 7, 5, u"//"},
      // A leading separator is a piece of its own, with nothing before it.
      {u"/home", Unit::Word, Where::At, 0, 0, u"/"},
      {u"/home", Unit::Word, Where::Before, 0, -1, u""},
      {u"/home", Unit::Word, Where::After, 0, 1, u"home"},
      // A path's names, and its extension, are words of any script; the separators between
      // them are pieces too.
      {kPath, Unit::Word, Where::At, 12, 11, u"Müsik"},
      {kPath, Unit::Word, Where::At, 20, 19, u"sông"},
      {kPath, Unit::Word, Where::At, 18, 18, u" "},
      {kPath, Unit::Word, Where::Before, 19, 18, u" "},
      {kPath, Unit::Word, Where::At, 24, 24, u"é"},
      {kPath, Unit::Word, Where::After, 24, 25, u"."},
      {kPath, Unit::Word, Where::At, 29, 26, u"wav"},
      {u"12 seconds", Unit::Word, Where::At, 10, 3, u"seconds"},
      {u"12 seconds", Unit::Word, Where::After, 0, 2, u" "},
      // A mark stays with its letter, in a character and in a word.
      {u"e\u0301t", Unit::Char, Where::At, 1, 0, u"e\u0301"},
      {u"e\u0301t", Unit::Word, Where::At, 2, 0, u"e\u0301t"},
      // A character is a whole code point: both halves of a pair.
      {u"a😀b", Unit::Char, Where::At, 1, 1, u"😀"},
      {u"a😀b", Unit::Char, Where::At, 2, 1, u"😀"},
      {u"a😀b", Unit::Char, Where::After, 2, 3, u"b"},
      {u"a😀b", Unit::Char, Where::Before, 3, 1, u"😀"},
      {u"a😀b", Unit::Word, Where::At, 2, 1, u"😀"},
      // The end has no character at it; the one before it is the last.
      {u"a😀b", Unit::Char, Where::At, 4, -1, u""},
      {u"a😀b", Unit::Char, Where::Before, 4, 3, u"b"},
      {u"a😀b", Unit::Char, Where::Before, -1, 3, u"b"},
      // A dot inside a name ends no sentence: a path is one sentence, one line.
      {kPath, Unit::Sentence, Where::At, 26, 0, kPath},
      {u"/home/a.b/c.mp3", Unit::Sentence, Where::At, 8, 0, u"/home/a.b/c.mp3"},
      {kPath, Unit::Line, Where::At, 29, 0, kPath},
      {kPath, Unit::Line, Where::Before, 29, -1, u""},
      {kPath, Unit::Paragraph, Where::After, 0, -1, u""},
      // A stop and a space end a sentence, which keeps its spaces; so does a newline.
      {hi, Unit::Sentence, Where::At, 5, 4, u"There! "},
      {hi, Unit::Sentence, Where::Before, 4, 0, u"Hi. "},
      {hi, Unit::Sentence, Where::At, 14, 11, u"Bye"},
      {u"Wait... what", Unit::Sentence, Where::At, 0, 0, u"Wait... "},
      {u"(Yes.) No", Unit::Sentence, Where::At, 0, 0, u"(Yes.) "},
      {u"one\ntwo", Unit::Sentence, Where::At, 0, 0, u"one\n"},
      // A line ends after its newline.
      {u"one\ntwo", Unit::Line, Where::At, 3, 0, u"one\n"},
      {u"one\ntwo", Unit::Line, Where::After, 0, 4, u"two"},
      {u"one\ntwo", Unit::Paragraph, Where::Before, 7, 0, u"one\n"},
      // The whole text has nothing before or after it.
      {u"12 seconds", Unit::Whole, Where::At, 10, 0, u"12 seconds"},
      {u"12 seconds", Unit::Whole, Where::Before, 10, -1, u""},
      {u"12 seconds", Unit::Whole, Where::After, 0, -1, u""},
      // Outside the text there is nothing.
      {u"/home", Unit::Word, Where::At, 6, -1, u""},
      {u"/home", Unit::Word, Where::At, -2, -1, u""},
      {u"", Unit::Whole, Where::At, 0, -1, u""},
  };
  for (const auto& c : cases) {
    const Piece expected =
        c.start < 0 ? Piece{} : Piece{c.start, c.start + static_cast<int>(c.piece.size())};
    ASSERT_TRUE(c.start < 0 ||
                c.text.substr(static_cast<std::size_t>(c.start), c.piece.size()) == c.piece)
        << "the case itself is wrong: " << Utf8(c.piece);
    const Piece got = Ask(TTextBoundaries(c.text), c.where, c.offset, c.unit);
    EXPECT_EQ(got, expected) << Name(c.unit) << " " << Name(c.where) << " " << c.offset << " of \""
                             << Utf8(c.text) << "\": got " << got.start << ".." << got.end
                             << ", not \"" << Utf8(c.piece) << "\" at " << c.start;
  }
}
