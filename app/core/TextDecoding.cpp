#include "app/core/TextDecoding.h"

#include "markdown/Utf8.h"

namespace wren {

std::optional<std::string> decodeUTF16(std::string_view bytes, bool bigEndian) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  const auto unit = [&](std::size_t i) -> char16_t {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return static_cast<char16_t>(bigEndian ? (a << 8 | b) : (b << 8 | a));
  };
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    const char16_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 3 >= bytes.size()) return std::nullopt;
      const char16_t low = unit(i + 2);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      md::appendUTF8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (char32_t(low) - 0xDC00));
      i += 2;
    } else if (u >= 0xDC00 && u <= 0xDFFF) {
      return std::nullopt;
    } else {
      md::appendUTF8(out, u);
    }
  }
  return out;
}

std::optional<std::string> decodeWindows1252(std::string_view bytes) {
  // 0x80-0x9F; zero marks the five byte values that Windows-1252 leaves undefined.
  static constexpr char16_t high[32] = {
      0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
  };
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x80) {
      out += ch;
    } else if (b < 0xA0) {
      if (high[b - 0x80] == 0) return std::nullopt;
      md::appendUTF8(out, high[b - 0x80]);
    } else {
      md::appendUTF8(out, b);
    }
  }
  return out;
}

std::string decodeText(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return md::toValidUTF8(bytes.substr(3));
  const bool littleBOM = bytes.starts_with("\xFF\xFE");
  if (littleBOM || bytes.starts_with("\xFE\xFF")) {
    if (auto text = decodeUTF16(bytes.substr(2), !littleBOM)) return *text;
  }
  if (md::isValidUTF8(bytes)) return std::string(bytes);
  if (auto text = decodeWindows1252(bytes)) return *text;
  return md::toValidUTF8(bytes);
}

}  // namespace wren
