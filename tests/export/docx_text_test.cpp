// Text helpers of the Word export: bookmark names, HTML readings, URLs.

#include <gtest/gtest.h>

#include "export/DocxText.h"
#include "export/Url.h"
#include "export/XmlCheck.h"

namespace wren {
namespace {

// Pins exact results of the text functions on fixed inputs: bookmark names, image sources and
// visible text from HTML, grapheme counts, URL handling and XML checks. The tests share no state
// and can run in any order. The larger ones walk a table of input and expected output and print
// the input when a row fails. Functions that can refuse their input return something that tests
// false, so EXPECT_FALSE there means refusal.
TEST(BookmarkName, KeepsAsciiLettersAndDigits) {
  EXPECT_EQ(bookmarkName("lists"), "_lists");
  EXPECT_EQ(bookmarkName(""), "_");
  // One underscore replaces one character, not one byte: the two bytes of the u-umlaut give a
  // single underscore after the leading one, and the hyphen gives another.
  EXPECT_EQ(bookmarkName("\xC3\xBC" "ber-uns"), "__ber_uns");
  EXPECT_EQ(bookmarkName("\xF0\x9F\x98\x80x"), "__x");
  // The limit of 40 includes the leading underscore, so at most 39 characters of the heading
  // survive.
  EXPECT_EQ(bookmarkName(std::string(100, 'z')).size(), 40u);
}

TEST(ImageSources, FindsEverySrcAsWritten) {
  // Values come back undecoded, so &amp; stays as it is, and an empty src still yields an entry. A
  // quote that never closes is read as part of an unquoted value, which is why "unclosed keeps its
  // leading quote.
  const std::vector<std::pair<std::string, std::vector<std::string>>> cases = {
      {"<img src=\"a.png\" alt=x>", {"a.png"}},
      {"<IMG alt='y' SRC = 'b c.png'><img src=d.png>", {"b c.png", "d.png"}},
      {"<img data-src=\"first\" src=\"second\">", {"first"}},  // a hyphen ends a word
      {"<img xsrc=\"no\" src=\"yes\">", {"yes"}},
      {"<imgx src=\"no\"><image src=\"no\">", {}},
      {"<img alt=\"x\">text src=\"no\"", {}},
      {"<img src=\"unclosed>", {"\"unclosed"}},
      {"<img src=\"&amp;\"><img src=''>", {"&amp;", ""}},
      {"<img\nsrc=\"nl.png\"/>", {"nl.png"}},
  };
  for (const auto& [html, expected] : cases) EXPECT_EQ(imageSources(html), expected) << html;
}

TEST(HtmlText, KeepsWhatAReaderSees) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"<p>Hello   <b>world</b></p>", "Hello world"},
      {"a<br>b<BR/>c<br />d", "a\nb\nc\nd"},
      {"x<!-- hidden <br> -->y", "xy"},
      {"<div>\n\n  </div>", ""},
      {"Fish &amp; chips &hellip; \\*", "Fish & chips \xE2\x80\xA6 *"},
      {"a <> b", "a <> b"},
      {"unclosed <tag", "unclosed <tag"},
      {"\tone\t two \n\n three ", "one two\nthree"},
  };
  for (const auto& [html, expected] : cases) EXPECT_EQ(htmlText(html), expected) << html;
}

TEST(GraphemeCount, CountsUserPerceivedCharacters) {
  EXPECT_EQ(graphemeCount("abc", 60), 3u);
  EXPECT_EQ(graphemeCount("e\xCC\x81", 60), 1u);                      // e + combining acute
  EXPECT_EQ(graphemeCount("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", 60), 1u);  // a flag
  // The second argument caps the count: 100 letters report 60.
  EXPECT_EQ(graphemeCount(std::string(100, 'a'), 60), 60u);
}

TEST(Url, ResolvesReferencesAgainstAFolder) {
  const std::string base = "file:///home/me/docs/";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"pic.png", "file:///home/me/docs/pic.png"},
      {"../up.png", "file:///home/me/up.png"},
      {"./a/./b/../c.png", "file:///home/me/docs/a/c.png"},
      {"/abs.png", "file:///abs.png"},
      {"//host/x", "file://host/x"},
      {"?q", "file:///home/me/docs/?q"},
      {"#frag", "file:///home/me/docs/#frag"},
      {"HTTPS://Example.org/a/../b", "HTTPS://Example.org/b"},
      {"caf\xC3\xA9.png", "file:///home/me/docs/caf%C3%A9.png"},
  };
  for (const auto& [reference, expected] : cases) EXPECT_EQ(url::resolve(base, reference), expected) << reference;
  // A raw space is refused, although the e-acute above is accepted and escaped as its two UTF-8
  // bytes.
  EXPECT_FALSE(url::resolve(base, "has space.png"));
  EXPECT_FALSE(url::resolve(base, "bad%zz"));
  // The base must itself be absolute.
  EXPECT_FALSE(url::resolve("relative/", "x"));
}

TEST(Url, FilePathsAndDecoding) {
  EXPECT_EQ(url::filePath("file:///tmp/a%20b.png"), "/tmp/a b.png");
  EXPECT_EQ(url::filePath("file://localhost/tmp/x"), "/tmp/x");
  EXPECT_FALSE(url::filePath("file://elsewhere/tmp/x"));
  EXPECT_FALSE(url::filePath("https://example.org/x"));
  EXPECT_EQ(url::fileURLForDirectory("/tmp/my docs"), "file:///tmp/my%20docs/");
  EXPECT_EQ(url::percentDecoded("%C3%BCber"), "\xC3\xBC" "ber");
  // The escape is well formed, but the byte FF can't occur in UTF-8.
  EXPECT_FALSE(url::percentDecoded("%FF"));
  EXPECT_FALSE(url::percentDecoded("%4"));
  EXPECT_TRUE(url::isAbsolute("mailto:a@b.c"));
  EXPECT_FALSE(url::isAbsolute("notes.md"));
  // A scheme has to begin with a letter.
  EXPECT_FALSE(url::isAbsolute("1http://x"));
}

TEST(XmlCheck, ReportsErrorsAndReadsRunText) {
  // The function returns the error, so false means well formed.
  EXPECT_FALSE(xmlWellFormednessError("<a><b/></a>"));
  EXPECT_TRUE(xmlWellFormednessError("<a><b></a>"));
  EXPECT_TRUE(xmlWellFormednessError(""));
  // External entities are neither loaded nor substituted.
  const auto external = documentText(
      "<!DOCTYPE d [<!ENTITY e SYSTEM \"file:///etc/hostname\">]><w:document "
      "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:p><w:r><w:t>&e;x</w:t></w:r>"
      "</w:p></w:document>");
  ASSERT_TRUE(external);
  EXPECT_EQ(*external, "x\n");
  const auto text = documentText(
      "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body><w:p><w:r>"
      "<w:t>a</w:t><w:tab/><w:t xml:space=\"preserve\"> b</w:t></w:r><w:hyperlink><w:r><w:t>c</w:t></w:r>"
      "</w:hyperlink></w:p><w:p/><w:tbl><w:tr><w:tc><w:p><w:r><w:t>cell</w:t><w:br/></w:r></w:p></w:tc></w:tr>"
      "</w:tbl></w:body></w:document>");
  // The tab element gives \t, the hyperlink's run joins its paragraph, and each paragraph ends in
  // \n. The empty paragraph therefore adds a bare \n, and the cell ends in two: one for the break,
  // one for its paragraph.
  EXPECT_EQ(text, "a\t bc\n\ncell\n\n");
}

}  // namespace
}  // namespace wren
