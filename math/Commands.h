#pragma once
// The commands that are more than a symbol: what each does and with what setting.

#include <cstdint>
#include <string_view>

namespace wren::math {

enum class CommandKind : std::uint8_t {
  Fraction,       // param: FractionStyle
  Binomial,       // param: FractionStyle
  InfixFraction,  // \over \atop \choose; param: InfixKind
  Sqrt,
  Accent,  // param: index into the accents
  Overset,
  Underset,
  Stackrel,
  ExtensibleArrow,  // param: the arrow's code point
  MathFont,         // param: Font
  FontSwitch,       // param: Font
  TextFont,         // param: Font
  OperatorName,
  Left,
  Right,
  Middle,
  BigDelimiter,  // param: size (1-4) + 8 × Atom
  Space,         // param: thousandths of an em
  StyleSwitch,   // param: MathStyle
  Color,
  TextColor,
  Boxed,
  FramedText,
  Phantom,  // param: PhantomKind
  Not,
  Begin,
  End,
  Limits,
  NoLimits,
  DisplayLimits,
  Modulo,     // param: ModuloKind
  AtomClass,  // param: Atom
  MathOp,
  Substack,
  Tag,
  Label,
  HorizontalSpace,
  Kern,
  Dots,
  NewRow,
  Ignored,
  // Not commands, but parsed as commands with one argument.
  Superscript,
  Subscript,
};

enum InfixKind : std::int32_t { kOver, kAtop, kChoose };
enum ModuloKind : std::int32_t { kBmod, kPmod, kMod, kPod };
enum PhantomKind : std::int32_t { kPhantom, kHorizontalPhantom, kVerticalPhantom };

struct Command {
  std::string_view name;
  CommandKind kind;
  std::int32_t param;
};

const Command* findCommand(std::string_view name);

enum class AccentShape : std::uint8_t {
  Mark,   // a diacritic (Office Math: m:acc)
  Bar,    // \overline, \underline (m:bar)
  Group,  // braces, brackets and arrows over or under (m:groupChr)
};

struct Accent {
  std::string_view name;
  std::string_view character;  // spacing form, for MathML
  std::string_view combining;  // combining form, for Office Math and linear text
  bool under;
  bool stretchy;
  AccentShape shape;
};

const Accent& accentAt(std::int32_t index);

}  // namespace wren::math
