/*
 * Turns a colour argument into "#RRGGBB" with upper-case digits, or nullopt when it cannot be
 * read. colorValue trims the text and chooses by model: digit strings go to hex, comma lists to
 * components, and text without a model is either a # form or a name from kNamed.
 */
#include "math/Colors.h"

#include <cmath>
#include <cstdlib>

namespace wren::math {

namespace {

// LaTeX's own colour names (those every xcolor document has).
constexpr std::pair<std::string_view, std::string_view> kNamed[] = {
    {"black", "#000000"}, {"white", "#FFFFFF"},  {"red", "#FF0000"},      {"green", "#00FF00"},
    {"blue", "#0000FF"},  {"cyan", "#00FFFF"},   {"magenta", "#FF00FF"},  {"yellow", "#FFFF00"},
    {"gray", "#808080"},  {"grey", "#808080"},   {"darkgray", "#404040"}, {"lightgray", "#BFBFBF"},
    {"brown", "#BF8040"}, {"lime", "#BFFF00"},   {"olive", "#808000"},    {"orange", "#FF8000"},
    {"pink", "#FFBFBF"},  {"purple", "#BF0040"}, {"teal", "#008080"},     {"violet", "#800080"},
};

bool isHex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::optional<std::string> hex(std::string_view digits) {
  for (const char c : digits) {
    if (!isHex(c)) return std::nullopt;
  }
  std::string out = "#";
  if (digits.size() == 3) {
    // The short form doubles each digit, so "1af" becomes "#11AAFF" once the loop below has raised
    // the case.
    for (const char c : digits) out.append(2, c);
  } else if (digits.size() == 6) {
    out += digits;
  } else {
    return std::nullopt;
  }
  for (char& c : out) {
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::string trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// "r,g,b" with each part from 0 to `scale`.
std::optional<std::string> components(std::string_view text, double scale) {
  std::string out = "#";
  for (int k = 0; k < 3; ++k) {
    const std::size_t comma = text.find(',');
    // A comma must follow the first two parts and not the third, so "1,0" and "1,0,0,0" both fail.
    if ((k < 2) != (comma != std::string_view::npos)) return std::nullopt;
    const std::string part = trim(text.substr(0, comma));
    text = k < 2 ? text.substr(comma + 1) : std::string_view();
    if (part.empty() || part.size() > 16) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(part.c_str(), &end);
    // Stopping short of the end rejects "0.5x". The negated range test also rejects NaN, which
    // strtod can return.
    if (end != part.c_str() + part.size() || !(v >= 0 && v <= scale)) return std::nullopt;
    // With scale 1, 0.5 gives 127.5, which lround takes to 128, written "80".
    const int byte = static_cast<int>(std::lround(v / scale * 255));
    constexpr char kDigits[] = "0123456789ABCDEF";
    out += kDigits[byte >> 4];
    out += kDigits[byte & 15];
  }
  return out;
}

}  // namespace

std::optional<std::string> colorValue(std::string_view model, std::string_view text) {
  const std::string name = trim(text);
  if (model.empty()) {
    if (!name.empty() && name[0] == '#') return hex(std::string_view(name).substr(1));
    for (const auto& [n, value] : kNamed) {
      if (n == name) return std::string(value);
    }
    return std::nullopt;
  }
  if (model == "HTML") return hex(name);
  // Model names are case-sensitive: "rgb" counts to 1, "RGB" to 255.
  if (model == "rgb") return components(name, 1.0);
  if (model == "RGB") return components(name, 255.0);
  return std::nullopt;
}

}  // namespace wren::math
