// Fenced code highlighted through the module: the languages and spellings a fence names, the
// parts' styles and byte offsets, and what is left plain.

#include <string>
#include <string_view>
#include <vector>

#include "tests/syntax/SyntaxTestSupport.h"

namespace wren {
namespace {

// Runs highlightCode on small fenced snippets and checks the parts it returns: their style, byte
// offset and length. Tables of cases feed the parameterized tests, where each row goes through
// highlightCode, then expectWellFormed, then styleCovering and hasPart for single pieces of text.
// A result without a value means the block stays plain, which the tests keep apart from a result
// with no parts. The fixtures set the module path once per suite and check for a load error before
// each test.
class CodeHighlighting : public test::WithSyntaxModule {};

using test::expectWellFormed;
using test::styleCovering;

// The test looks the text up from the start of the code, so a row must pick text whose first
// occurrence is the one it means.
struct Expected {
  std::string_view text;  // its first occurrence in the code
  CodeStyle style;
  // When false, only styleCovering is asked: the part may reach beyond the text, but one single
  // part must still cover all of it.
  bool whole = true;  // a part of its own, neither longer nor shorter
};

struct HighlightCase {
  const char* what;
  std::string_view language;
  std::string code;
  std::vector<Expected> expected;
};

// The shared snippets must stay above kCases: that array copies them during start-up, and objects
// in one source file are initialized in the order they are defined.
const std::string kPython = "import os\n\ndef f(x):\n    return x + 1  # done\n";
const std::vector<Expected> kPythonParts = {{"import", CodeStyle::Import},
                                            {"def", CodeStyle::Keyword},
                                            {"return", CodeStyle::ControlFlow},
                                            {"1", CodeStyle::DecVal},
                                            {"# done", CodeStyle::Comment}};
const std::string kCpp = "#include <vector>\nint main() { return 0; } // c\n";
const std::vector<Expected> kCppParts = {{"<vector>", CodeStyle::Import},
                                         {"int", CodeStyle::DataType},
                                         {"return", CodeStyle::ControlFlow},
                                         {"// c", CodeStyle::Comment}};
const std::string kYaml = "key: value # c\nlist:\n  - 1\n  - \"s\"\n";
// The comment text starts at byte 11, and any Comment part that starts there or earlier and
// reaches byte 14 satisfies the row.
const std::vector<Expected> kYamlParts = {{"key", CodeStyle::Function},
                                          {"# c", CodeStyle::Comment, false},
                                          {"\"s\"", CodeStyle::String}};

// Rows that share a snippet and its parts show that different spellings lead to the same
// highlighting. Offsets count bytes, which the non-ASCII row makes visible: the quoted string
// fills bytes 4 to 11, because ü takes two bytes and the emoji four, so the comment starts at byte
// 14, though it is only the eleventh character. In the malformed row three stray bytes come first,
// so the digit is at byte 6 and the import at byte 8.
const HighlightCase kCases[] = {
    {"python", "python", kPython, kPythonParts},
    {"alias py", "py", kPython, kPythonParts},
    {"alias in capitals", "PYTHON3", kPython, kPythonParts},
    {"extension .pyi, not in the alias table", "pyi", kPython, kPythonParts},
    {"c++", "c++", kCpp, kCppParts},
    {"alias cpp", "cpp", kCpp, kCppParts},
    {"extension .cuh", "cuh", kCpp, kCppParts},
    {"bash",
     "bash",
     "echo \"hi $USER\" # note\nif [ -f x ]; then ls; fi\n",
     {{"echo", CodeStyle::BuiltIn},
      {"$USER", CodeStyle::Variable},
      {"# note", CodeStyle::Comment},
      {"then", CodeStyle::ControlFlow}}},
    {"json",
     "json",
     "{\"a\": 1, \"b\": [true, null, \"s\"], \"c\": 2.5}",
     {{"\"a\"", CodeStyle::DataType},
      {"true", CodeStyle::Keyword},
      {"\"s\"", CodeStyle::String},
      {"2.5", CodeStyle::Float}}},
    {"yaml", "yaml", kYaml, kYamlParts},
    {"alias yml", "yml", kYaml, kYamlParts},
    {"rust",
     "rust",
     "fn main() { let x: u32 = 5; }\n",
     {{"fn", CodeStyle::Keyword}, {"let", CodeStyle::Keyword}, {"u32", CodeStyle::DataType}, {"5", CodeStyle::DecVal}}},
    {"extension in capitals", "RS", "fn main() {}\n", {{"fn", CodeStyle::Keyword}}},
    {"definition name, any case", "tcl/tk", "set x 1 ;# c\nputs $x\n",
     {{"set", CodeStyle::Keyword}, {"# c", CodeStyle::Comment}, {"$x", CodeStyle::DataType}}},
    {"definition name as the library spells it", "JavaScript React (JSX)", "const a = 1;\n",
     {{"const", CodeStyle::Keyword}}},
    {"whole file name", "CMakeLists.txt", "project(x)\nset(Y \"s\") # c\n",
     {{"project", CodeStyle::Keyword}, {"\"s\"", CodeStyle::String}, {"# c", CodeStyle::Comment}}},
    {"non-ASCII before keywords",
     "python",
     "s = 'ü😀'  # ñ é\nif s: pass\n",
     {{"'ü😀'", CodeStyle::String}, {"# ñ é", CodeStyle::Comment}, {"if", CodeStyle::ControlFlow},
      {"pass", CodeStyle::ControlFlow}}},
    {"malformed UTF-8 before a keyword", "python", "\xff\xfe\xc3 = 1\nimport os\n",
     {{"import", CodeStyle::Import}, {"1", CodeStyle::DecVal}}},
    {"CRLF line ends", "python", "import os\r\nx = 1  # c\r\n",
     {{"import", CodeStyle::Import}, {"# c", CodeStyle::Comment}}},
    {"no final line break", "python", "x = 1  # c", {{"# c", CodeStyle::Comment}}},
    {"empty block", "python", "", {}},
};

// An instantiation feeds its table to every TEST_P of the fixture class, so each table here has a
// class of its own.
class HighlightCases : public test::WithSyntaxModuleCases<HighlightCase> {};

TEST_P(HighlightCases, StylesTheExpectedPartsAtTheirByteOffsets) {
  const HighlightCase& c = GetParam();
  SCOPED_TRACE(c.what);
  const auto tokens = highlightCode(c.language, c.code);
  ASSERT_TRUE(tokens.has_value());
  // styleCovering finds its part by binary search, so its answers mean something only when the
  // parts are in the order checked here.
  expectWellFormed(*tokens, c.code);
  for (const Expected& e : c.expected) {
    const std::size_t at = c.code.find(e.text);
    // Catches a row whose text is not in its code. Without this stop, npos plus the length would
    // wrap round to a small number and styleCovering would answer with the style of the last part.
    ASSERT_NE(at, std::string::npos) << e.text;
    EXPECT_EQ(styleCovering(*tokens, at, e.text.size()), e.style) << e.text;
    if (e.whole) {
      // styleCovering also accepts a longer part, so the exact start and length need this second
      // check.
      EXPECT_TRUE(test::hasPart(*tokens, at, e.text.size())) << e.text;
    }
  }
  // An empty block in a known language is still a success: the result has a value and holds no
  // parts.
  if (c.code.empty()) {
    EXPECT_TRUE(tokens->empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Languages, HighlightCases, ::testing::ValuesIn(kCases));

// The text after a part's end on its line is never in it, so a comment that runs to the end
// of a CRLF line stops before the carriage return.
TEST_F(CodeHighlighting, PartsStopBeforeACarriageReturn) {
  const std::string code = "x = 1  # c\r\ny = 2  # d\r\n";
  const auto tokens = highlightCode("python", code);
  ASSERT_TRUE(tokens.has_value());
  for (const CodeToken& token : *tokens) {
    EXPECT_EQ(code.substr(token.start, token.length).find('\r'), std::string::npos) << token.start;
  }
  // The second line shows that the carriage return before it still counts as a byte: this comment
  // starts at byte 19, which is 12 for the first line and its CRLF plus 7.
  EXPECT_EQ(styleCovering(*tokens, code.find("# d"), 3), CodeStyle::Comment);
}

// The same line means different things in different states: a line is answered from what
// the thread kept only when it starts in the same state, in one block or the next.
TEST_F(CodeHighlighting, ALineSeenBeforeKeepsTheMeaningOfItsState) {
  // The same text stands at bytes 0, 10 and 20, and only the middle one lies inside the comment.
  const std::string code = "int a;\n/*\nint a;\n*/\nint a;\n";
  // The second round repeats the block on the same thread, so every line has been seen before and
  // must still come out the same.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const auto tokens = highlightCode("c++", code);
    ASSERT_TRUE(tokens.has_value());
    const std::size_t first = code.find("int");
    const std::size_t second = code.find("int", first + 1);
    const std::size_t third = code.find("int", second + 1);
    EXPECT_EQ(styleCovering(*tokens, first, 3), CodeStyle::DataType);
    // An answer looked up by the line's text alone would repeat the DataType of the first line
    // here.
    EXPECT_EQ(styleCovering(*tokens, second, 3), CodeStyle::Comment);
    EXPECT_EQ(styleCovering(*tokens, third, 3), CodeStyle::DataType);
  }
  // Inside a comment that another block opened on its first line.
  const std::string inComment = "/* int a;\nint a;\n*/\n";
  const auto tokens = highlightCode("c++", inComment);
  ASSERT_TRUE(tokens.has_value());
  // The search text includes the line break and the closing marks because the bare words occur
  // first at byte 3, on the line that opens the comment. This finds the ones at byte 10.
  EXPECT_EQ(styleCovering(*tokens, inComment.find("int a;\n*/"), 3), CodeStyle::Comment);
}

// Neighbouring parts of one style are reported as one: "()" in C++ is two operators.
TEST_F(CodeHighlighting, MergesNeighboursOfOneStyle) {
  const std::string code = "int main() {}\n";
  const auto tokens = highlightCode("c++", code);
  ASSERT_TRUE(tokens.has_value());
  for (std::size_t i = 1; i < tokens->size(); ++i) {
    const CodeToken& before = (*tokens)[i - 1];
    const CodeToken& after = (*tokens)[i];
    // Parts may touch if their styles differ, and may share a style if there is a gap between
    // them. The parentheses at bytes 8 and 9 must come as one part of length 2, since two parts of
    // length 1 would meet both conditions.
    EXPECT_FALSE(before.start + before.length == after.start && before.style == after.style) << after.start;
  }
}

struct PlainCase {
  const char* what;
  std::string_view language;
};

const PlainCase kPlainCases[] = {
    {"unknown language", "nosuchlanguage"},
    {"plain text", "text"},
    {"plain text in capitals", "TXT"},
    {"a console session", "console"},
    {"no language", ""},
    {"only spaces", "   "},
    {"a directive, not a language", "{note}"},
    {"the library's None", "None"},
    {"a word too long to be a language", std::string_view("pythonpythonpythonpythonpythonpythonpythonpythonpython")},
};

class PlainCases : public test::WithSyntaxModuleCases<PlainCase> {};

TEST_P(PlainCases, GiveNothing) {
  SCOPED_TRACE(GetParam().what);
  // The code is ordinary Python that other cases highlight, so only the language can be the reason
  // for getting nothing.
  EXPECT_FALSE(highlightCode(GetParam().language, "import os\nx = 1\n").has_value());
}

INSTANTIATE_TEST_SUITE_P(Languages, PlainCases, ::testing::ValuesIn(kPlainCases));

// Counts pieces, not bytes: 5 998 times é gives 11 996 bytes.
std::string repeated(std::string_view piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

// A minified JSON document of about `bytes` bytes, on one line or one member a line.
std::string json(std::size_t bytes, bool oneLine) {
  // A member is 31 bytes, or 32 with its line break, and the division rounds down. For 1 000 000
  // bytes on one line that makes 32 258 members.
  const std::string member = std::string("\"key\": [1, 2.5, true, \"value\"],") + (oneLine ? "" : "\n");
  // The closing member has no comma after it, which keeps the document valid JSON. The brace and
  // this ending add 14 bytes to the members, which the 64 bytes taken off in kLimitCases leave
  // room for.
  return "{" + repeated(member, bytes / member.size()) + "\"end\": null}\n";
}

struct LimitCase {
  const char* what;
  std::string_view language;
  std::string code;
  bool highlighted;
};

// The two characters that open the comment count towards the line, so 9 998 more make exactly 10
// 000. The limit is in characters: 5 998 times é is well over 10 000 bytes and still highlighted.
// One line over it leaves the whole block plain, short lines included. The size limit is in bytes
// and inclusive, as the last two rows show.
const LimitCase kLimitCases[] = {
    {"a line of 10 000 characters", "python", "x = 1\n# " + std::string(9'998, 'x') + "\ny = 2\n", true},
    {"a line of 10 001 characters", "python", "x = 1\n# " + std::string(9'999, 'x') + "\ny = 2\n", false},
    {"the last line over the limit", "python", "x = 1\n# " + std::string(9'999, 'x'), false},
    {"a line of 6 000 characters in 12 000 bytes", "python", "# " + repeated("é", 5'998) + "\n", true},
    {"a line of 10 001 two-byte characters", "python", "# " + repeated("é", 9'999) + "\n", false},
    {"1 MB of minified JSON", "json", json(1'000'000, true), false},
    {"1 MB of JSON in short lines", "json", json(1'000'000, false), false},
    {"just under 512 KB of JSON in short lines", "json", json(kMaxHighlightedCodeBytes - 64, false), true},
    {"one byte over 512 KB", "python", std::string(kMaxHighlightedCodeBytes, '\n') + "x", false},
    {"exactly 512 KB", "python", std::string(kMaxHighlightedCodeBytes - 1, '\n') + "x", true},
};

class LimitCases : public test::WithSyntaxModuleCases<LimitCase> {};

TEST_P(LimitCases, LeaveLongLinesAndLargeBlocksPlain) {
  const LimitCase& c = GetParam();
  SCOPED_TRACE(c.what);
  const auto tokens = highlightCode(c.language, c.code);
  ASSERT_EQ(tokens.has_value(), c.highlighted);
  if (tokens) expectWellFormed(*tokens, c.code);
}

INSTANTIATE_TEST_SUITE_P(Sizes, LimitCases, ::testing::ValuesIn(kLimitCases));

// Far into a large block the offsets still match the text: every comment after lines of
// three-byte characters, and the last keyword.
TEST_F(CodeHighlighting, OffsetsHoldAtTheEndOfALargeBlock) {
  // The first line has 8 002 characters, within the line limit, and the block comes to 400 008
  // bytes. By the last line, byte offsets are 52 000 ahead of character counts, so a mix-up of the
  // two cannot go unnoticed.
  const std::string code = "# " + repeated("日本語 ", 2'000) + "\n" + repeated("x = 'é' + 1  # ü\n", 20'000) + "pass\n";
  ASSERT_LE(code.size(), kMaxHighlightedCodeBytes);
  const auto tokens = highlightCode("python", code);
  ASSERT_TRUE(tokens.has_value());
  expectWellFormed(*tokens, code);
  std::size_t comments = 0;
  for (std::size_t at = code.find("# ü"); at != std::string::npos; at = code.find("# ü", at + 1)) {
    // Adds one for each match, so a general shift shows up as one wrong total instead of thousands
    // of failures.
    comments += styleCovering(*tokens, at, std::string_view("# ü").size()) == CodeStyle::Comment;
  }
  EXPECT_EQ(comments, 20'000u);
  EXPECT_EQ(styleCovering(*tokens, code.rfind("pass"), 4), CodeStyle::ControlFlow);
}

}  // namespace
}  // namespace wren
