#include "app/core/PageScripts.h"

#include <array>
#include <charconv>
#include <cstdio>

namespace wren {

std::string scrollToScript(double y) {
  std::array<char, 64> buffer{};
  auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), y);
  std::string number(buffer.data(), error == std::errc() ? end : buffer.data());
  if (number.find_first_of(".eEn") == std::string::npos) number += ".0";
  return "window.scrollTo(0, " + number + ")";
}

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
  return "(() => { const e = document.getElementById(" + quoted +
         "); if (!e) return false; window.scrollTo(0, window.scrollY + e.getBoundingClientRect().top); return true; })()";
}

}  // namespace wren
