// The RTF reader: what text it finds, what it leaves out, and whether groups balance.

#include <gtest/gtest.h>

#include "export/RtfReader.h"

namespace wren {
namespace {

// Feeds small hand-written RTF documents to RtfReader and compares the whole text and the balance
// flag with what is expected. The export tests judge their output through this reader, so its
// rules are pinned here independently of the exporter. The cases cover decoding of characters,
// destinations whose content must stay out of the text, and input that ends early or closes too
// much.
struct ReaderCase {
  const char* name;
  std::string rtf;
  std::string text;
  // Defaults to true, so only rows with broken grouping need to say otherwise.
  bool balanced = true;
};

class RtfReaderCases : public testing::TestWithParam<ReaderCase> {};

TEST_P(RtfReaderCases, ReadsText) {
  const ReaderCase& c = GetParam();
  const RtfReader::PlainText read = RtfReader::plainText(c.rtf);
  EXPECT_EQ(read.text, c.text) << c.name;
  EXPECT_EQ(read.balanced, c.balanced) << c.name;
}

const ReaderCase kReaderCases[] = {
    {"plain", R"({\rtf1 Hello world})", "Hello world"},
    {"control word delimiter space is consumed", R"({\rtf1\b bold\b0  next})", "bold next"},
    {"paragraphs and line breaks", R"({\rtf1 one\par two\line three\par})", "one\ntwo\nthree\n"},
    {"escaped symbols", R"({\rtf1 a\\b \{c\}})", "a\\b {c}"},
    {"tabs and cells, rows end lines", R"({\rtf1 a\tab b\par\trowd\cellx100\cellx200 x\cell y\cell\row})",
     "a\tb\nx\ty\n"},
    {"hex bytes as Windows-1252", R"({\rtf1 caf\'e9 \'80 \'93q\'94})", "caf\u00e9 \u20ac \u201cq\u201d"},
    {"unicode with fallback skipped", R"({\rtf1\uc1 \u233?t\u233\'e9})", "\u00e9t\u00e9"},
    {"negative unicode units", R"({\rtf1 \u-3?})", "\ufffd"},
    {"surrogate pair", R"({\rtf1 \u-10179?\u-8704?!})", "\U0001F600!"},
    {"lone surrogate", R"({\rtf1 \u-10179?x})", "\ufffdx"},
    {"uc2 skips two fallback characters", R"({\rtf1\uc2 \u8364 EUx})", "\u20acx"},
    {"uc0 skips nothing", R"({\rtf1\uc0 \u8364 EU})", "\u20acEU"},
    {"uc is scoped to its group", R"({\rtf1{\uc2 \u8364 ab}\u8364 cd})", "\u20ac\u20acd"},
    {"a control word counts as one fallback character", R"({\rtf1 \u8364\'80x})", "\u20acx"},
    {"tables of the header are skipped",
     R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red0\green0\blue0;}{\stylesheet{\s1 heading 1;}}{\info{\title T}}Body})",
     "Body"},
    {"list tables are skipped", R"({\rtf1{\*\listtable{\list{\listlevel{\leveltext\'01\u8226 ?;}}}}A})", "A"},
    {"list text is shown", R"({\rtf1{\listtext 1.\tab}Item\par})", "1.\tItem\n"},
    {"starred destinations are skipped", R"({\rtf1{\*\bkmkstart x}{\*\unknown {nested} text}Seen})", "Seen"},
    {"field instruction skipped, result kept",
     R"({\rtf1{\field{\*\fldinst HYPERLINK "https://x.org"}{\fldrslt{\cf2 link}}} after})", "link after"},
    {"unstarred field instruction skipped", R"({\rtf1{\field{\fldinst HYPERLINK "u"}{\fldrslt r}}})", "r"},
    {"pictures are skipped", R"({\rtf1 a{\pict\pngblip\picw1\pich1 89504e47}b})", "ab"},
    {"binary data is skipped with its braces", "{\\rtf1 a{\\pict\\bin4 }}{{b}c}", "ac"},
    {"special characters", R"({\rtf1 a\~b\_c\emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote})",
     "a\u00a0b\u2011c\u2014\u2013\u2022\u2018\u2019\u201c\u201d"},
    {"raw line feeds are ignored", "{\\rtf1 a\nb\r\nc}", "abc"},
    {"escaped line feed is a paragraph", "{\\rtf1 a\\\nb}", "a\nb"},
    {"unclosed group", R"({\rtf1 {open)", "open", false},
    {"extra closing brace", R"({\rtf1 x}})", "x", false},
    {"empty input", "", "", true},
    {"trailing backslash", "{\\rtf1 x\\", "x", false},
    {"long number parameter", R"({\rtf1\fs99999999999999999999 x})", "x"},
};

INSTANTIATE_TEST_SUITE_P(Reader, RtfReaderCases, testing::ValuesIn(kReaderCases));

TEST(RtfReader, DeepGroupsNeedNoRecursion) {
  // Inner groups; the \rtf1 group around them makes one more, closed by the last brace appended.
  constexpr int depth = 200000;
  std::string rtf = "{\\rtf1 ";
  rtf.append(depth, '{');
  rtf += "deep";
  rtf.append(depth, '}');
  rtf += '}';
  const RtfReader::PlainText read = RtfReader::plainText(rtf);
  EXPECT_EQ(read.text, "deep");
  EXPECT_TRUE(read.balanced);
  // Dropping that last brace leaves exactly one group open, which must show even at this depth.
  EXPECT_FALSE(RtfReader::plainText(rtf.substr(0, rtf.size() - 1)).balanced);
}

}  // namespace
}  // namespace wren
