#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "markdown/Utf8.h"

namespace wren::md {
namespace {

struct Utf8Case {
  const char* name;
  std::string bytes;
  std::string repaired;  // what toValidUTF8 makes of it; equal to `bytes` when valid
};

const Utf8Case kCases[] = {
    {"two-byte sequence", "\xC3\xA9", "\xC3\xA9"},
    {"four-byte sequence", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
    {"stray continuation byte", "\x80", "\xEF\xBF\xBD"},
    {"byte never used", "\xFF", "\xEF\xBF\xBD"},
    {"overlong form", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    {"sequence cut by the end", "\xE2\x82", "\xEF\xBF\xBD"},
    {"sequence cut by ASCII", "\xE2\x82z", "\xEF\xBF\xBDz"},
};

// Each case is placed after 0 to 17 ASCII bytes and before a few more, so that it falls
// at every offset within and across the eight-byte steps over ASCII.
TEST(Utf8, ValidatesAndRepairsAtEveryOffset) {
  for (const Utf8Case& c : kCases) {
    for (std::size_t lead = 0; lead < 18; ++lead) {
      for (const std::string tail : {"", "abc", "0123456789"}) {
        const std::string text = std::string(lead, 'a') + c.bytes + tail;
        const std::string repaired = std::string(lead, 'a') + c.repaired + tail;
        SCOPED_TRACE(std::string(c.name) + ", after " + std::to_string(lead) + " bytes, tail \"" + tail + "\"");
        EXPECT_EQ(isValidUTF8(text), c.bytes == c.repaired);
        EXPECT_EQ(toValidUTF8(text), repaired);
      }
    }
  }
}

// Texts of ASCII that end exactly on a step over ASCII, in buffers of their own size, so
// that a read past the end shows under AddressSanitizer.
TEST(Utf8, ReadsNothingPastTheEndOfAsciiText) {
  for (const std::size_t size : {8u, 16u, 32u, 40u, 64u, 96u}) {
    SCOPED_TRACE(size);
    const auto ascii = std::make_unique<char[]>(size);
    std::fill_n(ascii.get(), size, 'a');
    EXPECT_TRUE(isValidUTF8(std::string_view(ascii.get(), size)));
    EXPECT_EQ(toValidUTF8(std::string_view(ascii.get(), size)), std::string(size, 'a'));
  }
}

}  // namespace
}  // namespace wren::md
