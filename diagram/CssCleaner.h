#pragma once
// The style sheets and style attributes of a drawn diagram, kept to what draws: nothing
// that loads (url() other than to the diagram's own elements, @import, image-set() and any
// other function not known to be harmless), no escapes that could spell such names, no
// at-rules but @media and @keyframes, and only rules whose selectors start at an element of
// the diagram, so that nothing of the page around it is styled.

#include <string>
#include <string_view>

namespace wren::css {

// An id the diagram may have or refer to: ASCII letters, digits, "_", "-", ".", ":".
bool isSafeId(std::string_view id);

// `id` with the diagram's prefix, "prefix-id" unless it starts with the prefix already.
std::string prefixedId(std::string_view id, std::string_view prefix);

// A value that names a diagram element by url(#id) (presentation attributes such as
// marker-end and fill): that reference with the prefix, or nothing when the value refers to
// anything else or is no such reference.
std::string cleanValue(std::string_view value, std::string_view idPrefix);

// The declarations of a style attribute that may stay, as "name:value;...".
std::string cleanDeclarations(std::string_view text, std::string_view idPrefix);

// The rules of a style sheet that may stay.
std::string cleanStyleSheet(std::string_view text, std::string_view idPrefix);

}  // namespace wren::css
