#pragma once
// Recognition of character references ("&name;", "&#35;", "&#x22;") at an ampersand.

#include <cstddef>
#include <string>
#include <string_view>

namespace wren::md {

struct CharacterReference {
  enum class Kind : unsigned char {
    none,         // not a reference: the ampersand is literal
    character,    // numeric or known name: `text` is the replacement
    unknownName,  // well-formed "&name;" whose name is not in the table
  };
  Kind kind = Kind::none;
  std::size_t length = 0;  // bytes from the ampersand through the semicolon
  std::string text;        // replacement text (Kind::character)
};

// Reads a reference at `pos` (which must hold '&').
CharacterReference parseCharacterReference(std::string_view s, std::size_t pos);

}  // namespace wren::md
