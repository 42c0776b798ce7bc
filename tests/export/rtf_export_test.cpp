// The Rich Text export: documents read back as text, the RTF structures word processors
// need (lists, table rows, pictures, Unicode escapes), picture sources, and balanced output
// for any page, however deeply nested.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "ExportTestSupport.h"
#include "export/RtfExport.h"
#include "export/RtfReader.h"
#include "export/RtfText.h"
#include "export/Url.h"

namespace wren {
namespace {

namespace fs = std::filesystem;
using testing_support::base64;
using testing_support::countOf;
using testing_support::makePicture;

// Exports Markdown and HTML to RTF and checks the output in two ways: as text read back through
// RtfReader, and as control words searched in the raw RTF. Most suites are tables of cases run
// through one parameterised test, so a new case is a new row. rtfOf parses and exports, then
// textOf or bodyOf reduces the result to the part a test looks at. The picture tests add a
// temporary folder, which reaches the exporter through the folder argument and makes relative
// sources resolvable. The last group bypasses Markdown and hands raw HTML to htmlToRtf, to show
// that broken or very deep markup still gives closed groups.
std::string rtfOf(const std::string& markdown, const std::optional<std::string>& folder = std::nullopt) {
  return RtfExport::makeRtf(md::Markdown::parse(markdown), "Title", folder);
}

// Checks the brace balance on the way, so a test that reads its text through here also fails on an
// unclosed group. EXPECT is used because the ASSERT macros return without a value and compile only
// in void functions.
std::string textOf(const std::string& rtf) {
  const RtfReader::PlainText read = RtfReader::plainText(rtf);
  EXPECT_TRUE(read.balanced);
  return read.text;
}

// The body: what follows the document's header.
std::string bodyOf(const std::string& rtf) { return rtf.substr(rtf.find("\\viewkind1")); }

// The name serves only to label a failure; the input and the expected RTF are compared in full.
struct EscapeCase {
  const char* name;
  std::string utf8;
  std::string rtf;
};

class RtfEscapes : public testing::TestWithParam<EscapeCase> {};

TEST_P(RtfEscapes, Text) {
  const EscapeCase& c = GetParam();
  std::string out;
  rtf::appendText(out, c.utf8);
  EXPECT_EQ(out, c.rtf) << c.name;
}

const EscapeCase kEscapeCases[] = {
    {"ASCII", "plain text", "plain text"},
    {"RTF specials", "{a\\b}", "\\{a\\\\b\\}"},
    {"controls dropped", "a\x01\x1f\x7f!", "a!"},
    {"two bytes", "\u00e9", "\\u233?"},
    {"three bytes, above 32767", "\uffe5", "\\u-27?"},
    {"beyond U+FFFF as a surrogate pair", "\U0001F600", "\\u-10179?\\u-8704?"},
    {"last code point", "\U0010FFFF", "\\u-9217?\\u-8193?"},
    {"stray byte", "a\xff!", "a\\u-3?!"},
    {"truncated sequence", "\xe2\x82", "\\u-3?"},
    {"overlong form", "\xc0\xaf", "\\u-3?\\u-3?"},
    {"encoded surrogate", "\xed\xa0\x80", "\\u-3?"},
};

INSTANTIATE_TEST_SUITE_P(Rtf, RtfEscapes, testing::ValuesIn(kEscapeCases));

// A folder of nullopt stands for a document that has no place on disk, which differs from a folder
// that is given but relative.
struct SourceCase {
  const char* name;
  std::string source;
  std::optional<std::string> folder;
  std::string expected;
};

class ImageSources : public testing::TestWithParam<SourceCase> {};

TEST_P(ImageSources, ResolveAgainstTheFolder) {
  const SourceCase& c = GetParam();
  EXPECT_EQ(RtfExport::imageSource(c.source, c.folder), c.expected) << c.name;
}

const SourceCase kSourceCases[] = {
    {"relative", "pic.png", "/home/u/docs", "file:///home/u/docs/pic.png"},
    {"folder with trailing slash", "pic.png", "/home/u/docs/", "file:///home/u/docs/pic.png"},
    {"sub folder and dot segments", "./img/../img/a.png", "/d", "file:///d/img/a.png"},
    {"parent folder", "../a.png", "/d/e", "file:///d/a.png"},
    {"percent-encoding kept for the reader to decode", "my%20pic.png", "/d", "file:///d/my%20pic.png"},
    {"space encoded", "my pic.png", "/d", "file:///d/my%20pic.png"},
    {"folder with a space", "a.png", "/my docs", "file:///my%20docs/a.png"},
    {"non-ASCII", "caf\u00e9.png", "/d", "file:///d/caf%C3%A9.png"},
    {"absolute path", "/abs/a.png", "/d", "file:///abs/a.png"},
    {"query and fragment", "a.png?x=1#f", "/d", "file:///d/a.png?x=1#f"},
    {"scheme unchanged", "https://example.com/a.png", "/d", "https://example.com/a.png"},
    {"data unchanged", "data:image/png;base64,AAAA", "/d", "data:image/png;base64,AAAA"},
    {"any colon means a scheme", "c:pic.png", "/d", "c:pic.png"},
    {"no folder", "pic.png", std::nullopt, "pic.png"},
    {"relative folder is not used", "pic.png", "docs", "pic.png"},
};

INSTANTIATE_TEST_SUITE_P(Rtf, ImageSources, testing::ValuesIn(kSourceCases));

// Follows the source into the HTML page that the export works from. The space in the folder gets
// encoded while the %20 already in the source is not encoded a second time.
TEST(RtfExport, ReadFromTheFolderThroughThePage) {
  const std::string page =
      RtfExport::pageForExport(md::Markdown::parse("![a](p%20q.png)"), "T", "/doc folder");
  EXPECT_NE(page.find("src=\"file:///doc%20folder/p%20q.png\""), std::string::npos) << page;
  EXPECT_NE(page.find("<title>T</title>"), std::string::npos);
}

// The expected text is a fragment, not the whole document, so a case fixes only the lines it
// spells out.
struct TextCase {
  const char* name;
  std::string markdown;
  std::string text;  // found in the text read back
};

class RtfTexts : public testing::TestWithParam<TextCase> {};

TEST_P(RtfTexts, ReadBack) {
  const TextCase& c = GetParam();
  const std::string text = textOf(rtfOf(c.markdown));
  EXPECT_NE(text.find(c.text), std::string::npos) << c.name << "\nwanted: " << c.text << "\nin:\n" << text;
}

// In the text read back, a paragraph ends in a line feed and a tab follows a list marker or
// separates table cells. That makes structure visible: the short row "| 3 |" reads as 3, a tab and
// an empty cell, and an item that holds only a nested list keeps its own bullet on a line of its
// own. White space collapses in ordinary text but survives in code blocks, where blank lines and
// leading spaces count. A footnote reads as its number in the text and a numbered note at the end.
const TextCase kTextCases[] = {
    {"heading", "# Big title\n\ntext", "Big title\ntext"},
    {"inline formatting", "a **b** *c* ~~d~~ `e` f", "a b c d e f"},
    {"white space collapses", "one   two\nthree", "one two three"},
    {"hard break", "one  \ntwo", "one\ntwo"},
    {"escapes survive", "braces {x} and back\\\\slash", "braces {x} and back\\slash"},
    {"non-ASCII", "caf\u00e9 \u65e5\u672c \U0001F600 \U0001D538",
     "caf\u00e9 \u65e5\u672c \U0001F600 \U0001D538"},
    {"entities", "&amp; &lt; &copy;", "& < \u00a9"},
    {"numbered list", "1. one\n2. two", "1.\tone\n2.\ttwo"},
    {"ordered list start", "7. seven\n8. eight", "7.\tseven\n8.\teight"},
    {"bullets by depth", "- a\n  - b\n    - c", "\u2022\ta\n\u25e6\tb\n\u25aa\tc"},
    {"nested numbers restart", "1. a\n   1. x\n   2. y\n2. b\n   1. z", "1.\ta\n1.\tx\n2.\ty\n2.\tb\n1.\tz"},
    {"item starting with a list gets its own marker", "- - inner", "\u2022\t\n\u25e6\tinner"},
    {"task list", "- [x] done\n- [ ] open", "\u2611\tdone\n\u2610\topen"},
    {"loose list keeps paragraphs", "- a\n\n  more\n- b", "\u2022\ta\nmore\n\u2022\tb"},
    {"block quote", "> quoted\n> > deeper", "quoted\ndeeper"},
    {"code block lines and tabs", "```\nx = 1\n\tindent\n\n  two spaces\n```\n\nafter",
     "x = 1\n\tindent\n\n  two spaces\nafter"},
    {"empty code block", "```\n```\n\nafter", "\nafter"},
    {"table", "| A | B |\n|---|--:|\n| 1 | 2 |\n| 3 |", "A\tB\n1\t2\n3\t\n"},
    {"link text", "[site](https://example.com) after", "site after"},
    {"footnote section", "x[^n]\n\n[^n]: note text", "x1\n\n1.\tnote text \u21a9"},
    {"remote picture", "![remote alt](https://example.com/a.png)", "remote alt"},
    {"thematic break", "a\n\n---\n\nb", "a\n\nb"},
    {"raw HTML blocks",
     "<div align=\"center\">\n\n**centred**\n\n</div>\n\n<dl><dt>term</dt><dd>def</dd></dl>",
     "centred\nterm\ndef"},
    {"raw HTML scripts do not show", "<script>hidden()</script>\n\nshown", "shown"},
    {"formula as linear text", "so $x^2 + y^2 = z^2$ holds", "so x² + y² = z² holds"},
    {"formula, not its annotation", "$\\frac{a+b}{c}$", "(a + b)/c"},
    {"display formula on its own line", "before $$\\alpha + \\beta$$ after", "before\nα + β\nafter"},
    {"math block", "```math\n\\sqrt{2}\n```\n\nnext", "√2\nnext"},
};

INSTANTIATE_TEST_SUITE_P(Rtf, RtfTexts, testing::ValuesIn(kTextCases));

// All strings in the list must occur, in whatever order; their positions relative to each other
// are not checked.
struct RtfCase {
  const char* name;
  std::string markdown;
  std::vector<std::string> present;  // RTF text that must be there
};

class RtfStructures : public testing::TestWithParam<RtfCase> {};

TEST_P(RtfStructures, Written) {
  const RtfCase& c = GetParam();
  // Only the part from \viewkind1 on is searched, so a control word in the header's font, colour
  // or style tables cannot satisfy a case. Should the export stop writing \viewkind1, bodyOf
  // throws std::out_of_range from substr.
  const std::string body = bodyOf(rtfOf(c.markdown));
  for (const std::string& s : c.present)
    EXPECT_NE(body.find(s), std::string::npos) << c.name << ": " << s << "\n" << body;
}

// Backslashes are doubled for C++, and RTF needs its own escape on top: the four in the bookmark
// link are two in the file, which a reader takes as the field switch \l. Quotes inside an address
// become %22 because the field instruction itself is delimited by quotes. Font sizes are in
// half-points, so \fs19 is 9.5 points. Tab stops in code blocks lie 456 twips apart, from 776 to
// 1232. Bookmark names use an underscore where the heading's anchor has a hyphen.
const RtfCase kRtfCases[] = {
    {"heading styles",
     "# One\n\n## Two\n\n###### Six",
     {"\\s1\\keepn\\outlinelevel0", "{\\b One}", "\\s2\\keepn\\outlinelevel1", "{\\b Two}", "\\s6", "\\cf2"}},
    {"character formatting",
     "**b** *i* ~~s~~ `c`",
     {"{\\b b}", "{\\i i}", "{\\strike s}", "{\\f1\\fs19\\chshdng0\\chcbpat5 c}"}},
    {"external link",
     "[site](https://example.com/?q=\"x\")",
     {"{\\field{\\*\\fldinst HYPERLINK \"https://example.com/?q=%22x%22\"}{\\fldrslt {\\cf7 site}}}"}},
    {"link to a heading bookmark",
     "# The Part\n\n[go](#the-part)",
     {"{\\*\\bkmkstart the_part}", "HYPERLINK \\\\l \"the_part\""}},
    {"footnote reference and bookmarks",
     "x[^n]\n\n[^n]: note",
     {"{\\*\\bkmkstart fnref_1}", "HYPERLINK \\\\l \"fn_1\"", "{\\super\\cf7 1}", "{\\*\\bkmkstart fn_1}"}},
    {"unicode escapes",
     "\u00e9 \u20ac \U0001F600 {\\\\}",
     {"\\u233?", "\\u8364?", "\\u-10179?\\u-8704?", "\\{\\\\\\}"}},
    {"code block",
     "```\na\n\tb\n```",
     {"{\\f1 a\\line\n\\tab b}", "\\box", "\\cbpat5", "\\li160", "\\tx776\\tx1232"}},
    {"block quote border", "> q", {"\\brdrl\\brdrs", "\\brdrcf3", "{\\cf6 q}"}},
    {"thematic break", "a\n\n---\n\nb", {"\\brdrb\\brdrs\\brdrw10\\brsp0\\brdrcf3\\fs4"}},
    {"table alignment and header",
     "| L | C | R |\n|:--|:-:|--:|\n| 1 | 2 | 3 |",
     {"\\trhdr", "\\intbl\\slmult0", "\\intbl\\qc", "\\intbl\\qr", "{\\b C}", "\\clcbpat5"}},
    {"striped body rows", "| A |\n|---|\n| 1 |\n| 2 |", {"\\clcbpat9"}},
    {"formula in italic in the math font", "a $x$ b", {"{\\i\\f2 x}"}},
    {"display formula centred", "```math\nx\n```", {"\\qc", "{\\i\\f2 x}"}},
};

INSTANTIATE_TEST_SUITE_P(Rtf, RtfStructures, testing::ValuesIn(kRtfCases));

TEST(RtfExport, DocumentStartsWithItsTables) {
  const std::string rtf = rtfOf("text");
  EXPECT_EQ(rtf.rfind("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1", 0), 0u);
  for (const char* table :
       {"{\\fonttbl", "Cambria Math;", "{\\colortbl", "{\\stylesheet", "{\\info{\\title Title}}", "\\paperw12240"})
    EXPECT_NE(rtf.find(table), std::string::npos) << table;
  EXPECT_EQ(rtf.find("\\listtable"), std::string::npos) << "no list table without lists";
}

TEST(RtfExport, ListsAreRealLists) {
  // Three top-level lists come out of this source: the numbered one with a nested bullet, the one
  // starting at 5 after the rule, and the task list.
  const std::string rtf = rtfOf("1. a\n2. b\n   - c\n\n---\n\n5) e\n6) f\n\n- [x] t");
  // One definition for each top-level list; the nested one shares its parent's.
  EXPECT_EQ(countOf(rtf, "{\\list\\listtemplateid"), 3u);
  EXPECT_EQ(countOf(rtf, "{\\listoverride\\listid"), 3u);
  // In the level text, \'02 is the length of the marker and \'00 the place where the number of
  // level 0 goes, followed by a full stop. The source wrote "5)", so the delimiter is normalised.
  EXPECT_NE(rtf.find("\\levelstartat5{\\leveltext\\'02\\'00.;}"), std::string::npos) << "start number kept";
  EXPECT_NE(rtf.find("\\levelnfc255"), std::string::npos) << "task list without markers";
  const std::string body = bodyOf(rtf);
  // Each item's paragraph names its list and level: a and b are level 0 of list 1, c is level 1 of
  // the same list, e and f belong to list 2 and t to list 3.
  EXPECT_EQ(countOf(body, "\\ls1\\ilvl0"), 2u);
  EXPECT_EQ(countOf(body, "\\ls1\\ilvl1"), 1u);
  EXPECT_EQ(countOf(body, "\\ls2\\ilvl0"), 2u);
  EXPECT_EQ(countOf(body, "\\ls3\\ilvl0"), 1u);
  // The marker is also written as literal text beside the list reference, for readers that do not
  // number lists themselves; it has to agree with the start number in the list table.
  EXPECT_NE(body.find("{\\listtext\\pard\\plain\\fs22 5.\\tab}"), std::string::npos);
}

TEST(RtfExport, ClashingNestedListsGetTheirOwnDefinitions) {
  // Level 1 is first a bullet list, then a numbered one: the second needs a list of its own.
  const std::string body = bodyOf(rtfOf("1. a\n   - x\n2. b\n   1. y\n   2. z"));
  // The bullet x keeps level 1 of list 1, while y and z move to level 1 of list 2. The outer items
  // a and b must both stay in list 1, or the outer numbering would start again at b.
  EXPECT_EQ(countOf(body, "\\ls1\\ilvl1"), 1u);
  EXPECT_EQ(countOf(body, "\\ls2\\ilvl1"), 2u);
  EXPECT_EQ(countOf(body, "\\ls1\\ilvl0"), 2u);
}

TEST(RtfExport, ASecondNumberedListInOneItemStartsAgain) {
  // Sharing the level would continue x's numbering at y.
  const std::string rtf = rtfOf("1. a\n\n   1. x\n   2. w\n\n   text\n\n   5. y");
  const std::string body = bodyOf(rtf);
  // x and w remain in list 1, and y gets list 2, whose definition starts at 5.
  EXPECT_EQ(countOf(body, "\\ls1\\ilvl1"), 2u);
  EXPECT_EQ(countOf(body, "\\ls2\\ilvl1"), 1u);
  EXPECT_NE(rtf.find("\\levelstartat5"), std::string::npos);
  EXPECT_NE(textOf(rtf).find("2.\tw\ntext\n5.\ty"), std::string::npos) << textOf(rtf);
}

TEST(RtfExport, TableRowsHaveEveryCell) {
  const std::string body = bodyOf(rtfOf("| A | B | C |\n|---|---|---|\n| 1 | 2 |\n| 4 | 5 | 6 |"));
  // Three rows of three columns give nine cells, although the source leaves one out. The line feed
  // in the searched "\cell" keeps the nine \cellx boundaries from being counted as cell ends.
  EXPECT_EQ(countOf(body, "\\trowd"), 3u);
  EXPECT_EQ(countOf(body, "\\row\n"), 3u);
  EXPECT_EQ(countOf(body, "\\cellx"), 9u);
  EXPECT_EQ(countOf(body, "\\cell\n"), 9u) << "the short row is filled up";
  // The last column ends at the right edge of the text.
  EXPECT_NE(body.find("\\cellx10516"), std::string::npos) << body;
}

TEST(RtfExport, TablesInListItemsAndQuotesStartAtTheirIndent) {
  // The item's indent is 440 twips, the amount by which a wide picture shrinks in a list (10426 to
  // 9986). The table starts 90 further in, and 90 is also how far the last cell boundary of a
  // full-width table, 10516, lies beyond 10426.
  const std::string body = bodyOf(rtfOf("- item\n\n  | A |\n  |---|\n  | 1 |"));
  EXPECT_NE(body.find("\\trleft530"), std::string::npos) << body;
}

// Gives each test a fresh folder with real picture files. The process id in its name keeps test
// processes running at the same time apart, and removal after each test lets the next one create
// the same names again.
class RtfPictures : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("wren-rtf-pictures-" + std::to_string(::getpid()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Binary mode keeps the picture bytes untranslated. The stream is a temporary that closes at the
  // end of the statement, so the file is complete before an export reads it.
  void write(const std::string& name, const std::string& bytes) {
    std::ofstream(folder_ / name, std::ios::binary) << bytes;
  }
  std::string body(const std::string& markdown) { return bodyOf(rtfOf(markdown, folder_.string())); }

  fs::path folder_;
};

TEST_F(RtfPictures, PngFromTheFolderIsEmbedded) {
  const std::string png = makePicture("png", 40, 20, 72);
  write("tiny.png", png);
  const std::string b = body("![tiny](tiny.png)");
  // Goal sizes are in twips, 1440 to the inch: 40 pixels at 72 dpi are 40 * 1440 / 72 = 800, and
  // 20 pixels are 400.
  EXPECT_NE(b.find("{\\pict\\pngblip\\picw40\\pich20\\picwgoal800\\pichgoal400"), std::string::npos) << b;
  EXPECT_NE(b.find("89504e470d0a1a0a"), std::string::npos) << "the PNG bytes in hex";
  // When a picture cannot be embedded, its alt text is written as the end of an italic group, so
  // "tiny}" would betray that fallback.
  EXPECT_EQ(b.find("tiny}"), std::string::npos) << "no alt text";
}

TEST_F(RtfPictures, ResolutionSetsTheSize) {
  // At 300 dpi, 300 pixels are one inch, hence 1440 twips, and 150 pixels are 720. The pixel
  // counts stay as they are; only the goal size follows the resolution.
  write("hi.png", makePicture("png", 300, 150, 300));
  EXPECT_NE(body("![hi](hi.png)").find("\\picw300\\pich150\\picwgoal1440\\pichgoal720"), std::string::npos);
}

// At 72 dpi the picture would be 40000 by 2000 twips. Limited to 10426 wide, its height becomes
// 2000 * 10426 / 40000 = 521; in the list item, 9986 wide, it becomes 499. The pixels themselves
// are not reduced.
TEST_F(RtfPictures, WidePicturesFitTheText) {
  write("wide.png", makePicture("png", 2000, 100, 72));
  // 10426 twips of text; 100 pixels of height scale as the width does.
  EXPECT_NE(body("![w](wide.png)").find("\\picw2000\\pich100\\picwgoal10426\\pichgoal521"),
            std::string::npos);
  // In a list item, the item's indent is taken off.
  EXPECT_NE(body("- ![w](wide.png)").find("\\picwgoal9986\\pichgoal499"), std::string::npos);
}

// No file is written and no folder passed, so the picture can come only from the bytes in the
// address.
TEST_F(RtfPictures, DataURLIsEmbedded) {
  const std::string b =
      bodyOf(rtfOf("![d](data:image/png;base64," + base64(makePicture("png", 8, 6, 72)) + ")"));
  EXPECT_NE(b.find("{\\pict\\pngblip\\picw8\\pich6"), std::string::npos);
}

TEST_F(RtfPictures, JpegStaysJpeg) {
  write("p.jpg", makePicture("jpeg", 16, 8, 72));
  EXPECT_NE(body("![j](p.jpg)").find("{\\pict\\jpegblip\\picw16\\pich8"), std::string::npos);
}

TEST_F(RtfPictures, GifBecomesPng) {
  // gdk-pixbuf writes no GIF: the smallest GIF, one white pixel, made by hand.
  static const char gif[] =
      "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00"
      "\x00\x02\x02\x44\x01\x00;";
  // The bytes contain zeros, so the length must be given: a string built from the pointer alone
  // would end at the first one. The subtracted 1 is the literal's terminating null.
  write("g.gif", std::string(gif, sizeof gif - 1));
  const std::string b = body("![g](g.gif)");
  EXPECT_NE(b.find("{\\pict\\pngblip\\picw1\\pich1"), std::string::npos) << b.substr(0, 400);
  EXPECT_NE(b.find("89504e47"), std::string::npos);
}

TEST_F(RtfPictures, OtherFormatsBecomePng) {
  write("p.bmp", makePicture("bmp", 10, 10));
  EXPECT_NE(body("![b](p.bmp)").find("{\\pict\\pngblip"), std::string::npos);
}

struct FallbackCase {
  const char* name;
  std::string markdown;
  std::string alt;
};

// Takes WithParamInterface rather than TestWithParam, because the fixture already derives from
// testing::Test and a second such base would be ambiguous.
class RtfPictureFallbacks : public RtfPictures, public testing::WithParamInterface<FallbackCase> {};

TEST_P(RtfPictureFallbacks, ShowTheAltText) {
  // A correct PNG signature with nonsense behind it: recognising the signature is not enough, the
  // picture has to decode.
  write("broken.png", "\x89PNG\r\n\x1a\n not a picture");
  fs::create_directories(folder_ / "folder.png");
  // Opening a pipe for reading normally waits for a writer, and none comes here, so a plain open
  // would hang the test. ASSERT matters: without the pipe, its case would pass as just another
  // missing file.
  ASSERT_EQ(mkfifo((folder_ / "pipe.png").c_str(), 0600), 0);
  const FallbackCase& c = GetParam();
  const std::string b = body(c.markdown);
  EXPECT_EQ(b.find("\\pict"), std::string::npos) << c.name;
  EXPECT_NE(b.find("{\\i " + c.alt + "}"), std::string::npos) << c.name << "\n" << b;
}

// Each case must end in the alt text and no picture. /dev/zero opens normally but never reaches an
// end, so reading it whole would not finish.
const FallbackCase kFallbackCases[] = {
    {"missing file", "![missing alt](nowhere.png)", "missing alt"},
    {"undecodable bytes", "![broken alt](broken.png)", "broken alt"},
    {"folder", "![folder alt](folder.png)", "folder alt"},
    {"named pipe neither blocks nor embeds", "![pipe alt](pipe.png)", "pipe alt"},
    {"device", "![device alt](/dev/zero)", "device alt"},
    {"remote", "![remote alt](https://example.com/p.png)", "remote alt"},
    {"bad base64", "![data alt](data:image/png;base64,@@@)", "data alt"},
};

INSTANTIATE_TEST_SUITE_P(Rtf, RtfPictureFallbacks, testing::ValuesIn(kFallbackCases));

// One level of recursion per quote would be likely to exhaust the stack at this depth, in the
// export or in the reader.
TEST(RtfExport, HundredThousandNestedQuotes) {
  std::string markdown;
  for (int k = 0; k < 100000; ++k) markdown += "> ";
  markdown += "deep\n\nafter the quotes\n";
  const std::string rtf = rtfOf(markdown);
  const RtfReader::PlainText read = RtfReader::plainText(rtf);
  EXPECT_TRUE(read.balanced);
  EXPECT_NE(read.text.find("deep\nafter the quotes"), std::string::npos);
  // Indents stop growing at half the text width (10426 twips).
  long deepest = 0;
  // The search also hits longer words such as \line, but there strtol finds no digits and returns
  // 0, which cannot raise the maximum.
  for (std::size_t at = rtf.find("\\li"); at != std::string::npos; at = rtf.find("\\li", at + 1))
    deepest = std::max(deepest, std::strtol(rtf.c_str() + at + 3, nullptr, 10));
  // The lower bound shows that nesting does indent; the upper one, 10426 / 2 = 5213, is the limit
  // itself.
  EXPECT_GT(deepest, 4000);
  EXPECT_LE(deepest, 5213);
}

struct PageCase {
  const char* name;
  std::string html;
  std::string text;
};

std::string repeated(const std::string& s, int n) {
  std::string out;
  for (int k = 0; k < n; ++k) out += s;
  return out;
}

class RtfFromAnyPage : public testing::TestWithParam<PageCase> {};

// Starting with the RTF signature and closing all groups is required of every page; the text is a
// fragment to be found. Failure output is cut to 2000 characters because some pages are enormous.
TEST_P(RtfFromAnyPage, IsCompleteAndBalanced) {
  const PageCase& c = GetParam();
  const std::string rtf = RtfExport::htmlToRtf(c.html);
  EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u) << c.name;
  const RtfReader::PlainText read = RtfReader::plainText(rtf);
  EXPECT_TRUE(read.balanced) << c.name;
  EXPECT_NE(read.text.find(c.text), std::string::npos) << c.name << "\nwanted: " << c.text << "\nin:\n"
                                                       << read.text.substr(0, 2000);
}

// Many pages leave their tags unclosed, so the export has to close the groups itself. An empty
// expected text is found anywhere, which leaves the empty page with just the signature and balance
// checks. Cells outside a table become separate lines, "a\nb", rather than tabbed cells.
const PageCase kPageCases[] = {
    {"empty", "", ""},
    {"text only", "just text", "just text"},
    {"braces in text", "<p>{\\}</p>", "{\\}"},
    {"deep emphasis", repeated("<em><strong>", 100000) + "x", "x"},
    {"deep lists", repeated("<ul><li>", 20000) + "item" + repeated("</li></ul>", 20000) + "<p>after</p>",
     "item\nafter"},
    {"deep links", repeated("<a href=\"https://e.org\">", 10000) + "linked", "linked"},
    {"deep tables", repeated("<table><tr><td>", 5000) + "cell", "cell"},
    {"cell without row", "<table><td>lonely</td></table><p>next</p>", "lonely\nnext"},
    {"row without table", "<tr><td>a</td><td>b</td></tr>", "a\nb"},
    {"text among rows is left out", "<table>junk<tr><td>a</td></tr>more</table>", "a\n"},
    {"caption", "<table><caption>cap</caption><tr><td>a</td></tr></table>", "cap\na\n"},
    {"list item outside a list", "<li>stray</li>", "stray"},
    {"paragraph in a link", "<a href=\"https://e.org\"><p>one</p><p>two</p></a>", "one\ntwo"},
    {"unclosed everything", "<ul><li><blockquote><pre><code>x", "x"},
    {"picture without source", "<img alt=\"alt only\">", "alt only"},
    {"checkbox outside a list", "<p><input type=\"checkbox\" checked> yes</p>", "\u2611 yes"},
    {"invalid UTF-8", "<p>a\xff\xfe b</p>", "a"},
    {"title", "<html><head><title>T</title><style>p{}</style></head><body>b</body></html>", "b"},
};

INSTANTIATE_TEST_SUITE_P(Rtf, RtfFromAnyPage, testing::ValuesIn(kPageCases));

}  // namespace
}  // namespace wren
