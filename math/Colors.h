#pragma once
// Colour names for \color and \textcolor, as #RRGGBB: both MathML (mathcolor) and Word
// (w:color, without the '#') take that form.

#include <optional>
#include <string>
#include <string_view>

namespace wren::math {

// `model` is what came in brackets (\color[HTML]{…}); empty for a name or #RRGGBB / #RGB.
std::optional<std::string> colorValue(std::string_view model, std::string_view text);

}  // namespace wren::math
