#pragma once

#include <string_view>
#include <vector>

// Cuts a text into the pieces a screen reader steps through: characters, words, sentences,
// lines. Offsets are UTF-16 code units, as the accessibility bridge counts them.
//
// Each kind of piece covers the text whole, one piece after the other:
//  - Char: one code point (both halves of a surrogate pair) with the combining marks,
//    variation selectors and joiners that follow it.
//  - Word: a run of letters and digits, or a run of what separates them. Space and
//    punctuation ('/', '.', '-', '_', ...) and symbols separate, so a path reads as its
//    names, with its extension as a word of its own: "/home/a b.mp3" is "/", "home", "/",
//    "a", " ", "b", ".", "mp3". The run between two words is a piece too, which is what a
//    reader reviewing by the mouse finds over a '/'. Letters and digits of any script count,
//    as does any character outside ASCII not listed as punctuation, space or symbol: an
//    unknown one keeps a word whole rather than splitting it.
//  - Sentence: ends after '.', '!', '?' or '…' (a run of them, then any closing quotes or
//    brackets) followed by a space, with the spaces after it; or after a newline. A dot
//    inside a name ("a.b/c.mp3") ends nothing. CJK full stops and marks end one with no
//    space after them.
//  - Line, Paragraph: end after a newline. These texts show as one paragraph; a newline in
//    a path does break the line it is painted on.
//  - Whole: the text whole.
//
// Questions are those of the accessibility bridge, and so are the answers outside the text:
// offset -1 stands for the text's end; an offset outside 0..length, an empty text, or no
// piece there gives no piece (start and end -1). The end of the text belongs to the last
// word, sentence or line, so the word at the end is the last word; it has no character.
class TTextBoundaries {
 public:
  enum class Unit { Char, Word, Sentence, Line, Paragraph, Whole };
  // [start, end) in code units; both -1 for no piece.
  struct Piece {
    int start = -1;
    int end = -1;
    bool operator==(const Piece&) const = default;
  };

  // The text is not copied: it must outlive the object.
  explicit TTextBoundaries(std::u16string_view text) : text_(text) {}

  Piece At(int offset, Unit unit) const;
  Piece Before(int offset, Unit unit) const;
  Piece After(int offset, Unit unit) const;

 private:
  // Where the pieces of `unit` start, then the text's length.
  std::vector<int> Edges(Unit unit) const;
  // The index in `edges` of the piece at `offset`, edges.size() - 1 for none (the end, for
  // characters); -1 when the question gets no answer.
  int Index(const std::vector<int>& edges, int offset, Unit unit) const;
  Piece PieceAt(const std::vector<int>& edges, int index) const;
  int Length() const { return static_cast<int>(text_.size()); }

  std::u16string_view text_;
};
