// The reader's own style sheet: refused whole when it cannot be read as a sheet, cleaned of
// everything that would reach past the document's folder when it can.

#include "app/core/UserStyleSheet.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace wren {
namespace {

// Braces and comment openers inside strings or comments do not count, and an escaped quote does
// not end a string, but a raw line break leaves it unclosed. The size limit is inclusive: exactly
// kUserStyleSheetLimit bytes pass, one more is refused.
TEST(UserStyleSheet, RefusesASheetThatCannotBeReadWhole) {
  struct Case {
    std::string css;
    std::string problem;
  };
  const Case cases[] = {
      {"h1 { color: red; }", ""},
      {"h1 { color: red;", "a brace is not closed"},
      {"h1 { color: red; } }", "a closing brace has no opening brace"},
      {"h1 { color: red; } /* note", "a comment is not closed"},
      {"h1::before { content: \"open; }", "a string is not closed"},
      {"h1::before { content: 'a\nb'; }", "a string is not closed"},
      {"h1::before { content: \"}\"; } /* { */", ""},
      {"h1::before { content: \"a\\\"b\"; }", ""},
      {"p { color: red; }\xFF", "it is not UTF-8 text"},
      {std::string(kUserStyleSheetLimit + 1, ' '), "it is larger than 1 MB"},
      {std::string(kUserStyleSheetLimit, ' '), ""},
      {"", ""},
  };
  // The failure message is cut to 60 characters so that the rows at the size limit do not flood
  // the log.
  for (const Case& c : cases) {
    const UserStyleSheet sheet = checkUserStyleSheet(c.css);
    EXPECT_EQ(sheet.problem, c.problem) << c.css.substr(0, 60);
    EXPECT_EQ(sheet.applied, c.problem.empty()) << c.css.substr(0, 60);
  }
}

// Judges the target alone, without its url( ) wrapper. A ".." counts as a whole path segment, also
// when percent-encoded or set off by backslashes: "a..b.png" passes, while "images/.." is refused
// although it climbs no higher than the folder itself. Scheme names match in either case and after
// leading spaces.
TEST(UserStyleSheet, KeepsOnlyURLsInsideTheDocumentsFolder) {
  struct Case {
    std::string target;
    bool allowed;
  };
  const Case cases[] = {
      {"data:image/png;base64,AAAA", true},
      {"  DATA:image/svg+xml,<svg/>", true},
      {"paper.png", true},
      {"images/paper.png?x=1#y", true},
      {"./paper.png", true},
      {"", true},
      {"http://example.com/a.png", false},
      {"HTTPS://example.com/a.png", false},
      {"//example.com/a.png", false},
      {"/etc/passwd", false},
      {"file:///etc/passwd", false},
      {"../secret.png", false},
      {"images/../../secret.png", false},
      {"images/..", false},
      {"%2e%2e/secret.png", false},
      {"images\\..\\secret.png", false},
      {"javascript:alert(1)", false},
      {"a\tb.png", false},
      {"a..b.png", true},
  };
  for (const Case& c : cases) EXPECT_EQ(userStyleURLAllowed(c.target), c.allowed) << c.target;
}

// A refused URL becomes "none", so the rest of its declaration survives. An import goes up to its
// own semicolon, not one inside its quoted name: "a;b.css" is removed whole.
TEST(UserStyleSheet, CleansImportsAndOutsideURLs) {
  struct Case {
    std::string css;
    std::string cleaned;
  };
  // The backslash rows guard against CSS escapes: \75 is "u" and \69 is "i", so a browser would
  // read url( and @import there. Turning the backslash into a space breaks the word. In a string,
  // "<\/style>" still means the same to CSS but no longer closes an HTML style element.
  const Case cases[] = {
      {"@import url(http://x/a.css);\nh1 { color: red; }", "\nh1 { color: red; }"},
      {"@IMPORT 'local.css' screen;h1{}", "h1{}"},
      {"@import \"a;b.css\";p{}", "p{}"},
      {"@imports-are-not-this {}", "@imports-are-not-this {}"},
      {"body { background: url(http://x/a.png) red; }", "body { background: none red; }"},
      {"body { background: URL( 'https://x/a.png' ); }", "body { background: none; }"},
      {"body { background: url(\"paper.png\"); }", "body { background: url(\"paper.png\"); }"},
      {"body { background: url(data:image/png;base64,AA); }", "body { background: url(data:image/png;base64,AA); }"},
      {"body { background: url(/etc/x.png); }", "body { background: none; }"},
      {"body { background: url(a b); }", "body { background: none; }"},
      {"body { background: url(http://x/a.png }", "body { background: none}"},
      {"h1::before { content: \"url(http://x)\"; }", "h1::before { content: \"url(http://x)\"; }"},
      {"/* url(http://x) @import 'a'; */", "/* url(http://x) @import 'a'; */"},
      {"p { b: myurl(http://x); }", "p { b: myurl(http://x); }"},
      {"p { background: \\75 rl(http://x/a.png); }", "p { background:  75 rl(http://x/a.png); }"},
      {"@\\69mport 'a.css';", "@ 69mport 'a.css';"},
      {"h1::after { content: \"</style><script>\"; }", "h1::after { content: \"<\\/style><script>\"; }"},
      {"@font-face { src: url(font.woff2), url(https://x/f.woff2); }", "@font-face { src: url(font.woff2), none; }"},
  };
  for (const Case& c : cases) {
    const UserStyleSheet sheet = checkUserStyleSheet(c.css);
    // Cleaning is not refusal: a sheet that lost an import or a URL still counts as applied.
    ASSERT_TRUE(sheet.applied) << c.css << ": " << sheet.problem;
    EXPECT_EQ(sheet.css, c.cleaned) << c.css;
  }
}

TEST(UserStyleSheet, AMissingFileIsAnEmptySheetAndAnUnreadableOneIsRefused) {
  const std::string folder = ::testing::TempDir() + "/user-style";
  std::filesystem::create_directories(folder);
  EXPECT_TRUE(readUserStyleSheet(folder + "/missing.css").applied);
  EXPECT_TRUE(readUserStyleSheet(folder + "/missing.css").css.empty());
  {
    // Both streams are temporaries, closed and flushed at the end of their statements, so the
    // reads below see complete files.
    std::ofstream(folder + "/big.css") << std::string(kUserStyleSheetLimit + 10, ' ');
    std::ofstream(folder + "/good.css") << "h1 { color: red; }";
  }
  EXPECT_EQ(readUserStyleSheet(folder + "/big.css").problem, "it is larger than 1 MB");
  EXPECT_EQ(readUserStyleSheet(folder + "/good.css").css, "h1 { color: red; }");
  // A folder exists but has no text to read, which sets it apart from the missing file above.
  const UserStyleSheet asFolder = readUserStyleSheet(folder);
  EXPECT_FALSE(asFolder.applied);
  EXPECT_NE(asFolder.problem.find("cannot be read"), std::string::npos) << asFolder.problem;
}

}  // namespace
}  // namespace wren
