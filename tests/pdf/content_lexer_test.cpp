// The content-stream lexer: tokens as written, strings and names as meant, inline images
// whole, and no read past the end on content cut anywhere.

#include <gtest/gtest.h>

#include "pdf/ContentLexer.h"

namespace wren::pdf {
namespace {

// Runs ContentLexer over short pieces of page content and compares the tokens with expected text.
// kinds() flattens a token run into one string and picks each label by the numeric value of
// t.kind, so kNames must stay in the enum's order. The last test drives the same next() loop over
// each prefix of a sample to hold the lexer to its input's bounds.
std::string kinds(std::string_view content) {
  ContentLexer lexer(content);
  std::string out;
  for (ContentToken t = lexer.next(); t.kind != ContentToken::End; t = lexer.next()) {
    static constexpr const char* kNames[] = {"end", "num", "name", "str", "op", "other"};
    out += std::string(kNames[t.kind]) + ":" + std::string(t.text) + " ";
  }
  return out;
}

TEST(ContentLexer, TokensAsWritten) {
  const struct {
    const char* content;
    const char* tokens;
  } cases[] = {
      {"1 0 0 -1 0 842 cm", "num:1 num:0 num:0 num:-1 num:0 num:842 op:cm "},
      {".0235 .2706 .6784 rg", "num:.0235 num:.2706 num:.6784 op:rg "},
      {"/F4 12.8 Tf", "name:/F4 num:12.8 op:Tf "},
      {"[<0057> -20 (a\\)b(c)) ] TJ", "other:[ str:<0057> num:-20 str:(a\\)b(c)) other:] op:TJ "},
      {"/Span<</ActualText(x)>>BDC", "name:/Span other:<< name:/ActualText str:(x) other:>> op:BDC "},
      {"% a comment\nq Q", "op:q op:Q "},
      {"BI /W 2 /H 1 ID \x01 EI\xFF EI Q", "other:BI /W 2 /H 1 ID \x01 EI\xFF EI op:Q "},
      {"(unclosed", "str:(unclosed "},
      {"<0a0b", "str:<0a0b "},
  };
  // In the inline image case the first EI is followed by \xFF, so it counts as image data and the
  // second EI ends the token.
  for (const auto& c : cases) EXPECT_EQ(kinds(c.content), c.tokens) << c.content;
}

TEST(ContentLexer, StringsAndNamesAsMeant) {
  // Spaces between hex digits are skipped and an odd last digit is padded with 0, so 1 becomes
  // 0x10. The explicit length keeps the leading NUL.
  EXPECT_EQ(ContentLexer::stringBytes("<00 57 1>"), std::string("\x00\x57\x10", 3));
  EXPECT_EQ(ContentLexer::stringBytes("(a\\n\\(\\101\\0b)"), std::string("a\n(A\0b", 6));
  EXPECT_EQ(ContentLexer::stringBytes("(line\\\nnext)"), "linenext");
  EXPECT_EQ(ContentLexer::nameText("/F#31"), "/F1");
  EXPECT_EQ(ContentLexer::nameText("/A#zz"), "/A#zz");
}

TEST(ContentLexer, ContentCutAnywhereEnds) {
  const std::string content = "q BT /F1 9 Tf [<00010002>-3(x\\)y)] TJ ET BI /W 1 ID xx EI Q";
  for (std::size_t cut = 0; cut <= content.size(); ++cut) {
    ContentLexer lexer(std::string_view(content).substr(0, cut));
    int tokens = 0;
    for (ContentToken t = lexer.next(); t.kind != ContentToken::End; t = lexer.next()) {
      ASSERT_LE(t.start + t.text.size(), cut);
      // The cap turns a lexer that stops advancing into a failure instead of an endless loop.
      ASSERT_LT(++tokens, 100);
    }
  }
}

}  // namespace
}  // namespace wren::pdf
