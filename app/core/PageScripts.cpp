#include "app/core/PageScripts.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace wren {

namespace {

// `value` in its shortest exact form, always with a fraction part.
std::string number(double value) {
  std::array<char, 64> buffer{};
  auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  std::string text(buffer.data(), error == std::errc() ? end : buffer.data());
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

}  // namespace

std::string scrollToScript(double position) {
  // Places in parts lie between kPartPlaces and the largest part number kScrollPositionScript
  // can write; anything else is an offset.
  if (!(position >= kPartPlaces && position < kPartPlaces * 1e6)) return "window.scrollTo(0, " + number(position) + ")";
  const double place = position - kPartPlaces;
  const double part = std::floor(place / 1e7);
  return "(() => { const parts = Document.prototype.querySelectorAll.call(document, "
         "'article.markdown-body > .page-part');"
         " if (parts.length === 0) return; const part = parts[Math.min(" + number(part - 1) +
         ", parts.length - 1)]; Element.prototype.scrollIntoView.call(part);"
         " window.scrollTo(0, window.scrollY + Element.prototype.getBoundingClientRect.call(part).top + " +
         number(place - part * 1e7) + "); })()";
}

// scrollIntoView, not an offset read off the element: in a page of parts the web view lays
// out the parts around the element first, which an offset taken before would not see.
std::string scrollToAnchorScript(const std::string& id) {
  // The id goes in as a JSON-style string: quotes, backslashes and controls escaped.
  std::string quoted = "\"";
  for (const char c : id) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  quoted += '"';
  return "(() => { const e = Document.prototype.getElementById.call(document, " + quoted +
         "); if (!e) return false; Element.prototype.scrollIntoView.call(e, {block: 'start'}); return true; })()";
}

}  // namespace wren
