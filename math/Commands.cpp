/*
 * Maps a command name to a CommandKind and one integer whose meaning depends on that kind. The
 * data sits in two constant tables, one for accents and one for everything else, and findCommand
 * joins them in a single hash map on its first call. For an accent the integer is a position in
 * kAccents, which accentAt turns back into the row with its characters and flags. What both
 * functions hand out is static data, so a caller may keep it and has nothing to free.
 */
#include "math/Commands.h"

#include <unordered_map>

#include "math/Alphabets.h"
#include "math/Tree.h"

namespace wren::math {

namespace {

// The spacing characters are those whose ink sits low in the glyph: an engine that places
// the accent by the glyph's box rather than its ink (WebKit) then sets it close to the
// base, where the usual macron, dot above and diaeresis float high above it.
constexpr Accent kAccents[] = {
    {"hat", "^", "\u0302", false, false, AccentShape::Mark},
    {"widehat", "^", "\u0302", false, true, AccentShape::Mark},
    {"check", "\u02C7", "\u030C", false, false, AccentShape::Mark},
    {"widecheck", "\u02C7", "\u030C", false, true, AccentShape::Mark},
    {"tilde", "~", "\u0303", false, false, AccentShape::Mark},
    {"widetilde", "~", "\u0303", false, true, AccentShape::Mark},
    {"acute", "\u00B4", "\u0301", false, false, AccentShape::Mark},
    {"grave", "`", "\u0300", false, false, AccentShape::Mark},
    {"dot", "\u00B7", "\u0307", false, false, AccentShape::Mark},
    {"ddot", "\u00B7\u00B7", "\u0308", false, false, AccentShape::Mark},
    {"dddot", "\u00B7\u00B7\u00B7", "\u20DB", false, false, AccentShape::Mark},
    {"breve", "\u02D8", "\u0306", false, false, AccentShape::Mark},
    {"bar", "\u2013", "\u0305", false, false, AccentShape::Mark},
    {"vec", "\u2192", "\u20D7", false, false, AccentShape::Mark},
    {"mathring", "\u2218", "\u030A", false, false, AccentShape::Mark},
    {"overline", "\u00AF", "\u0305", false, true, AccentShape::Bar},
    {"underline", "_", "\u0332", true, true, AccentShape::Bar},
    {"overbrace", "\u23DE", "\u23DE", false, true, AccentShape::Group},
    {"underbrace", "\u23DF", "\u23DF", true, true, AccentShape::Group},
    {"overparen", "\u23DC", "\u23DC", false, true, AccentShape::Group},
    {"underparen", "\u23DD", "\u23DD", true, true, AccentShape::Group},
    {"overbracket", "\u23B4", "\u23B4", false, true, AccentShape::Group},
    {"underbracket", "\u23B5", "\u23B5", true, true, AccentShape::Group},
    {"overrightarrow", "\u2192", "\u2192", false, true, AccentShape::Group},
    {"overleftarrow", "\u2190", "\u2190", false, true, AccentShape::Group},
    {"overleftrightarrow", "\u2194", "\u2194", false, true, AccentShape::Group},
    {"underrightarrow", "\u2192", "\u2192", true, true, AccentShape::Group},
    {"underleftarrow", "\u2190", "\u2190", true, true, AccentShape::Group},
    {"underleftrightarrow", "\u2194", "\u2194", true, true, AccentShape::Group},
};

// The param slot is a plain integer, so a reader must look at the kind before casting it back: 3
// is Font::Bold under MathFont but three thousandths of an em under Space.
constexpr std::int32_t font(Font f) { return static_cast<std::int32_t>(f); }
// Packs two values into one param: the size in the low three bits and the atom above them. Size 3
// with an atom numbered 4 gives 3 + 32 = 35, and 35 % 8 and 35 / 8 give both back. A size of 8 or
// more would spill into the atom.
constexpr std::int32_t big(int size, Atom atom) { return size + 8 * static_cast<int>(atom); }
// Serves fractions and binomials alike: \dfrac and \dbinom carry the same value and differ only in
// kind.
constexpr std::int32_t fraction(FractionStyle s) { return static_cast<std::int32_t>(s); }
constexpr std::int32_t style(MathStyle s) { return static_cast<std::int32_t>(s); }
// Stored unshifted, unlike the atom inside big(), so the param of an AtomClass row casts straight
// back to Atom.
constexpr std::int32_t atom(Atom a) { return static_cast<std::int32_t>(a); }

using K = CommandKind;

constexpr Command kCommands[] = {
    {"frac", K::Fraction, fraction(FractionStyle::Auto)},
    {"dfrac", K::Fraction, fraction(FractionStyle::Display)},
    {"tfrac", K::Fraction, fraction(FractionStyle::Text)},
    {"cfrac", K::Fraction, fraction(FractionStyle::Continued)},
    {"binom", K::Binomial, fraction(FractionStyle::Auto)},
    {"dbinom", K::Binomial, fraction(FractionStyle::Display)},
    {"tbinom", K::Binomial, fraction(FractionStyle::Text)},
    {"over", K::InfixFraction, kOver},
    {"atop", K::InfixFraction, kAtop},
    {"choose", K::InfixFraction, kChoose},
    {"sqrt", K::Sqrt, 0},
    {"overset", K::Overset, 0},
    {"underset", K::Underset, 0},
    {"stackrel", K::Stackrel, 0},
    {"xrightarrow", K::ExtensibleArrow, 0x2192},
    {"xleftarrow", K::ExtensibleArrow, 0x2190},
    {"xleftrightarrow", K::ExtensibleArrow, 0x2194},
    {"xRightarrow", K::ExtensibleArrow, 0x21D2},
    {"xLeftarrow", K::ExtensibleArrow, 0x21D0},
    {"xLeftrightarrow", K::ExtensibleArrow, 0x21D4},
    {"xmapsto", K::ExtensibleArrow, 0x21A6},
    {"xhookrightarrow", K::ExtensibleArrow, 0x21AA},
    {"xhookleftarrow", K::ExtensibleArrow, 0x21A9},
    {"xrightharpoonup", K::ExtensibleArrow, 0x21C0},
    {"xrightleftharpoons", K::ExtensibleArrow, 0x21CC},
    {"mathrm", K::MathFont, font(Font::Roman)},
    {"mathup", K::MathFont, font(Font::Roman)},
    {"mathnormal", K::MathFont, font(Font::Normal)},
    {"mathit", K::MathFont, font(Font::Italic)},
    {"mathbf", K::MathFont, font(Font::Bold)},
    {"bold", K::MathFont, font(Font::Bold)},
    {"boldsymbol", K::MathFont, font(Font::BoldItalic)},
    {"bm", K::MathFont, font(Font::BoldItalic)},
    {"mathbfit", K::MathFont, font(Font::BoldItalic)},
    {"mathcal", K::MathFont, font(Font::Script)},
    {"mathscr", K::MathFont, font(Font::Script)},
    {"mathfrak", K::MathFont, font(Font::Fraktur)},
    {"mathbb", K::MathFont, font(Font::DoubleStruck)},
    {"Bbb", K::MathFont, font(Font::DoubleStruck)},
    {"mathsf", K::MathFont, font(Font::SansSerif)},
    {"mathsfit", K::MathFont, font(Font::SansSerifItalic)},
    {"mathtt", K::MathFont, font(Font::Monospace)},
    {"rm", K::FontSwitch, font(Font::Roman)},
    {"bf", K::FontSwitch, font(Font::Bold)},
    {"it", K::FontSwitch, font(Font::Italic)},
    {"sf", K::FontSwitch, font(Font::SansSerif)},
    {"tt", K::FontSwitch, font(Font::Monospace)},
    {"cal", K::FontSwitch, font(Font::Script)},
    {"text", K::TextFont, font(Font::Roman)},
    {"textrm", K::TextFont, font(Font::Roman)},
    {"textnormal", K::TextFont, font(Font::Roman)},
    {"textup", K::TextFont, font(Font::Roman)},
    {"mbox", K::TextFont, font(Font::Roman)},
    {"hbox", K::TextFont, font(Font::Roman)},
    {"textbf", K::TextFont, font(Font::Bold)},
    {"textit", K::TextFont, font(Font::Italic)},
    {"textsf", K::TextFont, font(Font::SansSerif)},
    {"texttt", K::TextFont, font(Font::Monospace)},
    {"operatorname", K::OperatorName, 0},
    {"left", K::Left, 0},
    {"right", K::Right, 0},
    {"middle", K::Middle, 0},
    {"big", K::BigDelimiter, big(1, Atom::Ord)},
    {"Big", K::BigDelimiter, big(2, Atom::Ord)},
    {"bigg", K::BigDelimiter, big(3, Atom::Ord)},
    {"Bigg", K::BigDelimiter, big(4, Atom::Ord)},
    {"bigl", K::BigDelimiter, big(1, Atom::Open)},
    {"Bigl", K::BigDelimiter, big(2, Atom::Open)},
    {"biggl", K::BigDelimiter, big(3, Atom::Open)},
    {"Biggl", K::BigDelimiter, big(4, Atom::Open)},
    {"bigr", K::BigDelimiter, big(1, Atom::Close)},
    {"Bigr", K::BigDelimiter, big(2, Atom::Close)},
    {"biggr", K::BigDelimiter, big(3, Atom::Close)},
    {"Biggr", K::BigDelimiter, big(4, Atom::Close)},
    {"bigm", K::BigDelimiter, big(1, Atom::Rel)},
    {"Bigm", K::BigDelimiter, big(2, Atom::Rel)},
    {"biggm", K::BigDelimiter, big(3, Atom::Rel)},
    {"Biggm", K::BigDelimiter, big(4, Atom::Rel)},
    {",", K::Space, 167},
    {"thinspace", K::Space, 167},
    {":", K::Space, 222},
    {">", K::Space, 222},
    {"medspace", K::Space, 222},
    {";", K::Space, 278},
    {"thickspace", K::Space, 278},
    {"!", K::Space, -167},
    {"negthinspace", K::Space, -167},
    {"negmedspace", K::Space, -222},
    {"negthickspace", K::Space, -278},
    {"enspace", K::Space, 500},
    {"quad", K::Space, 1000},
    {"qquad", K::Space, 2000},
    {" ", K::Space, 333},
    {"\t", K::Space, 333},
    {"\n", K::Space, 333},
    {"\r", K::Space, 333},
    {"displaystyle", K::StyleSwitch, style(MathStyle::Display)},
    {"textstyle", K::StyleSwitch, style(MathStyle::Text)},
    {"scriptstyle", K::StyleSwitch, style(MathStyle::Script)},
    {"scriptscriptstyle", K::StyleSwitch, style(MathStyle::ScriptScript)},
    {"color", K::Color, 0},
    {"textcolor", K::TextColor, 0},
    {"boxed", K::Boxed, 0},
    {"fbox", K::FramedText, 0},
    {"phantom", K::Phantom, kPhantom},
    {"hphantom", K::Phantom, kHorizontalPhantom},
    {"vphantom", K::Phantom, kVerticalPhantom},
    {"not", K::Not, 0},
    {"begin", K::Begin, 0},
    {"end", K::End, 0},
    {"limits", K::Limits, 0},
    {"nolimits", K::NoLimits, 0},
    {"displaylimits", K::DisplayLimits, 0},
    {"bmod", K::Modulo, kBmod},
    {"pmod", K::Modulo, kPmod},
    {"mod", K::Modulo, kMod},
    {"pod", K::Modulo, kPod},
    {"mathord", K::AtomClass, atom(Atom::Ord)},
    {"mathbin", K::AtomClass, atom(Atom::Bin)},
    {"mathrel", K::AtomClass, atom(Atom::Rel)},
    {"mathopen", K::AtomClass, atom(Atom::Open)},
    {"mathclose", K::AtomClass, atom(Atom::Close)},
    {"mathpunct", K::AtomClass, atom(Atom::Punct)},
    {"mathinner", K::AtomClass, atom(Atom::Inner)},
    {"mathop", K::MathOp, 0},
    {"substack", K::Substack, 0},
    {"tag", K::Tag, 0},
    {"label", K::Label, 0},
    {"hspace", K::HorizontalSpace, 0},
    {"kern", K::Kern, 0},
    {"mkern", K::Kern, 0},
    {"mskip", K::Kern, 0},
    {"hskip", K::Kern, 0},
    {"dots", K::Dots, 0},
    {"\\", K::NewRow, 0},
    {"cr", K::NewRow, 0},
    {"hline", K::Ignored, 0},
    {"hdashline", K::Ignored, 0},
    {"nonumber", K::Ignored, 0},
    {"notag", K::Ignored, 0},
    {"allowbreak", K::Ignored, 0},
    {"nobreak", K::Ignored, 0},
    {"relax", K::Ignored, 0},
    {"mathstrut", K::Ignored, 0},
    {"strut", K::Ignored, 0},
};

}  // namespace

// Looks up a name given without its backslash and returns nullptr when neither table has it. Case
// matters: "big" and "Big" are different sizes, and "rightarrow" is not found although
// "xrightarrow" is.
const Command* findCommand(std::string_view name) {
  struct Table {
    // An accent row is not a Command, so one is built for each here. The map points into this
    // array, so its elements must stay where they are; a vector that grew while being filled would
    // leave earlier pointers dangling.
    Command accents[std::size(kAccents)];
    // The keys are views of the string literals in the tables, which outlive the map, so no name
    // is copied.
    std::unordered_map<std::string_view, const Command*> byName;
    Table() {
      for (std::size_t i = 0; i < std::size(kAccents); ++i) {
        // The position is taken from the loop, so rows of kAccents can be moved freely: "widehat"
        // is the second row and gets param 1, and accentAt(1) returns that row.
        accents[i] = {kAccents[i].name, K::Accent, static_cast<std::int32_t>(i)};
        byName.emplace(accents[i].name, &accents[i]);
      }
      // The loop variable has to be a reference, because its address is what the map stores. With
      // a copy, each entry would point at a local that is gone after its iteration.
      for (const Command& c : kCommands) byName.emplace(c.name, &c);
    }
  };
  // Built on the first call, which C++ makes safe when several threads arrive together, and const
  // afterwards, so lookups need no lock. It is constructed in place and not copied, which keeps
  // the pointers into its own `accents` array valid.
  static const Table table;
  const auto it = table.byName.find(name);
  return it == table.byName.end() ? nullptr : it->second;
}

// The index is not checked. It must be the param of a Command whose kind is Accent, from 0 to 28
// for the 29 rows; the param of another kind, such as the arrow code 0x2192, would read far past
// the end.
const Accent& accentAt(std::int32_t index) { return kAccents[index]; }

}  // namespace wren::math
