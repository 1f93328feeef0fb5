/*
 * Answers each question in three steps: Edges() decodes the UTF-16 text and lists where the pieces
 * of one unit start, Index() turns the offset into a piece number, and PieceAt() turns that
 * number, or a neighbour's, into a range. Nothing is kept between questions, so each one walks the
 * text again. Classification works on code points, while edges and answers are in code units.
 */
#include "TTextBoundaries.h"

#include <algorithm>
#include <iterator>

namespace {

// Both ends belong to the range.
struct Range {
  char32_t first, last;
};

// The search finds the first range that starts after c, so only the one before it can hold c. This
// needs tables in ascending order without overlaps. For 0x0041 in kSeparators it finds 0x005B,
// steps back to 0x003A..0x0040, and answers false.
bool In(const Range* begin, const Range* end, char32_t c) {
  const Range* r =
      std::upper_bound(begin, end, c, [](char32_t v, const Range& x) { return v < x.first; });
  return r != begin && c <= std::prev(r)->last;
}

template <std::size_t N>
bool In(const Range (&table)[N], char32_t c) {
  return In(table, table + N, c);
}

// Punctuation, spaces, controls and symbols: what separates words. In order.
constexpr Range kSeparators[] = {
    {0x0000, 0x002F}, {0x003A, 0x0040},   {0x005B, 0x0060},   {0x007B, 0x00A9},   {0x00AB, 0x00B1},
    {0x00B4, 0x00B4}, {0x00B6, 0x00B8},   {0x00BB, 0x00BB},   {0x00BF, 0x00BF},   {0x00D7, 0x00D7},
    {0x00F7, 0x00F7}, {0x02C2, 0x02C5},   {0x02D2, 0x02DF},   {0x02E5, 0x02EB},   {0x02ED, 0x02ED},
    {0x02EF, 0x02FF}, {0x037E, 0x037E},   {0x0387, 0x0387},   {0x055A, 0x055F},   {0x0589, 0x058A},
    {0x05BE, 0x05BE}, {0x05C0, 0x05C0},   {0x05C3, 0x05C3},   {0x05C6, 0x05C6},   {0x0609, 0x060F},
    {0x061B, 0x061B}, {0x061D, 0x061F},   {0x066A, 0x066D},   {0x06D4, 0x06D4},   {0x0964, 0x0965},
    {0x0970, 0x0970}, {0x0E4F, 0x0E4F},   {0x0E5A, 0x0E5B},   {0x10FB, 0x10FB},   {0x1360, 0x1368},
    {0x166E, 0x166E}, {0x1680, 0x1680},   {0x17D4, 0x17D6},   {0x17D8, 0x17DB},   {0x1800, 0x180A},
    {0x2000, 0x200B}, {0x200E, 0x206F},   {0x20A0, 0x20CF},   {0x2190, 0x2BFF},   {0x2E00, 0x2E7F},
    {0x3000, 0x3004}, {0x3008, 0x3020},   {0x3030, 0x3030},   {0x303D, 0x303F},   {0x30FB, 0x30FB},
    {0xD800, 0xDFFF}, {0xFD3E, 0xFD3F},   {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFEFF, 0xFEFF},
    {0xFF01, 0xFF0F}, {0xFF1A, 0xFF20},   {0xFF3B, 0xFF40},   {0xFF5B, 0xFF65},   {0xFFE0, 0xFFEE},
    {0xFFF9, 0xFFFF}, {0x1F000, 0x1FAFF}, {0x1FB00, 0x1FBEF}, {0xE0000, 0xE007F},
};

// Characters that belong to the one before them: combining marks, variation selectors, the
// zero-width joiner, skin tones.
constexpr Range kJoining[] = {
    {0x0300, 0x036F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},   {0x200D, 0x200D},   {0x20D0, 0x20FF},
    {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0x1F3FB, 0x1F3FF}, {0xE0100, 0xE01EF},
};

// The newline 0x000A is left out: a run of spaces must stop at it, because the sentence rule tests
// for it separately.
constexpr Range kSpaces[] = {
    {0x0009, 0x0009}, {0x000B, 0x000C}, {0x0020, 0x0020}, {0x00A0, 0x00A0}, {0x1680, 0x1680},
    {0x2000, 0x200A}, {0x202F, 0x202F}, {0x205F, 0x205F}, {0x3000, 0x3000},
};

// What ends a sentence when a space follows: . ! ? … ‼ ⁇ ⁈ ⁉
constexpr Range kStops[] = {
    {0x0021, 0x0021}, {0x002E, 0x002E}, {0x003F, 0x003F},
    {0x2026, 0x2026}, {0x203C, 0x203C}, {0x2047, 0x2049},
};
// What ends one with no space after it: 。！？｡
constexpr Range kWideStops[] = {
    {0x3002, 0x3002}, {0xFF01, 0xFF01}, {0xFF1F, 0xFF1F}, {0xFF61, 0xFF61}};
// What may close a sentence after its stop: quotes and brackets.
constexpr Range kClosers[] = {
    {0x0022, 0x0022}, {0x0027, 0x0027}, {0x0029, 0x0029}, {0x005D, 0x005D}, {0x007D, 0x007D},
    {0x00BB, 0x00BB}, {0x2019, 0x2019}, {0x201D, 0x201D}, {0x300D, 0x300D}, {0x300F, 0x300F},
};

bool IsHigh(char16_t c) {
  return c >= 0xD800 && c <= 0xDBFF;
}
bool IsLow(char16_t c) {
  return c >= 0xDC00 && c <= 0xDFFF;
}

// The code points of a text with where each starts, ending with the text's length.
struct CodePoints {
  std::vector<char32_t> points;
  std::vector<int> starts;
};

CodePoints Decode(std::u16string_view text) {
  CodePoints cps;
  for (std::size_t i = 0; i < text.size();) {
    cps.starts.push_back(static_cast<int>(i));
    const char16_t c = text[i];
    if (IsHigh(c) && i + 1 < text.size() && IsLow(text[i + 1])) {
      // For example, 0xD83D 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      cps.points.push_back(0x10000 + ((char32_t(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
      i += 2;
    } else {
      // A lone half of a pair stands for itself.
      cps.points.push_back(c);
      ++i;
    }
  }
  cps.starts.push_back(static_cast<int>(text.size()));
  return cps;
}

}  // namespace

std::vector<int> TTextBoundaries::Edges(Unit unit) const {
  const CodePoints cps = Decode(text_);
  const std::vector<char32_t>& p = cps.points;
  const std::size_t n = p.size();
  std::vector<int> edges{0};
  // Takes a code point index and drops 0 and n, as the list already begins with 0 and the length
  // is appended last. Callers can therefore pass an index that has run to the end.
  const auto edge = [&](std::size_t i) {
    if (i > 0 && i < n && cps.starts[i] > edges.back()) edges.push_back(cps.starts[i]);
  };
  const auto joins = [&](std::size_t i) { return i > 0 && In(kJoining, p[i]); };
  switch (unit) {
    case Unit::Char:
      for (std::size_t i = 1; i < n; ++i) {
        if (!joins(i)) edge(i);
      }
      break;
    case Unit::Word: {
      // A joining character takes the kind of the one it joins.
      bool before = false;
      for (std::size_t i = 0; i < n; ++i) {
        // This must come before the separator test: skin tones such as 0x1F3FB are in both tables
        // and would otherwise split a word.
        if (joins(i)) continue;
        const bool word = !In(kSeparators, p[i]);
        if (i > 0 && word != before) edge(i);
        before = word;
      }
      break;
    }
    case Unit::Sentence:
      for (std::size_t i = 0; i < n;) {
        if (p[i] == '\n') {
          edge(++i);
          continue;
        }
        if (!In(kStops, p[i]) && !In(kWideStops, p[i])) {
          ++i;
          continue;
        }
        bool wide = false;
        // From the stop, j passes the run of stops, then closers, then spaces, then one newline.
        // In 'Hi." Yes' the stop is at 2, the quote at 3 and the space at 4, so the edge falls at
        // 5. In "a.b" nothing qualifies after the dot, and no edge is set.
        std::size_t j = i;
        for (; j < n && (In(kStops, p[j]) || In(kWideStops, p[j])); ++j) {
          wide = wide || In(kWideStops, p[j]);
        }
        while (j < n && In(kClosers, p[j])) ++j;
        const bool spaced = j < n && In(kSpaces, p[j]);
        while (j < n && In(kSpaces, p[j])) ++j;
        const bool newline = j < n && p[j] == '\n';
        // Taking the newline here keeps it in the sentence it follows; left for the next pass, it
        // would become a piece of its own.
        if (newline) ++j;
        if (spaced || wide || newline) edge(j);
        i = j;
      }
      break;
    case Unit::Line:
    case Unit::Paragraph:
      for (std::size_t i = 0; i < n; ++i) {
        // A newline at the very end adds no edge, so "a\n" is one line and no empty one follows.
        if (p[i] == '\n') edge(i + 1);
      }
      break;
    case Unit::Whole:
      break;
  }
  // Added directly, so an empty text gives {0, 0}; Index() answers -1 for it before that empty
  // piece can be used.
  edges.push_back(Length());
  return edges;
}

// For the words of "ab cd" the edges are {0, 2, 3, 5}: offset 3 gives piece 2, and so does the
// end, 5. For characters the end gives 5, one past the last piece, so At() finds nothing there
// while Before() still finds the last character.
int TTextBoundaries::Index(const std::vector<int>& edges, int offset, Unit unit) const {
  const int pieces = static_cast<int>(edges.size()) - 1;
  if (text_.empty()) return -1;
  if (offset == -1) offset = Length();
  if (offset < 0 || offset > Length()) return -1;
  if (offset == Length()) return unit == Unit::Char ? pieces : pieces - 1;
  return static_cast<int>(std::upper_bound(edges.begin(), edges.end(), offset) - edges.begin()) - 1;
}

TTextBoundaries::Piece TTextBoundaries::PieceAt(const std::vector<int>& edges, int index) const {
  // Before() on the first piece and After() on the last arrive here with an index out of range and
  // get no piece.
  if (index < 0 || index + 1 >= static_cast<int>(edges.size())) return {};
  return {edges[static_cast<std::size_t>(index)], edges[static_cast<std::size_t>(index) + 1]};
}

TTextBoundaries::Piece TTextBoundaries::At(int offset, Unit unit) const {
  const std::vector<int> edges = Edges(unit);
  return PieceAt(edges, Index(edges, offset, unit));
}

TTextBoundaries::Piece TTextBoundaries::Before(int offset, Unit unit) const {
  const std::vector<int> edges = Edges(unit);
  const int index = Index(edges, offset, unit);
  return index < 0 ? Piece{} : PieceAt(edges, index - 1);
}

TTextBoundaries::Piece TTextBoundaries::After(int offset, Unit unit) const {
  const std::vector<int> edges = Edges(unit);
  const int index = Index(edges, offset, unit);
  // Without the test, an unanswered question's -1 would become 0 and return the first piece.
  return index < 0 ? Piece{} : PieceAt(edges, index + 1);
}
