#pragma once
// The symbol commands (\alpha, \leq, \sum, \sin …) and the characters a formula may hold
// as themselves, each with the kind of atom TeX makes of it.

#include <cstdint>
#include <string>
#include <string_view>

#include "math/Tree.h"

namespace wren::math {

enum class SymbolKind : std::uint8_t {
  Letter,            // mi; italic when it stands alone (Latin, lower-case Greek)
  UprightLetter,     // mi drawn upright though alone (capital Greek, ∇)
  Ordinary,          // mi for a symbol that is no letter (∞, ∅, ℵ)
  OrdinaryOperator,  // mo spaced as an ordinary symbol (∀, ¬, /, ′)
  Binary,
  Relation,
  Open,
  Close,
  Fence,  // | and ‖: ordinary in a row, a delimiter after \left or \big
  Punctuation,
  LargeOperator,  // ∑: limits under and over in display style
  Integral,       // ∫: scripts beside it in every style
  Function,       // sin: an upright name
  LimitFunction,  // lim: an upright name with limits in display style
};

struct Symbol {
  std::string_view name;  // the command without its backslash; empty for a character
  std::string_view text;  // UTF-8
  SymbolKind kind;
};

const Symbol* findSymbol(std::string_view command);
// A character typed as itself: ASCII punctuation, and any character a command stands for.
const Symbol* findCharacter(char32_t c);
// What \not makes of `text`: its negated relation when Unicode has one, else `text` with
// U+0338 COMBINING LONG SOLIDUS OVERLAY.
std::string negated(std::string_view text);

Atom atomOf(SymbolKind kind);

}  // namespace wren::math
