// GitHub's additions as the engine parses and renders them: front matter, alerts, emoji
// shortcodes, highlighted code through the renderer's hook, and where headings start.

#include <gtest/gtest.h>

#include <string>

#include "markdown/FrontMatter.h"
#include "markdown/HTMLRenderer.h"
#include "markdown/Slugs.h"

namespace wren::md {
namespace {

// Parses and renders with default settings. No highlighter is set, so code blocks come out plain.
std::string html(std::string_view text) { return HTMLRenderer().render(Markdown::parse(text)); }

struct FrontMatterCase {
  const char* name;
  const char* text;
  bool frontMatter;
  const char* html;  // the rendered fragment, with any front matter table
};

class FrontMatterInDocument : public testing::TestWithParam<FrontMatterCase> {};

// Both checks use the same parsed document, so what the model reports and what is rendered can't
// drift apart.
TEST_P(FrontMatterInDocument, OnlyAMappingAtTheTopIsTakenOut) {
  const Markdown document = Markdown::parse(GetParam().text);
  EXPECT_EQ(document.frontMatter() != nullptr, GetParam().frontMatter);
  EXPECT_EQ(HTMLRenderer().render(document), GetParam().html);
}

// Accepted mappings become a table with the keys as headings; inner lists and mappings turn into
// nested lists and tables, and values are escaped. In a refused block nothing is swallowed: the
// first dashes render as a thematic break, and the closing dashes turn the line above them into a
// second-level heading. The id "a-" comes from "a: [", where the punctuation is dropped and the
// space becomes a hyphen.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrontMatterInDocument,
    testing::Values(
        FrontMatterCase{"mapping", "---\ntitle: Hello\n---\n# Body\n", true,
                        "<div class=\"front-matter table-wrap\"><table>\n<thead>\n<tr><th>title</th></tr>\n</thead>\n"
                        "<tbody>\n<tr><td>Hello</td></tr>\n</tbody>\n</table></div>\n<h1 id=\"body\">Body</h1>\n"},
        FrontMatterCase{"nested values escaped", "---\ntags: [a, <b>]\nauthor: {name: Ann}\n...\ntext\n", true,
                        "<div class=\"front-matter table-wrap\"><table>\n<thead>\n<tr><th>tags</th><th>author</th>"
                        "</tr>\n</thead>\n<tbody>\n<tr><td><ul><li>a</li><li>&lt;b&gt;</li></ul></td><td><table>\n"
                        "<thead>\n<tr><th>name</th></tr>\n</thead>\n<tbody>\n<tr><td>Ann</td></tr>\n</tbody>\n"
                        "</table></td></tr>\n</tbody>\n</table></div>\n<p>text</p>\n"},
        // CommonMark's own meaning stays for everything else.
        FrontMatterCase{"scalar is a setext heading", "---\nFoo\n---\nBar\n", false,
                        "<hr />\n<h2 id=\"foo\">Foo</h2>\n<p>Bar</p>\n"},
        FrontMatterCase{"unclosed", "---\ntitle: x\n", false, "<hr />\n<p>title: x</p>\n"},
        FrontMatterCase{"empty block", "---\n---\n", false, "<hr />\n<hr />\n"},
        FrontMatterCase{"yaml error", "---\na: [\n---\n", false, "<hr />\n<h2 id=\"a-\">a: [</h2>\n"},
        FrontMatterCase{"not on the first line", "\n---\ntitle: x\n---\n", false,
                        "<hr />\n<h2 id=\"title-x\">title: x</h2>\n"},
        FrontMatterCase{"thematic break later", "# T\n\n---\na: b\n---\n", false,
                        "<h1 id=\"t\">T</h1>\n<hr />\n<h2 id=\"a-b\">a: b</h2>\n"}),
    [](const auto& info) {
      std::string name = info.param.name;
      // GoogleTest allows only letters, digits and underscores here, so "yaml error" becomes
      // "yaml_error". Two names that differ only in such characters would clash. The cast is
      // needed because isalnum is undefined for negative char values.
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

TEST(FrontMatterInDocument, GivesTheTitleAndCountsLinesFromTheFileTop) {
  const Markdown document = Markdown::parse("---\ntitle: \" Front title \"\n---\n\n# Heading\n");
  // The quotes keep the spaces in the YAML value, yet the title comes out trimmed. It also wins
  // over the heading in the body.
  EXPECT_EQ(documentTitle(document), "Front title");
  ASSERT_EQ(document.headingLines().size(), 1u);
  EXPECT_EQ(document.headingLines()[0], 4u);
  // Front matter without a title leaves the choice to the first heading.
  EXPECT_EQ(documentTitle(Markdown::parse("---\nlayout: post\n---\n# Heading\n")), "Heading");
}

struct AlertCase {
  const char* name;
  const char* text;
  const char* html;
};

class Alerts : public testing::TestWithParam<AlertCase> {};

TEST_P(Alerts, RenderAsGitHubDoes) {
  const std::string out = html(GetParam().text);
  // The icon is long; compare the rest.
  std::string withoutIcon = out;
  // The 6 is the length of "</svg>", so the closing tag goes too. Output without an icon, as for
  // the plain quotes, is compared whole.
  if (const std::size_t svg = out.find("<svg"); svg != std::string::npos)
    withoutIcon.erase(svg, out.find("</svg>", svg) + 6 - svg);
  EXPECT_EQ(withoutIcon, GetParam().html);
}

// An alert needs a known kind, in any case, alone on the first line of a top-level quote, with
// content after it. Spaces after the marker do no harm. If one condition fails, the result is an
// ordinary blockquote that still shows the marker as text.
INSTANTIATE_TEST_SUITE_P(
    Cases, Alerts,
    testing::Values(
        AlertCase{"note", "> [!NOTE]\n> Read this.\n",
                  "<div class=\"markdown-alert markdown-alert-note\">\n<p class=\"markdown-alert-title\">Note</p>\n"
                  "<p>Read this.</p>\n</div>\n"},
        AlertCase{"any case, more blocks", "> [!warning]  \n>\n> - one\n",
                  "<div class=\"markdown-alert markdown-alert-warning\">\n<p class=\"markdown-alert-title\">Warning</p>\n"
                  "<ul>\n<li>one</li>\n</ul>\n</div>\n"},
        AlertCase{"marker alone stays a quote", "> [!TIP]\n",
                  "<blockquote>\n<p>[!TIP]</p>\n</blockquote>\n"},
        AlertCase{"unknown kind", "> [!INFO]\n> x\n", "<blockquote>\n<p>[!INFO]\nx</p>\n</blockquote>\n"},
        AlertCase{"text after the marker", "> [!NOTE] see\n> x\n",
                  "<blockquote>\n<p>[!NOTE] see\nx</p>\n</blockquote>\n"},
        AlertCase{"inside a list", "- > [!NOTE]\n  > x\n",
                  "<ul>\n<li>\n<blockquote>\n<p>[!NOTE]\nx</p>\n</blockquote>\n</li>\n</ul>\n"},
        AlertCase{"inside a quote", "> > [!NOTE]\n> > x\n",
                  "<blockquote>\n<blockquote>\n<p>[!NOTE]\nx</p>\n</blockquote>\n</blockquote>\n"}),
    [](const auto& info) {
      std::string name = info.param.name;
      for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return name;
    });

// The table above removes the icon before comparing, so this is where its presence is checked.
TEST(Alerts, CarryTheirIconAndKindInTheModel) {
  const Markdown document = Markdown::parse("> [!CAUTION]\n> Hot.\n");
  ASSERT_EQ(document.blocks().size(), 1u);
  EXPECT_EQ(document.blocks()[0].kind, Block::Kind::alert);
  EXPECT_EQ(document.blocks()[0].alertKind(), AlertKind::Caution);
  EXPECT_NE(html("> [!CAUTION]\n> Hot.\n").find("<svg"), std::string::npos);
}

// Replacement works on text, including text inside emphasis and links, but leaves code, raw tags
// and addresses alone. The expected emoji are written as UTF-8 bytes. A hex escape runs on as long
// as hex digits follow, so the character right after one must not be a digit or a letter from a to
// f.
TEST(EmojiShortcodesInText, BecomeEmojiOnlyInText) {
  const struct {
    const char* text;
    const char* html;
  } cases[] = {
      {"Done :tada:!", "<p>Done \xF0\x9F\x8E\x89!</p>\n"},
      {":+1: and :thumbsup:", "<p>\xF0\x9F\x91\x8D and \xF0\x9F\x91\x8D</p>\n"},
      {"*:smile:*", "<p><em>\xF0\x9F\x98\x84</em></p>\n"},
      {"[:tada:](x)", "<p><a href=\"x\">\xF0\x9F\x8E\x89</a></p>\n"},
      {":not_an_emoji: 10:30:00", "<p>:not_an_emoji: 10:30:00</p>\n"},
      {"`:tada:`", "<p><code>:tada:</code></p>\n"},
      {"<https://x.org/:tada:>", "<p><a href=\"https://x.org/:tada:\">https://x.org/:tada:</a></p>\n"},
      // The closing colon is punctuation after the address, not part of it.
      {"https://x.org/:tada:", "<p><a href=\"https://x.org/:tada\">https://x.org/:tada</a>:</p>\n"},
      {"a <span title=\":tada:\">", "<p>a <span title=\":tada:\"></p>\n"},
      {"```\n:tada:\n```", "<pre><code>:tada:\n</code></pre>\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(html(c.text), c.html) << c.text;
}

TEST(CodeHighlighterHook, WrapsTheRangesItGivesAndLeavesTheRestPlain) {
  std::vector<std::string> asked;
  // The callback notes each language it is asked about, so the test can also tell which blocks
  // were never offered.
  HTMLRenderer renderer({}, [&](std::string_view language, std::string_view code) {
    asked.emplace_back(language);
    // Each range is a start, a length and a class, counted in the code before escaping. In "if <x"
    // the range {3, 1} is the single "<", which comes out as "&lt;" inside its span.
    std::vector<HTMLRenderer::CodeSpan> spans{{0, 2, "hl-keyword"}, {3, 1, "hl-string"}};
    // Code under four bytes can't hold the range that starts at 3.
    if (code.size() < 4) spans.clear();
    spans.push_back({1, 1, "hl-bad"});  // out of order: ignored
    return spans;
  });
  EXPECT_EQ(renderer.render(Markdown::parse("```py\nif <x\n```\n\n```\nplain\n```\n")),
            "<pre><code class=\"language-py\"><span class=\"hl-keyword\">if</span> <span class=\"hl-string\">&lt;"
            "</span>x\n</code></pre>\n<pre><code>plain\n</code></pre>\n");
  EXPECT_EQ(asked, std::vector<std::string>{"py"});  // code without a language is not offered
}

TEST(HeadingLines, CountFromZeroInTheWholeSourceAcrossParallelRuns) {
  std::string text = "Title\n=====\n\n> # quoted\n\n- ## in a list\n\n```\n# not a heading\n```\n";
  const std::vector<std::uint32_t> first = {0, 3, 5};
  // Large enough to be parsed in runs by two threads.
  std::string large;
  std::vector<std::uint32_t> expected;
  std::uint32_t line = 0;
  // At 65 bytes a copy this makes 61,539 copies. Each one moves the expected lines on by ten, so a
  // run that counted from its own start instead of the top of the source would show up as a
  // mismatch.
  while (large.size() < 4'000'000) {
    for (const std::uint32_t at : first) expected.push_back(line + at);
    large += text;
    line += 10;
  }
  const Markdown document = Markdown::parse(large);
  // Must stay an assertion: std::equal below reads as many elements from the document as expected
  // holds, and would run past the end of a shorter list.
  ASSERT_EQ(document.headingLines().size(), expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), document.headingLines().begin()));
  // Footnote bodies are not in the document's flow.
  EXPECT_EQ(Markdown::parse("x[^1]\n\n[^1]: note\n\n    # In the note\n\n# After\n").headingLines().size(), 1u);
}

TEST(BlockLines, EachTopLevelBlockStartsOnItsLine) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::uint32_t> lines;
  };
  const Case cases[] = {
      {"every kind of block",
       "# Title\n\nA paragraph\nof two lines.\n\n```\ncode\n\nmore\n```\n\n- one\n\n- two\n\n> quote\n> more\n\n"
       "| a |\n|---|\n| 1 |\n\n---\n\n<div>\nhtml\n</div>\n\n    indented\n",
       {0, 2, 5, 11, 15, 18, 22, 24, 28}},
      {"only top-level blocks: nested ones are inside theirs", "> # quoted\n> text\n\n- item\n\n  nested\n", {0, 3}},
      {"definitions make no block", "[a]: /x\n\nText [a].\n", {2}},
      {"counted after front matter", "---\ntitle: x\n---\n\nFirst.\n\n## Second\n", {4, 6}},
      {"footnote bodies are not in the flow", "x[^1]\n\n[^1]: note\n\n    more note\n\nAfter.\n", {0, 6}},
  };
  for (const Case& c : cases) {
    const Markdown document = Markdown::parse(c.text);
    const std::vector<std::uint32_t> lines(document.blockLines().begin(), document.blockLines().end());
    EXPECT_EQ(lines, c.lines) << c.name;
    // The two lists run in parallel, with one line for each block at the same index.
    EXPECT_EQ(document.blockLines().size(), document.blocks().size()) << c.name;
  }
  // Across runs parsed by two threads, counted in the whole source.
  std::string large;
  std::vector<std::uint32_t> expected;
  // Each round adds six lines, with a heading on the first and a paragraph on the third, hence
  // line and line + 2.
  for (std::uint32_t line = 0; large.size() < 4'000'000; line += 6) {
    large += "## H\n\nText\nmore\n\n";
    large += "\n";
    expected.push_back(line);
    expected.push_back(line + 2);
  }
  const Markdown document = Markdown::parse(large);
  // The sizes must match before the element by element comparison, which takes its length from
  // expected alone.
  ASSERT_EQ(document.blockLines().size(), expected.size());
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), document.blockLines().begin()));
}

}  // namespace
}  // namespace wren::md
