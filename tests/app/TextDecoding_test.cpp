#include "app/core/TextDecoding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace wren {
namespace {

struct DecodeCase {
  const char* name;
  std::string bytes;
  std::string text;
};

class DecodeText : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeText, GivesTheExpectedText) {
  EXPECT_EQ(decodeText(GetParam().bytes), GetParam().text);
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Encodings, DecodeText,
    testing::Values(
        DecodeCase{"Empty", "", ""},
        DecodeCase{"PlainUtf8", "caf\xC3\xA9 # x", "caf\xC3\xA9 # x"},
        DecodeCase{"Utf8ByteOrderMarkDropped", "\xEF\xBB\xBF# Title", "# Title"},
        DecodeCase{"Utf8MarkWithBadTailIsRepaired", "\xEF\xBB\xBF" "a\xFF" "b", "a\xEF\xBF\xBD" "b"},
        DecodeCase{"Utf16LittleEndian", "\xFF\xFE" "#\0 \0\xE9\0"s, "# \xC3\xA9"},
        DecodeCase{"Utf16BigEndian", "\xFE\xFF" "\0#\0 \0\xE9"s, "# \xC3\xA9"},
        DecodeCase{"Utf16SurrogatePair", "\xFF\xFE" "\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80"},
        DecodeCase{"Windows1252LoneAccent", "caf\xE9", "caf\xC3\xA9"},
        DecodeCase{"Windows1252Quotes", "\x93quoted\x94 \x80", "\xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x82\xAC"},
        DecodeCase{"MarkOnlyUtf16", "\xFF\xFE", ""},
        DecodeCase{"Utf16LoneSurrogateFallsThroughToWindows1252", "\xFF\xFE\x00\xD8"s,
                   "\xC3\xBF\xC3\xBE\x00\xC3\x98"s},
        DecodeCase{"UndefinedWindows1252ByteGivesReplacement", "a\x81", "a\xEF\xBF\xBD"}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST(DecodeTextRules, TheSameTextWithAndWithoutMarkDecodesAlike) {
  EXPECT_EQ(decodeText("\xEF\xBB\xBF# Notes\n"), decodeText("# Notes\n"));
  std::string little = std::string("\xFF\xFE", 2) + std::string("h\0i\0", 4);
  std::string big = std::string("\xFE\xFF", 2) + std::string("\0h\0i", 4);
  EXPECT_EQ(decodeText(little), decodeText(big));
}

TEST(DecodeTextRules, BrokenUtf16FallsBackWithoutFailing) {
  // An odd number of bytes after the mark is not UTF-16; some text still comes out.
  std::string odd = std::string("\xFF\xFE", 2) + "abc";
  std::string text = decodeText(odd);
  EXPECT_FALSE(text.empty());
}

}  // namespace
}  // namespace wren
