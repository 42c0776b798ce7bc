// The renderer on hand-built documents: exact output for each block and inline case.

#include <gtest/gtest.h>

#include "markdown/HTMLRenderer.h"
#include "markdown/ModelBuilder.h"

namespace wren::md {
namespace {

// One store for the values of every test here.
ModelBuilder& model() {
  // Created on first use and kept until the program exits, so blocks made through it do not
  // outlive their builder.
  static ModelBuilder builder;
  return builder;
}

std::vector<Inline> text(const char* s) { return {model().text(s)}; }

// Uses a new renderer for each call, so no heading ids or footnote counts carry over between
// cases.
std::string render(const std::vector<Block>& blocks, const std::vector<Footnote>& footnotes = {}) {
  return HTMLRenderer().render(model().document(blocks, footnotes));
}

// Without a value for checked the item is an ordinary one. Both true and false make it a task item
// with a checkbox, and only true sets the checked attribute.
MarkdownListItem item(const std::vector<Block>& blocks, std::optional<bool> checked = std::nullopt) {
  return model().item(blocks, checked);
}

// The start number has to be given for bullet lists too, but the expected output for those shows
// no trace of it.
Block list(bool ordered, long start, bool tight, const std::vector<MarkdownListItem>& items) {
  return model().list(ordered, start, tight, items);
}

Block paragraph(const std::vector<Inline>& inlines) { return model().paragraph(inlines); }
Block code(std::string_view language, std::string_view text) { return model().codeBlock(language, text); }

TEST(HTMLRenderer, EscapesOnlyTheFourCharacters) {
  EXPECT_EQ(HTMLRenderer::escape("a & b < c > d \" e ' f"), "a &amp; b &lt; c &gt; d &quot; e ' f");
  EXPECT_EQ(HTMLRenderer::escape("plain"), "plain");
  // U+0301 joins the "<" before it into one visible character, but a browser still reads the "<"
  // as markup, so it has to be escaped.
  EXPECT_EQ(HTMLRenderer::escape("<\xCC\x81"), "&lt;\xCC\x81");  // a combining mark after it
  // Every position within and across sixteen-byte blocks.
  for (std::size_t at = 0; at < 40; ++at) {
    // A std::string is used because a loop over the bare literal would also visit its terminating
    // NUL.
    for (const char special : std::string("&<>\"")) {
      // Forty bytes make two blocks of sixteen and a tail of eight. Position 15 is the last of the
      // first block, 16 the first of the second, and from 32 on the special character is in the
      // tail.
      std::string input(40, 'a');
      input[at] = special;
      const std::string entity = special == '&' ? "&amp;" : special == '<' ? "&lt;" : special == '>' ? "&gt;" : "&quot;";
      EXPECT_EQ(HTMLRenderer::escape(input), std::string(at, 'a') + entity + std::string(39 - at, 'a')) << at;
    }
  }
}

// The page is written through its own buffer, not through appendEscaped: texts of every
// short length, long texts with the four characters scattered, in runs (the largest
// growth: six bytes for one) and around the slice boundaries must come out the same.
TEST(HTMLRenderer, TextsEscapeAsAppendEscapedDoes) {
  std::string scattered;
  // 7919 leaves 14 when divided by 17, which shares no factor with 17, so every 17 steps visit
  // each character of the literal once, in mixed order: the text begins with &kheb>. Four bytes in
  // each 17 need escaping.
  for (std::size_t i = 0; i < 20000; ++i) scattered += "&<>\"abcdefghijklm"[(i * 7919) % 17];
  // The 9000 quotes grow to 54000 bytes. In the third text "<" is at offset 4095 and "&" at 8192,
  // on either side of multiples of 4096. In the last, the run of ">" covers offsets 15 to 47: one
  // byte before a block of sixteen, then two whole blocks.
  std::vector<std::string> texts = {
      scattered,
      std::string(9000, '"'),
      std::string(4095, 'a') + "<" + std::string(4096, 'b') + "&",
      std::string(15, 'x') + std::string(33, '>') + std::string(17, 'y'),
  };
  // Short texts with one special at each place: the tails of the block scan.
  for (std::size_t length = 1; length <= 40; ++length)
    for (std::size_t at = 0; at < length; ++at) texts.push_back(std::string(at, 'a') + "&" + std::string(length - at - 1, 'b'));
  for (const std::string& t : texts) {
    // Code blocks and paragraphs are both tried. The message gives only the size, since the texts
    // can be 20000 bytes long.
    EXPECT_EQ(render({code("", t)}), "<pre><code>" + HTMLRenderer::escape(t) + "</code></pre>\n") << t.size();
    // c_str would cut a text at a NUL, but none of these contains one.
    EXPECT_EQ(render({paragraph(text(t.c_str()))}), "<p>" + HTMLRenderer::escape(t) + "</p>\n") << t.size();
  }
}

TEST(HTMLRenderer, SafeURLBlocksScriptSchemesHoweverWritten) {
  struct Case {
    std::string address;
    std::string expected;
  };
  // White space and case are ignored only for the decision: an accepted address comes back as it
  // was, as "Mixed/Case Path" shows. The scheme counts only at the start, so "javascript:" inside
  // a path passes. Of the data addresses here, text/html is refused and image/png kept.
  const std::vector<Case> cases = {
      {"javascript:alert(1)", "#"},
      {"JavaScript:alert(1)", "#"},
      {"java\nscript:alert(1)", "#"},
      {" \tjavascript:x", "#"},
      {"java\xC2\xA0script:x", "#"},  // a no-break space is white space too
      {"VBScript:msgbox", "#"},
      {"data:text/html;base64,xyz", "#"},
      {"DATA:TEXT/HTML,x", "#"},
      {"data:image/png;base64,xyz", "data:image/png;base64,xyz"},
      {"https://example.com/javascript:", "https://example.com/javascript:"},
      {"Mixed/Case Path", "Mixed/Case Path"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(HTMLRenderer::safeURL(c.address), c.expected) << c.address;
}

TEST(HTMLRenderer, Blocks) {
  struct Case {
    const char* name;
    std::vector<Block> blocks;
    std::string expected;
  };
  std::vector<Case> cases;
  cases.push_back({"empty quote", {model().blockQuote({})}, "<blockquote>\n</blockquote>\n"});
  // The language ends up inside an attribute, so its quote has to be escaped or it would close the
  // class value.
  cases.push_back({"code with quoted language", {code("a\"b", "x < y\n")},
                   "<pre><code class=\"language-a&quot;b\">x &lt; y\n</code></pre>\n"});
  cases.push_back({"empty code", {code("", "")}, "<pre><code></code></pre>\n"});
  // The raw block has no line feed of its own. The renderer adds one so that the next block starts
  // on a new line.
  cases.push_back({"html without final line feed", {model().htmlBlock("<div>"), ModelBuilder::thematicBreak()},
                   "<div>\n<hr />\n"});
  // HTML numbers an ordered list from 1 by default, so a start of 0 has to be written out.
  cases.push_back({"ordered from zero", {list(true, 0, true, {item({paragraph(text("a"))})})},
                   "<ol start=\"0\">\n<li>a</li>\n</ol>\n"});
  cases.push_back({"loose item", {list(false, 1, false, {item({paragraph(text("foo"))})})},
                   "<ul>\n<li>\n<p>foo</p>\n</li>\n</ul>\n"});
  // Tightness drops the p tags only for the item's own paragraph. The paragraph inside the nested
  // quote keeps them.
  cases.push_back({"tight item with nested block",
                   {list(false, 1, true, {item({paragraph(text("a")), model().blockQuote({paragraph(text("b"))})})})},
                   "<ul>\n<li>a\n<blockquote>\n<p>b</p>\n</blockquote>\n</li>\n</ul>\n"});
  // The class is set on the list as well as on the item, and the space after the checkbox is
  // written even when nothing follows.
  cases.push_back({"task item with empty content", {list(false, 1, true, {item({}, true)})},
                   "<ul class=\"contains-task-list\">\n<li class=\"task-list-item\"><input type=\"checkbox\" "
                   "checked=\"\" disabled=\"\" /> </li>\n</ul>\n"});
  // There is no paragraph to hold the checkbox here, so it stands directly in the item and the
  // code block starts on a new line.
  cases.push_back({"task item starting with code",
                   {list(false, 1, true, {item({code("", "x\n")}, false)})},
                   "<ul class=\"contains-task-list\">\n<li class=\"task-list-item\"><input type=\"checkbox\" "
                   "disabled=\"\" /> \n<pre><code>x\n</code></pre>\n</li>\n</ul>\n"});
  // In a loose item the checkbox goes inside the paragraph. Placed before it, the box would be on
  // a line of its own above the text.
  cases.push_back({"loose task item",
                   {list(false, 1, false, {item({paragraph(text("t"))}, false)})},
                   "<ul class=\"contains-task-list\">\n<li class=\"task-list-item\">\n<p><input type=\"checkbox\" "
                   "disabled=\"\" /> t</p>\n</li>\n</ul>\n"});
  // Two header cells but one alignment: the second cell gets no style attribute. With no rows,
  // tbody is left out altogether.
  const Block noBody = model().table({TableAlignment::left}, {text("h"), text("extra")}, {});
  cases.push_back({"table without body, cell beyond alignments", {noBody},
                   "<div class=\"table-wrap\"><table>\n<thead>\n<tr>\n<th style=\"text-align: left\">h</th>\n"
                   "<th>extra</th>\n</tr>\n</thead>\n</table></div>\n"});
  for (const auto& c : cases) EXPECT_EQ(render(c.blocks), c.expected) << c.name;
}

TEST(HTMLRenderer, Inlines) {
  struct Case {
    const char* name;
    std::vector<Inline> inlines;
    std::string expected;
  };
  ModelBuilder& m = model();
  std::vector<Case> cases;
  cases.push_back({"image inside link",
                   {m.link("https://x.org", "", {m.image("b.svg", "", text("badge"))})},
                   "<p><a href=\"https://x.org\"><img src=\"b.svg\" alt=\"badge\" /></a></p>\n"});
  // An alt attribute can't hold markup, so only the text of the children is kept: "foo " and the
  // emphasised "bar" give "foo bar".
  cases.push_back({"image alt flattened, title escaped",
                   {m.image("a.png", "t\"", {m.text("foo "), m.container(Inline::Kind::emphasis, text("bar"))})},
                   "<p><img src=\"a.png\" alt=\"foo bar\" title=\"t&quot;\" /></p>\n"});
  cases.push_back({"script link", {m.link("JAVA\nSCRIPT:x", "", text("x"))}, "<p><a href=\"#\">x</a></p>\n"});
  // Raw HTML goes out as it stands, whereas the content of a code span is escaped.
  cases.push_back({"breaks and raw html",
                   {m.text("a"), ModelBuilder::softBreak(), m.html("<b>"), ModelBuilder::hardBreak(), m.code("<&>")},
                   "<p>a\n<b><br />\n<code>&lt;&amp;&gt;</code></p>\n"});
  cases.push_back({"strikethrough and strong",
                   {m.container(Inline::Kind::strikethrough, {m.container(Inline::Kind::strong, text("x"))})},
                   "<p><del><strong>x</strong></del></p>\n"});
  for (const auto& c : cases) EXPECT_EQ(render({paragraph(c.inlines)}), c.expected) << c.name;
}

TEST(HTMLRenderer, ImageSourceMappingAppliesAfterSafeURL) {
  ModelBuilder& m = model();
  const Markdown doc = m.document({paragraph({m.image("pic.png", "", {}), m.image("javascript:x", "", {})})});
  // The mapping gets the address after the check: for the second image it is given "#" and not the
  // script address. Its result is what ends up in src.
  HTMLRenderer renderer([](const std::string& s) { return "mapped:" + s; });
  EXPECT_EQ(renderer.render(doc), "<p><img src=\"mapped:pic.png\" alt=\"\" /><img src=\"mapped:#\" alt=\"\" /></p>\n");
}

TEST(HTMLRenderer, FootnoteReferencesAndSection) {
  // Ids have to be unique in a page, so the second reference to note 1 gets "fnref-1-2". The back
  // link leads to the first one, "fnref-1".
  const std::vector<Inline> refs = {ModelBuilder::footnoteReference(1), ModelBuilder::footnoteReference(1),
                                    ModelBuilder::footnoteReference(2)};
  // One note for each place the back link can go: at the end of a closing paragraph, in a new
  // paragraph after a code block, and in a new paragraph when the note is empty. Note 3 is listed
  // although nothing refers to it.
  const std::vector<Footnote> notes = {model().footnote(1, {paragraph(text("One."))}),
                                       model().footnote(2, {code("", "c\n")}), model().footnote(3, {})};
  const std::string html = render({paragraph(refs)}, notes);
  EXPECT_EQ(html,
            "<p><sup class=\"footnote-ref\"><a href=\"#fn-1\" id=\"fnref-1\">1</a></sup>"
            "<sup class=\"footnote-ref\"><a href=\"#fn-1\" id=\"fnref-1-2\">1</a></sup>"
            "<sup class=\"footnote-ref\"><a href=\"#fn-2\" id=\"fnref-2\">2</a></sup></p>\n"
            "<section class=\"footnotes\">\n<ol>\n"
            "<li id=\"fn-1\">\n<p>One. <a href=\"#fnref-1\" class=\"footnote-backref\" aria-label=\"Back to text\">"
            "\xE2\x86\xA9</a></p>\n</li>\n"
            "<li id=\"fn-2\">\n<pre><code>c\n</code></pre>\n<p><a href=\"#fnref-2\" class=\"footnote-backref\" "
            "aria-label=\"Back to text\">\xE2\x86\xA9</a></p>\n</li>\n"
            "<li id=\"fn-3\">\n<p><a href=\"#fnref-3\" class=\"footnote-backref\" aria-label=\"Back to text\">"
            "\xE2\x86\xA9</a></p>\n</li>\n"
            "</ol>\n</section>\n");
}

TEST(HTMLRenderer, EachRenderStartsFresh) {
  const Markdown doc =
      model().document({model().heading(1, text("Same")), paragraph({ModelBuilder::footnoteReference(1)})});
  HTMLRenderer renderer;
  const std::string first = renderer.render(doc);
  // The same renderer is used again on purpose. If the reference counts survived the first call,
  // the id here would be "fnref-1-2" and the outputs would differ.
  EXPECT_EQ(renderer.render(doc), first);
  EXPECT_NE(first.find("<h1 id=\"same\">Same</h1>"), std::string::npos);
  EXPECT_NE(first.find("id=\"fnref-1\""), std::string::npos);
}

TEST(HTMLRenderer, DeepNestingNeitherRecursesNorCrashes) {
  constexpr int depth = 100000;
  // A builder of its own, so that the 200000 nested values go away with this test and do not stay
  // in the shared store.
  ModelBuilder m;
  Block quote = m.paragraph({m.text("deep")});
  for (int i = 0; i < depth; ++i) quote = m.blockQuote({quote});
  Inline emphasis = m.text("x");
  for (int i = 0; i < depth; ++i) emphasis = m.container(Inline::Kind::emphasis, {emphasis});
  // The heading id comes from the text "x" under all the emphasis layers, so making the id has to
  // cope with the depth as well as writing the tags.
  const std::string html = HTMLRenderer().render(m.document({quote, m.heading(2, {emphasis})}));
  EXPECT_NE(html.find("<p>deep</p>"), std::string::npos);
  EXPECT_NE(html.find("<h2 id=\"x\">"), std::string::npos);
}

TEST(HTMLRendererPage, WrapsFragmentAndEscapesOnlyTitle) {
  // The fragment and the style sheet are inserted as they are, so a caller has to pass finished
  // HTML and CSS. Only the title is plain text: "a & b" stays, "R&D" becomes "R&amp;D".
  const std::string page = HTMLRenderer::page("<p>a & b</p>\n", "R&D <notes>", "p { color: red; }");
  EXPECT_EQ(page,
            "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
            "<meta name=\"color-scheme\" content=\"light dark\">\n<title>R&amp;D &lt;notes&gt;</title>\n<style>\n"
            "p { color: red; }\n</style>\n</head>\n<body>\n<article class=\"markdown-body\">\n<p>a & b</p>\n\n"
            "</article>\n</body>\n</html>");
  // The page adds a line feed after the fragment, so an empty one leaves a blank line.
  EXPECT_NE(HTMLRenderer::page("", "t", "").find("<article class=\"markdown-body\">\n\n</article>"), std::string::npos);
}

}  // namespace
}  // namespace wren::md
