#pragma once
// A parsed formula: nodes in one vector, each holding its children as a list linked by
// index, so that neither building nor writing it needs recursion the input could deepen.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wren::math {

inline constexpr std::uint32_t kNoNode = UINT32_MAX;

enum class NodeKind : std::uint8_t {
  Row,
  Identifier,
  Number,
  Operator,
  Text,
  Space,     // value: width in thousandths of an em
  Fraction,  // numerator, denominator; variant: FractionStyle
  SquareRoot,
  Root,  // base, index
  Sub,   // base, script (and so on for the other scripts)
  Sup,
  SubSup,  // base, subscript, superscript
  Under,
  Over,
  UnderOver,  // base, under, over
  Fenced,     // opening operator, rows separated by middle operators, closing operator
  Table,      // rows; variant: TableStyle; text: one column letter each, '|' for rules
  TableRow,
  TableCell,  // value: column
  Style,      // text: colour as #RRGGBB; value: MathStyle
  Boxed,
  Phantom,
  Error,  // stands for the source from begin to end, shown as it is
  // Only while a row is being parsed: folded into the kinds above when the row closes.
  SubMark,
  SupMark,
  PrimeMark,  // value: how many primes
  LimitsMark,
  NoLimitsMark,
  DisplayLimitsMark,
  InfixFractionMark,  // variant: FractionStyle
};

// TeX's classes of atoms, which decide the spacing around them.
enum class Atom : std::uint8_t { Ord, Op, Bin, Rel, Open, Close, Punct, Inner };

enum class FractionStyle : std::uint8_t { Auto, Display, Text, Continued };
enum class TableStyle : std::uint8_t { Matrix, SmallMatrix, Cases, Align, Gather, Array, Substack };
enum class MathStyle : std::int32_t { Unchanged, Display, Text, Script, ScriptScript };

namespace flag {
enum : std::uint32_t {
  Upright = 1u << 0,   // one letter drawn upright (mathvariant="normal")
  Function = 1u << 1,  // a function name: what follows is its argument
  LargeOp = 1u << 2,
  Limits = 1u << 3,       // scripts go under and over in display style
  ForceLimits = 1u << 4,  // scripts go under and over in every style
  MovableLimits = 1u << 5,
  Stretchy = 1u << 6,
  Fixed = 1u << 7,  // a delimiter that keeps its size
  Fence = 1u << 8,
  Prefix = 1u << 9,
  Postfix = 1u << 10,
  Infix = 1u << 11,  // an operator at the start of an aligned cell, spaced as if a term preceded it
  Unary = 1u << 12,  // a binary operator TeX spaces as an ordinary symbol
  Accent = 1u << 13,
  NoBar = 1u << 14,
  Brace = 1u << 15,  // \overbrace and \underbrace
  Middle = 1u << 16,
  Primes = 1u << 17,  // a superscript of primes alone
};
}  // namespace flag

struct Node {
  NodeKind kind = NodeKind::Row;
  Atom atom = Atom::Ord;
  std::uint8_t variant = 0;  // FractionStyle, TableStyle, delimiter size 1-4
  std::uint32_t flags = 0;
  std::int32_t value = 0;
  std::uint32_t first = kNoNode, last = kNoNode, next = kNoNode;
  std::uint32_t begin = 0, end = 0;  // the source bytes it came from
  std::string text;
};

struct Formula {
  std::string source;  // the input, as valid UTF-8 without characters XML forbids
  std::vector<Node> nodes;
  std::uint32_t root = kNoNode;
  std::uint32_t errors = 0;

  const Node& operator[](std::uint32_t i) const { return nodes[i]; }
  std::uint32_t childCount(std::uint32_t i) const;
  // The source a node came from; for an error node, what it shows.
  std::string_view sourceOf(std::uint32_t i) const {
    return std::string_view(source).substr(nodes[i].begin, nodes[i].end - nodes[i].begin);
  }
  std::uint32_t child(std::uint32_t i, std::uint32_t n) const;  // kNoNode past the end
};

}  // namespace wren::math
