#pragma once
// Text for XML element content and attribute values. The formula's source is already
// valid UTF-8 without the characters XML forbids (see xmlSafeUtf8), so escaping is all
// that is left.

#include <string>
#include <string_view>

namespace wren::math {

inline void appendEscaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
}

}  // namespace wren::math
