#pragma once
// Plain-data text attributes of the source highlighter. No toolkit types: the window maps
// colour roles to its own colours (light and dark) and font variants to its own fonts.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace wren {

// Semantic colour roles; each adapts to the light or dark appearance in the window.
enum class ColorRole : std::uint8_t {
  labelColor,
  secondaryLabelColor,
  systemIndigoColor,
  systemOrangeColor,
  linkColor,
  systemTealColor,
  systemPinkColor,
};

// A font relative to the base font: unchanged, or with the bold or the italic trait.
// Bold and italic are whole font values, so a later bold replaces an earlier italic.
enum class FontVariant : std::uint8_t { base, bold, italic };

// The base font the caller chose for the pane (a monospaced font of regular weight).
struct FontDescription {
  std::string family = "monospace";
  double pointSize = 12.0;
  bool operator==(const FontDescription&) const = default;
};

// The attributes of the whole text before any run is applied.
struct BaseAttributes {
  FontDescription font;
  ColorRole color = ColorRole::labelColor;
  double lineHeightMultiple = 1.15;
  bool operator==(const BaseAttributes&) const = default;
};

// The attributes one run adds; an empty field leaves the attribute as it was.
struct Attributes {
  std::optional<ColorRole> color;
  std::optional<FontVariant> font;
  std::optional<int> strikethroughStyle;  // 1: a single line
  bool operator==(const Attributes&) const = default;
};

// A half-open range [location, location + length) in UTF-16 code units.
struct Utf16Range {
  std::size_t location = 0;
  std::size_t length = 0;
  std::size_t end() const { return location + length; }
  bool operator==(const Utf16Range&) const = default;
};

struct AttributeRun {
  Utf16Range range;
  Attributes attributes;
  bool operator==(const AttributeRun&) const = default;
};

// Every attribute with its final value at one place of the text.
struct ResolvedAttributes {
  ColorRole color = ColorRole::labelColor;
  FontVariant font = FontVariant::base;
  bool strikethrough = false;
  bool operator==(const ResolvedAttributes&) const = default;
};

// A maximal stretch of text whose final attributes are all equal.
struct StyledSpan {
  Utf16Range range;
  ResolvedAttributes attributes;
  bool operator==(const StyledSpan&) const = default;
};

}  // namespace wren
