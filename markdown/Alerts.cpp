/*
 * Recognises the marker line of an alert quote and supplies the title, class name, icon and
 * colours of its callout. All of it comes from one constant table: alertKindOfLine turns the index
 * of the matching row into the kind, and the accessors turn the kind back into an index. The
 * numeric colours are worked out from the table's hex text on each call.
 */
#include "markdown/Alerts.h"

#include <array>

namespace wren::md {
namespace {

struct AlertInfo {
  std::string_view marker;  // upper case, between "[!" and "]"
  std::string_view title;
  std::string_view name;
  std::string_view color;
  std::string_view icon;
};

// Each icon is drawn on a 16-unit grid: an outline ring cut out with even-odd
// filling, and a mark inside it.
#define WREN_ALERT_SVG(body)                                                                          \
  "<svg class=\"markdown-alert-icon\" viewBox=\"0 0 16 16\" width=\"16\" height=\"16\" aria-hidden=\"true\">" \
  body "</svg>"

// Rows must stand in the order of AlertKind's enumerators, because kinds and indexes are cast into
// each other. A new kind needs its row at the same position and a larger array size.
constexpr std::array<AlertInfo, 5> kAlerts{{
    {"NOTE", "Note", "note", "0969DA",
     WREN_ALERT_SVG("<path fill-rule=\"evenodd\" d=\"M8 1a7 7 0 1 1 0 14A7 7 0 0 1 8 1Zm0 1.5a5.5 5.5 0 1 0 0 11 5.5 5.5 0 0 0 0-11Z\"/>"
                    "<circle cx=\"8\" cy=\"5\" r=\"1\"/><rect x=\"7.25\" y=\"7\" width=\"1.5\" height=\"4.5\" rx=\".6\"/>")},
    {"TIP", "Tip", "tip", "1A7F37",
     WREN_ALERT_SVG("<path fill-rule=\"evenodd\" d=\"M8 1a5 5 0 0 1 3 9l-.5.5V12h-5v-1.5L5 10a5 5 0 0 1 3-9Zm0 1.5a3.5 3.5 0 0 0-2 6.4l.9.7v.9h2.2v-.9l.9-.7a3.5 3.5 0 0 0-2-6.4Z\"/>"
                    "<rect x=\"5.5\" y=\"13\" width=\"5\" height=\"1.5\" rx=\".6\"/>")},
    {"IMPORTANT", "Important", "important", "8250DF",
     WREN_ALERT_SVG("<path fill-rule=\"evenodd\" d=\"M2.5 1.5h11A1.5 1.5 0 0 1 15 3v7.5a1.5 1.5 0 0 1-1.5 1.5H8l-3.5 3V12h-2A1.5 1.5 0 0 1 1 10.5V3a1.5 1.5 0 0 1 1.5-1.5Zm0 1.5v7.5H6v1.7l2-1.7h5.5V3Z\"/>"
                    "<rect x=\"7.25\" y=\"4\" width=\"1.5\" height=\"3.5\" rx=\".6\"/><circle cx=\"8\" cy=\"9\" r=\".9\"/>")},
    {"WARNING", "Warning", "warning", "9A6700",
     WREN_ALERT_SVG("<path fill-rule=\"evenodd\" d=\"M8 1.2c.4 0 .8.2 1 .6l6.3 11.3c.4.8-.1 1.7-1 1.7H1.7c-.9 0-1.4-.9-1-1.7L7 1.8c.2-.4.6-.6 1-.6Zm0 2L2.5 13.3h11Z\"/>"
                    "<rect x=\"7.25\" y=\"6\" width=\"1.5\" height=\"3.8\" rx=\".6\"/><circle cx=\"8\" cy=\"11.4\" r=\".9\"/>")},
    {"CAUTION", "Caution", "caution", "D1242F",
     WREN_ALERT_SVG("<path fill-rule=\"evenodd\" d=\"M5.1 1h5.8L15 5.1v5.8L10.9 15H5.1L1 10.9V5.1Zm.6 1.5L2.5 5.7v4.6l3.2 3.2h4.6l3.2-3.2V5.7l-3.2-3.2Z\"/>"
                    "<rect x=\"7.25\" y=\"4.3\" width=\"1.5\" height=\"4.4\" rx=\".6\"/><circle cx=\"8\" cy=\"10.9\" r=\".9\"/>")},
}};

#undef WREN_ALERT_SVG

const AlertInfo& info(AlertKind kind) { return kAlerts[static_cast<std::size_t>(kind)]; }

bool isBlank(char c) { return c == ' ' || c == '\t'; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

std::optional<AlertKind> alertKindOfLine(std::string_view line) {
  while (!line.empty() && isBlank(line.front())) line.remove_prefix(1);
  while (!line.empty() && (isBlank(line.back()) || line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
  // Four bytes is the shortest line with a word in it, such as "[!x]"; this also keeps the
  // subtraction below from reaching zero.
  if (line.size() < 4 || line.substr(0, 2) != "[!" || line.back() != ']') return std::nullopt;
  // Leaves out "[!" and "]": "[!TIP]" has 6 bytes, so 3 are taken from offset 2.
  std::string_view word = line.substr(2, line.size() - 3);
  for (std::size_t i = 0; i < kAlerts.size(); ++i) {
    std::string_view marker = kAlerts[i].marker;
    if (word.size() != marker.size()) continue;
    bool same = true;
    // Only the typed word is folded, since the table's markers are upper case already.
    for (std::size_t j = 0; j < word.size() && same; ++j) same = upper(word[j]) == marker[j];
    if (same) return static_cast<AlertKind>(i);
  }
  return std::nullopt;
}

std::string_view alertTitle(AlertKind kind) { return info(kind).title; }
std::string_view alertName(AlertKind kind) { return info(kind).name; }
std::string_view alertIconSVG(AlertKind kind) { return info(kind).icon; }
std::string_view alertColorHex(AlertKind kind) { return info(kind).color; }

std::uint32_t alertColor(AlertKind kind) {
  std::uint32_t value = 0;
  // Digits sort before letters in ASCII, and setting bit 0x20 folds a letter to lower case: 'D'
  // becomes 'd', which gives 13.
  for (const char c : alertColorHex(kind))
    value = value * 16 + static_cast<std::uint32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
  return value;
}

std::uint32_t alertWash(AlertKind kind) {
  const std::uint32_t accent = alertColor(kind);
  std::uint32_t out = 0;
  // Mixes 92 parts white with 8 parts accent in each channel, rounding down. Note's 0969DA gives
  // EBF3FC: its blue is (23460 + 218 * 8) / 100 = 252. A channel cannot exceed 255, so none spills
  // into the next.
  for (int shift = 0; shift <= 16; shift += 8) out |= ((255 * 92 + ((accent >> shift) & 0xFF) * 8) / 100) << shift;
  return out;
}

}  // namespace wren::md
