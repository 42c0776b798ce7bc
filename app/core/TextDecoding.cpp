#include "app/core/TextDecoding.h"

#include "markdown/Utf8.h"

namespace wren {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

std::string decodeUtf16(std::string_view bytes, bool bigEndian) {
  const auto unit = [&](std::size_t i) -> char32_t {
    const auto a = static_cast<unsigned char>(bytes[i]);
    const auto b = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? (a << 8 | b) : (b << 8 | a);
  };
  std::string out;
  out.reserve(bytes.size() + bytes.size() / 2);
  const std::size_t whole = bytes.size() & ~std::size_t{1};
  for (std::size_t i = 0; i < whole; i += 2) {
    const char32_t u = unit(i);
    if (u >= 0xD800 && u <= 0xDBFF && i + 3 < whole) {
      const char32_t low = unit(i + 2);
      if (low >= 0xDC00 && low <= 0xDFFF) {
        md::appendUTF8(out, 0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
        i += 2;
        continue;
      }
    }
    md::appendUTF8(out, u >= 0xD800 && u <= 0xDFFF ? kReplacement : u);
  }
  if (whole != bytes.size()) md::appendUTF8(out, kReplacement);
  return out;
}

std::string decodeWindows1252(std::string_view bytes) {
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
      md::appendUTF8(out, high[b - 0x80] != 0 ? high[b - 0x80] : kReplacement);
    } else {
      md::appendUTF8(out, b);
    }
  }
  return out;
}

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The length a sequence starting with `lead` must have (0 for bytes that cannot start
// one), and the range its second byte must lie in, which rules out overlong forms,
// surrogates and code points beyond U+10FFFF.
struct Lead {
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
};

Lead leadOf(unsigned char b) {
  if (b >= 0xC2 && b <= 0xDF) return {2};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b == 0xED) return {3, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {3};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {4};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  return {};
}

// How many bytes at `at` form a well-formed multi-byte sequence, or how many of them are
// a correct start of one cut off by the end of the bytes (as a negative count); 0 when
// neither.
long multiByteSequenceAt(std::string_view bytes, std::size_t at) {
  const Lead lead = leadOf(static_cast<unsigned char>(bytes[at]));
  if (lead.length == 0) return 0;
  std::size_t i = 1;
  for (; i < lead.length && at + i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[at + i]);
    if (i == 1 ? (b < lead.low || b > lead.high) : !isContinuation(b)) return 0;
  }
  return i == lead.length ? static_cast<long>(i) : -static_cast<long>(i);
}

struct Evidence {
  bool anyMultiByte = false;
  bool onlyCutOffAtEnd = false;  // well-formed but for a sequence cut off by the end
};

// What ill-formed UTF-8 still says about itself.
Evidence examine(std::string_view bytes) {
  Evidence evidence;
  bool seenBad = false;
  for (std::size_t at = 0; at < bytes.size();) {
    if (static_cast<unsigned char>(bytes[at]) < 0x80) {
      ++at;
      continue;
    }
    const long n = multiByteSequenceAt(bytes, at);
    if (n > 0) {
      evidence.anyMultiByte = true;
      at += static_cast<std::size_t>(n);
      continue;
    }
    if (!seenBad) evidence.onlyCutOffAtEnd = n < 0 && at + static_cast<std::size_t>(-n) == bytes.size();
    seenBad = true;
    ++at;
  }
  return evidence;
}

bool isAscii(std::string_view bytes) {
  unsigned char any = 0;
  for (const char c : bytes) any |= static_cast<unsigned char>(c);
  return any < 0x80;
}

}  // namespace

std::optional<std::string_view> textWithoutDecoding(std::string_view bytes) {
  // UTF-16 byte order marks are never well-formed UTF-8.
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  if (!md::isValidUTF8(bytes)) return std::nullopt;
  return bytes;
}

DecodedText decodeTextAs(std::string&& bytes, std::optional<TextEncoding> previous) {
  const std::optional<std::string_view> text = textWithoutDecoding(bytes);
  if (!text) return decodeTextAs(std::string_view(bytes), previous);
  const bool bom = text->size() != bytes.size();
  const TextEncoding encoding = bom || !isAscii(*text) ? TextEncoding::Utf8 : TextEncoding::Ascii;
  if (bom) bytes.erase(0, 3);
  return {std::move(bytes), encoding};
}

DecodedText decodeTextAs(std::string_view bytes, std::optional<TextEncoding> previous) {
  if (bytes.starts_with("\xEF\xBB\xBF")) return {md::toValidUTF8(bytes.substr(3)), TextEncoding::Utf8};
  if (bytes.starts_with("\xFF\xFE")) return {decodeUtf16(bytes.substr(2), false), TextEncoding::Utf16LittleEndian};
  if (bytes.starts_with("\xFE\xFF")) return {decodeUtf16(bytes.substr(2), true), TextEncoding::Utf16BigEndian};
  if (md::isValidUTF8(bytes)) return {std::string(bytes), isAscii(bytes) ? TextEncoding::Ascii : TextEncoding::Utf8};
  const Evidence evidence = examine(bytes);
  if ((previous == TextEncoding::Utf8 && evidence.onlyCutOffAtEnd) || evidence.anyMultiByte) {
    return {md::toValidUTF8(bytes), TextEncoding::Utf8};
  }
  return {decodeWindows1252(bytes), TextEncoding::Windows1252};
}

}  // namespace wren
