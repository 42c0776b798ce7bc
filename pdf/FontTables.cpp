/*
 * Reads a composite font's width array and ToUnicode CMap into maps keyed by glyph id, and writes
 * such maps back as PDF data. The readers add to the map they are given, so several copies of a
 * font can be merged before widthsArray or toUnicodeCMap writes the result. readToUnicode gathers
 * the tokens from nextToken as operands until a word says what they were. The readers report no
 * errors, and entries stored before a malformed one stay. spellLigatures and utf16FromUtf8 stand
 * apart and only convert text.
 */
#include "pdf/FontTables.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <vector>

namespace wren::pdf {

namespace {

constexpr std::size_t kEntriesPerSection = 100;  // the most a CMap section may hold

std::optional<std::uint16_t> glyphId(QPDFObjectHandle item) {
  if (!item.isInteger()) return std::nullopt;
  const long long value = item.getIntValue();
  if (value < 0 || value > 0xFFFF) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes of the hex string starting at `text[at]` ('<'); moves `at` past it.
std::optional<std::string> readHex(std::string_view text, std::size_t& at) {
  std::string bytes;
  int high = -1;
  for (++at; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '>') {
      ++at;
      if (high >= 0) bytes.push_back(static_cast<char>(high << 4));
      return bytes;
    }
    const int value = hexValue(c);
    if (value < 0) continue;  // white space inside
    if (high < 0) {
      high = value;
    } else {
      bytes.push_back(static_cast<char>(high << 4 | value));
      high = -1;
    }
  }
  return std::nullopt;
}

// More than four bytes leave only the last four in the value, so callers check for a length of two
// before using it as a glyph id.
std::uint32_t bigEndian(const std::string& bytes) {
  std::uint32_t value = 0;
  for (unsigned char b : bytes) value = value << 8 | b;
  return value;
}

std::u16string utf16FromBytes(const std::string& bytes) {
  std::u16string text;
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) << 8 | static_cast<unsigned char>(bytes[i + 1])));
  }
  return text;
}

// The next token of a CMap: a hex string, '[' or ']', or a word; empty at the end.
struct Token {
  enum Kind { End, Hex, Open, Close, Word } kind = End;
  std::string value;
};

Token nextToken(std::string_view text, std::size_t& at) {
  while (at < text.size()) {
    const char c = text[at];
    if (c == '%') {
      while (at < text.size() && text[at] != '\n' && text[at] != '\r') ++at;
    } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0') {
      ++at;
    } else {
      break;
    }
  }
  if (at >= text.size()) return {};
  const char c = text[at];
  if (c == '<' && at + 1 < text.size() && text[at + 1] != '<') {
    std::optional<std::string> bytes = readHex(text, at);
    // An unclosed hex string ends the token stream, as the search for its end has used up the rest
    // of the text.
    if (!bytes) return {};
    return {Token::Hex, std::move(*bytes)};
  }
  if (c == '[' || c == ']') {
    ++at;
    return {c == '[' ? Token::Open : Token::Close, {}};
  }
  const std::size_t start = at;
  while (at < text.size() && text[at] != ' ' && text[at] != '\n' && text[at] != '\r' && text[at] != '\t' &&
         text[at] != '<' && text[at] != '[' && text[at] != ']' && text[at] != '%') {
    ++at;
  }
  // A < that opens no hex string stops the loop above at once. Without this step at would not move
  // and the caller would loop forever.
  if (at == start) ++at;  // a lone delimiter such as '>'
  return {Token::Word, std::string(text.substr(start, at - start))};
}

void appendHex(std::string& out, const std::u16string& text) {
  char buffer[5];
  for (char16_t unit : text) {
    std::snprintf(buffer, sizeof buffer, "%04X", static_cast<unsigned>(unit));
    out += buffer;
  }
}

}  // namespace

void readWidths(QPDFObjectHandle array, GlyphWidths& widths) {
  if (!array.isArray()) return;
  // WebKit fills the gaps between the glyphs it used with zeros: a zero never replaces a
  // width another copy of the font gave.
  auto set = [&widths](unsigned id, double width) {
    if (width != 0 || widths.count(static_cast<std::uint16_t>(id)) == 0) widths[static_cast<std::uint16_t>(id)] = width;
  };
  const int count = array.getArrayNItems();
  // The array mixes two forms, so i advances inside the body: 5 [500 600] sets glyphs 5 and 6, and
  // 7 9 400 sets glyphs 7 to 9.
  for (int i = 0; i < count;) {
    const std::optional<std::uint16_t> first = glyphId(array.getArrayItem(i));
    if (!first) return;
    QPDFObjectHandle next = i + 1 < count ? array.getArrayItem(i + 1) : QPDFObjectHandle::newNull();
    if (next.isArray()) {
      const int n = next.getArrayNItems();
      // A list reaching past 0xFFFF is cut there, as the cast in set would wrap its ids round to
      // 0.
      for (int k = 0; k < n && *first + k <= 0xFFFF; ++k) {
        QPDFObjectHandle w = next.getArrayItem(k);
        if (w.isNumber()) set(*first + k, w.getNumericValue());
      }
      i += 2;
    } else if (i + 2 < count) {
      const std::optional<std::uint16_t> last = glyphId(next);
      QPDFObjectHandle w = array.getArrayItem(i + 2);
      if (!last || !w.isNumber()) return;
      // id is wider than 16 bits, so the loop still ends when the last glyph is 0xFFFF. A last id
      // below the first sets nothing.
      for (unsigned id = *first; id <= *last; ++id) set(id, w.getNumericValue());
      i += 3;
    } else {
      return;
    }
  }
}

QPDFObjectHandle widthsArray(const GlyphWidths& widths) {
  QPDFObjectHandle array = QPDFObjectHandle::newArray();
  QPDFObjectHandle run;
  // No id follows -2. With -1, glyph 0 would seem to continue a run, and run would not yet be an
  // array.
  int previous = -2;
  for (const auto& [id, width] : widths) {
    // A gap starts a new run: glyphs 3, 4 and 8 in that order give 3 with a list of two widths,
    // then 8 with a list of one.
    if (id != previous + 1) {
      array.appendItem(QPDFObjectHandle::newInteger(id));
      run = QPDFObjectHandle::newArray();
      // run and the item in array refer to the same object, so widths appended to run later appear
      // in array too.
      array.appendItem(run);
    }
    // Whole thousandths are as precise as any viewer places glyphs.
    const double rounded = std::round(width * 1000) / 1000;
    run.appendItem(rounded == std::floor(rounded) ? QPDFObjectHandle::newInteger(static_cast<long long>(rounded))
                                                  : QPDFObjectHandle::newReal(rounded, 3, true));
    previous = id;
  }
  return array;
}

void readToUnicode(std::string_view cmap, GlyphTexts& texts) {
  std::size_t at = 0;
  std::vector<Token> operands;
  for (Token token = nextToken(cmap, at); token.kind != Token::End; token = nextToken(cmap, at)) {
    if (token.kind != Token::Word) {
      operands.push_back(std::move(token));
      continue;
    }
    if (token.value == "endbfchar") {
      for (std::size_t i = 0; i + 1 < operands.size(); i += 2) {
        if (operands[i].kind != Token::Hex || operands[i + 1].kind != Token::Hex) break;
        const std::uint32_t code = bigEndian(operands[i].value);
        if (operands[i].value.size() == 2) texts[static_cast<std::uint16_t>(code)] = utf16FromBytes(operands[i + 1].value);
      }
    } else if (token.value == "endbfrange") {
      std::size_t i = 0;
      while (i + 2 < operands.size() && operands[i].kind == Token::Hex && operands[i + 1].kind == Token::Hex) {
        const std::uint32_t low = bigEndian(operands[i].value);
        const std::uint32_t high = bigEndian(operands[i + 1].value);
        const bool twoByte = operands[i].value.size() == 2 && operands[i + 1].value.size() == 2;
        if (operands[i + 2].kind == Token::Hex) {
          std::u16string text = utf16FromBytes(operands[i + 2].value);
          // <0010> <0012> <0041> maps glyphs 0x10, 0x11 and 0x12 to A, B and C. code is 32 bits
          // wide, so a range up to FFFF ends.
          for (std::uint32_t code = low; twoByte && code <= high && !text.empty(); ++code) {
            texts[static_cast<std::uint16_t>(code)] = text;
            ++text.back();  // the last unit counts up along the range
          }
          i += 3;
        } else if (operands[i + 2].kind == Token::Open) {
          std::uint32_t code = low;
          // The list holds one text per code. Texts beyond the range are passed over but not
          // stored, so that i still reaches the closing bracket.
          for (i += 3; i < operands.size() && operands[i].kind == Token::Hex; ++i, ++code) {
            if (twoByte && code <= high) texts[static_cast<std::uint16_t>(code)] = utf16FromBytes(operands[i].value);
          }
          if (i < operands.size() && operands[i].kind == Token::Close) ++i;
        } else {
          break;
        }
      }
    }
    // Clearing after each word keeps tokens from before a section out of its pairs and ranges.
    operands.clear();
  }
}

std::string toUnicodeCMap(const GlyphTexts& texts) {
  std::string out =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
      "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
  std::vector<std::pair<std::uint16_t, const std::u16string*>> entries;
  for (const auto& [id, text] : texts) {
    if (!text.empty()) entries.emplace_back(id, &text);
  }
  for (std::size_t start = 0; start < entries.size(); start += kEntriesPerSection) {
    const std::size_t end = std::min(entries.size(), start + kEntriesPerSection);
    // The count must match the entries that follow: 250 entries make sections of 100, 100 and 50.
    out += std::to_string(end - start) + " beginbfchar\n";
    for (std::size_t i = start; i < end; ++i) {
      out += '<';
      appendHex(out, std::u16string(1, static_cast<char16_t>(entries[i].first)));
      out += "> <";
      appendHex(out, *entries[i].second);
      out += ">\n";
    }
    out += "endbfchar\n";
  }
  out += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  return out;
}

std::u16string spellLigatures(const std::u16string& text) {
  static constexpr const char16_t* kLetters[] = {u"ff", u"fi", u"fl", u"ffi", u"ffl", u"st", u"st"};
  std::u16string out;
  for (char16_t unit : text) {
    if (unit >= 0xFB00 && unit <= 0xFB06) {
      // The table follows the order of the code points from U+FB00, so U+FB03 picks index 3, ffi.
      out += kLetters[unit - 0xFB00];
    } else {
      out.push_back(unit);
    }
  }
  return out;
}

std::u16string utf16FromUtf8(std::string_view text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    // These values stand when the byte can start no sequence: one U+FFFD, one byte consumed.
    std::uint32_t code = 0xFFFD;
    std::size_t length = 1;
    if (lead < 0x80) {
      code = lead;
    } else if (lead >= 0xC2 && lead < 0xE0) {
      length = 2;
    } else if (lead >= 0xE0 && lead < 0xF0) {
      length = 3;
    } else if (lead >= 0xF0 && lead < 0xF5) {
      length = 4;
    }
    if (length > 1) {
      if (i + length > text.size()) {
        length = 1;
      } else {
        // Keeps the lead's payload bits: the mask is 0x1F for two bytes, 0x0F for three and 0x07
        // for four.
        code = lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
          const unsigned char c = static_cast<unsigned char>(text[i + k]);
          if ((c & 0xC0) != 0x80) {
            code = 0xFFFD;
            // Consumes only the bytes before the bad one, which is then read afresh as a possible
            // start.
            length = k;
            break;
          }
          code = code << 6 | (c & 0x3F);
        }
      }
    }
    i += length;
    if (code >= 0x10000 && code <= 0x10FFFF) {
      // Splits the code into a surrogate pair: U+1F600 less 0x10000 is 0xF600, which gives D83D
      // DE00.
      code -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(code > 0xFFFF ? 0xFFFD : code));
    }
  }
  return out;
}

}  // namespace wren::pdf
