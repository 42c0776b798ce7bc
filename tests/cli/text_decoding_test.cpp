// Decoding the bytes of a Markdown file.

#include <gtest/gtest.h>

#include "app/TextDecoding.h"

namespace wren {
namespace {

TEST(DecodeText, ChoosesTheEncoding) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string text;
  };
  // Literals with a \0 in them pass a length, since a plain literal would end at the first NUL.
  // The lone surrogate shows the fallback: FF FE 00 D8 is unit D800 with no partner, so the four
  // bytes become Windows-1252 text, 2 + 2 + 1 + 2 = 7 bytes of UTF-8.
  const std::vector<Case> cases = {
      {"empty", "", ""},
      {"plain UTF-8", "caf\xC3\xA9", "caf\xC3\xA9"},
      {"UTF-8 mark dropped", "\xEF\xBB\xBF# x", "# x"},
      {"UTF-8 mark, bad bytes replaced", "\xEF\xBB\xBF" "a\xE9", "a\xEF\xBF\xBD"},
      {"UTF-16 little-endian", std::string("\xFF\xFE" "a\0\xE9\0", 6), "a\xC3\xA9"},
      {"UTF-16 big-endian with a pair", std::string("\xFE\xFF\xD8\x3D\xDE\x00", 6), "\xF0\x9F\x98\x80"},
      {"UTF-16 lone surrogate falls through to Windows-1252", std::string("\xFF\xFE\x00\xD8", 4),
       std::string("\xC3\xBF\xC3\xBE\x00\xC3\x98", 7)},
      {"Windows-1252 lone e-acute", "caf\xE9", "caf\xC3\xA9"},
      {"Windows-1252 quotes and euro", "\x93hi\x94 \x80", "\xE2\x80\x9Chi\xE2\x80\x9D \xE2\x82\xAC"},
      {"undefined Windows-1252 byte: UTF-8 with replacement", "a\x81", "a\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) EXPECT_EQ(decodeText(c.bytes), c.text) << c.name;
}

// Three bytes are one 16-bit unit and a half; the decoder refuses them instead of dropping the
// last.
TEST(DecodeText, OddLengthUTF16IsNotUTF16) {
  EXPECT_EQ(decodeUTF16(std::string("a\0b", 3), false), std::nullopt);
}

}  // namespace
}  // namespace wren
