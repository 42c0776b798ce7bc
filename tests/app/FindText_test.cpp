// The text find searches: what a part of a page shows, folded; and counting matches in it.

#include "app/core/FindText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "markdown/HTMLRenderer.h"
#include "markdown/Model.h"

namespace wren {
namespace {

TEST(FindText, ShownTextOfHTML) {
  struct Case {
    const char* html;
    const char* shown;
  };
  const std::vector<Case> cases = {
      {"<p>Hello <em>World</em></p>\n", " hello world "},
      {"<h2 id=\"a-b\">A &amp; B &lt;c&gt; &quot;d&quot; &#65;&#x42;</h2>", " a & b <c> \"d\" ab "},
      // White space of any kind and amount is one space; a no-break space too.
      {"a\n\n\t b&nbsp;\xC2\xA0" "c", "a b c"},
      // Block elements and line breaks part words; inline ones do not.
      {"<li>one</li><li>two</li>x<br />y<span>z</span>", " one two x yz"},
      // Text the page does not show.
      {"<style>p { color: red }</style>a<!-- hidden -->b<script>x < y</script>c<textarea>t</textarea>",
       "abc"},
      {"<title>T</title><noscript><p>n</p></noscript>v", "v"},
      // Attribute values (quoted, with ">" in them) are not text.
      {"<a href=\"x>y\" title='t>u'>link</a>", "link"},
      // Case: simple lower case of any script; final sigma as sigma.
      {"\xC3\x84PFEL \xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3 \xCF\x82", "\xC3\xA4pfel \xCE\xBF\xCE\xB4\xCE\xBF\xCF\x83 \xCF\x83"},
      // A "<" that opens no tag, and an unknown reference, stay as they are.
      {"a < b &nosuch; c", "a < b &nosuch; c"},
  };
  for (const Case& c : cases) EXPECT_EQ(foldedShownText(c.html), c.shown) << c.html;
}

TEST(FindText, QueriesFoldAsTheText) {
  EXPECT_EQ(foldedQuery("Hello   World"), "hello world");
  EXPECT_EQ(foldedQuery("\xCE\xA3\xCE\xA3"), "\xCF\x83\xCF\x83");
  EXPECT_EQ(foldedQuery(""), "");
}

TEST(FindText, CountsMatchesWithoutOverlap) {
  EXPECT_EQ(countMatches("aaaa", "aa"), 2u);
  EXPECT_EQ(countMatches("abc abc ab", "abc"), 2u);
  EXPECT_EQ(countMatches("abc", ""), 0u);
  EXPECT_EQ(countMatches("", "a"), 0u);
}

// What the reader renders: a phrase written over emphasis, a soft line break and a link is
// found as the page shows it, and code, tables and footnotes count too.
TEST(FindText, RenderedDocumentsAreFoundAsShown) {
  const md::Markdown document = md::Markdown::parse(
      "# Title\n\nThe *quick*\nbrown [fox](https://x.org) jumps.[^1]\n\n"
      "| A | B |\n|---|---|\n| quick | brown |\n\n```\nquick\n```\n\n[^1]: A quick note.\n");
  const std::string text = foldedShownText(md::HTMLRenderer().render(document));
  EXPECT_EQ(countMatches(text, foldedQuery("the QUICK brown fox")), 1u);
  EXPECT_EQ(countMatches(text, foldedQuery("quick")), 4u);
  EXPECT_EQ(countMatches(text, foldedQuery("jumps.1")), 1u);  // the footnote's number follows
}

}  // namespace
}  // namespace wren
