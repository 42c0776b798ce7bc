/*
 * Feeds byte strings to the decoder and compares the UTF-8 text and the encoding it reports with a
 * table. Rows travel from DecodeCase through a parameterised fixture into one test body, so a new
 * case needs a row and no new code. A separate test checks that neither a byte order mark nor the
 * byte order changes the decoded result.
 */
#include "app/core/TextDecoding.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "markdown/Utf8.h"

namespace wren {
namespace {

using namespace std::string_literals;

struct DecodeCase {
  // Becomes part of the test's name, so GoogleTest needs it unique within the table and made of
  // letters, digits or underscores.
  const char* name;
  std::string bytes;
  std::string text;
  TextEncoding encoding;
  // Can decide the outcome: 61 E2 80 gives "a" and U+FFFD after Utf8, but after Ascii the last two
  // bytes become U+00E2 and U+20AC.
  std::optional<TextEncoding> previous = std::nullopt;
};

class DecodeText : public testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeText, GivesTheExpectedText) {
  const DecodedText decoded = decodeTextAs(GetParam().bytes, GetParam().previous);
  EXPECT_EQ(decoded.text, GetParam().text);
  EXPECT_EQ(decoded.encoding, GetParam().encoding);
  EXPECT_TRUE(md::isValidUTF8(decoded.text));
}

constexpr auto Ascii = TextEncoding::Ascii;
constexpr auto Utf8 = TextEncoding::Utf8;
constexpr auto Le = TextEncoding::Utf16LittleEndian;
constexpr auto Be = TextEncoding::Utf16BigEndian;
constexpr auto Cp1252 = TextEncoding::Windows1252;
// A macro, so that it joins the neighbouring string literals at compile time.
#define FFFD "\xEF\xBF\xBD"

// The s suffix keeps zero bytes, which would otherwise end the string early. Literals are split
// where a following letter would be read as part of a hex escape. In the surrogate pair row, 3D D8
// 00 DE are the units D83D and DE00, which make U+1F600.
INSTANTIATE_TEST_SUITE_P(
    Encodings, DecodeText,
    testing::Values(
        DecodeCase{"Empty", "", "", Ascii},
        DecodeCase{"PlainAscii", "# x", "# x", Ascii},
        DecodeCase{"PlainUtf8", "caf\xC3\xA9 # x", "caf\xC3\xA9 # x", Utf8},
        DecodeCase{"Utf8ByteOrderMarkDropped", "\xEF\xBB\xBF# Title", "# Title", Utf8},
        DecodeCase{"Utf8MarkWithBadTailIsRepaired", "\xEF\xBB\xBF" "a\xFF" "b", "a" FFFD "b", Utf8},
        DecodeCase{"Utf16LittleEndian", "\xFF\xFE" "#\0 \0\xE9\0"s, "# \xC3\xA9", Le},
        DecodeCase{"Utf16BigEndian", "\xFE\xFF" "\0#\0 \0\xE9"s, "# \xC3\xA9", Be},
        DecodeCase{"Utf16SurrogatePair", "\xFF\xFE" "\x3D\xD8\x00\xDE"s, "\xF0\x9F\x98\x80", Le},
        DecodeCase{"MarkOnlyUtf16", "\xFF\xFE", "", Le},
        // One bad unit of a UTF-16 file spoils that unit only, never the whole file.
        DecodeCase{"Utf16LoneHighSurrogate", "\xFF\xFE" "a\0\x00\xD8" "b\0"s, "a" FFFD "b", Le},
        DecodeCase{"Utf16LoneLowSurrogate", "\xFE\xFF" "\0a\xDC\x00\0b"s, "a" FFFD "b", Be},
        DecodeCase{"Utf16HighSurrogateAtEnd", "\xFF\xFE" "a\0\x3D\xD8"s, "a" FFFD, Le},
        DecodeCase{"Utf16OddLastByte", "\xFF\xFE" "a\0b"s, "a" FFFD, Le},
        // One stray byte in a UTF-8 file keeps every accent right.
        DecodeCase{"Utf8WithStrayByte", "caf\xC3\xA9 \xFF na\xC3\xAFve", "caf\xC3\xA9 " FFFD " na\xC3\xAFve", Utf8},
        DecodeCase{"Utf8WithStrayByteFirst", "\x93 caf\xC3\xA9", FFFD " caf\xC3\xA9", Utf8},
        DecodeCase{"Windows1252LoneAccent", "caf\xE9", "caf\xC3\xA9", Cp1252},
        DecodeCase{"Windows1252Quotes", "\x93quoted\x94 \x80", "\xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x82\xAC", Cp1252},
        DecodeCase{"UndefinedWindows1252ByteGivesReplacement", "caf\xE9\x81", "caf\xC3\xA9" FFFD, Cp1252},
        // A UTF-8 file caught half-written keeps its encoding; without that history the
        // same bytes read as Windows-1252.
        DecodeCase{"CutOffUtf8AfterUtf8", "a\xE2\x80", "a" FFFD, Utf8, Utf8},
        DecodeCase{"CutOffUtf8AfterAscii", "a\xE2\x80", "a\xC3\xA2\xE2\x82\xAC", Cp1252, Ascii},
        DecodeCase{"BadByteInsideAfterUtf8", "\xE9t\xE9", "\xC3\xA9t\xC3\xA9", Cp1252, Utf8},
        DecodeCase{"OverlongIsNoEvidence", "\xC0\xAF caf\xE9", "\xC3\x80\xC2\xAF caf\xC3\xA9", Cp1252}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST(DecodeTextRules, TheSameTextWithAndWithoutMarkDecodesAlike) {
  EXPECT_EQ(decodeText("\xEF\xBB\xBF# Notes\n"), decodeText("# Notes\n"));
  // Lengths are explicit because the text "hi" has zero bytes in UTF-16.
  std::string little = std::string("\xFF\xFE", 2) + std::string("h\0i\0", 4);
  std::string big = std::string("\xFE\xFF", 2) + std::string("\0h\0i", 4);
  EXPECT_EQ(decodeText(little), decodeText(big));
}

}  // namespace
}  // namespace wren
