/*
 * Percent-encodes link destinations by copying runs of allowed bytes whole and escaping the single
 * byte that ends each run. A lookup table built at compile time decides which bytes pass, and
 * isPlainURI uses the same table, so the two agree. Normalizing a result again leaves it
 * unchanged.
 */
#include "markdown/URI.h"

#include <array>

namespace wren::md {

namespace {

constexpr std::array<bool, 256> makeAllowed() {
  std::array<bool, 256> t{};
  constexpr std::string_view allowed =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~:/?#[]@!$&'()*+,;=";
  for (char c : allowed) t[static_cast<unsigned char>(c)] = true;
  return t;
}
constexpr std::array<bool, 256> kAllowed = makeAllowed();

constexpr bool isHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

}  // namespace

void appendNormalizedURI(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::size_t i = 0;
  while (i < s.size()) {
    // Copy the longest allowed stretch at once.
    std::size_t j = i;
    while (j < s.size() && kAllowed[static_cast<unsigned char>(s[j])]) ++j;
    out.append(s.data() + i, j - i);
    if (j == s.size()) break;
    const unsigned char c = static_cast<unsigned char>(s[j]);
    // "%" is not in the table, so it always ends a run. In "%2F" only the "%" is written here and
    // "2F" follows with the next run; "%zz" becomes "%25zz".
    if (c == '%' && j + 2 < s.size() && isHexDigit(s[j + 1]) && isHexDigit(s[j + 2])) {
      out += '%';
    } else {
      out += '%';
      // High half first: a space, 0x20, becomes "%20", and a two-byte UTF-8 character becomes two
      // escapes.
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
    i = j + 1;
  }
}

bool isPlainURI(std::string_view s) {
  for (char c : s) {
    const unsigned char b = static_cast<unsigned char>(c);
    // "a%20b" fails here although normalizing would not change it; an empty string passes.
    if (!kAllowed[b] || b == '&') return false;
  }
  return true;
}

std::string normalizeURI(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  appendNormalizedURI(out, s);
  return out;
}

}  // namespace wren::md
