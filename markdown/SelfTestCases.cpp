/*
 * Pins the renderer's output down to the byte: each row pairs a Markdown source with the HTML it
 * has to give, so a changed newline, attribute order or entity counts as a different result. The
 * rows go roughly by construct, from headings, code, quotes and lists through emphasis, links and
 * raw HTML to tables, task lists, bare links and footnotes, and end with odd inputs such as an
 * empty document, a byte order mark and CRLF line ends. The array is private here and is reached
 * through examples(), which copies nothing. All of it is constant, so it needs no setup and has no
 * order of calls.
 */
#include "markdown/SelfTestCases.h"

#include <array>

namespace wren::md::SelfTest {

namespace {

// The size is written out, so a new row needs it raised: too small does not compile, while too
// large leaves trailing rows of two empty views that look just like the deliberate empty-document
// row. A view built from a literal ends at the first NUL, so no row can hold that byte. Non-ASCII
// escapes match UTF-8 output only if the compiler encodes literals as UTF-8. Two table rows as
// samples: a header of two cells over a delimiter row of one stays a paragraph, because startTable
// refuses unequal counts; ":-:" beside "-----------:" gives center and right, from colons on both
// sides or only after the dashes.
constexpr std::array<Example, 87> kExamples{{
    {"# foo\n## foo\n### foo\n#### foo\n##### foo\n###### foo",
     "<h1>foo</h1>\n<h2>foo</h2>\n<h3>foo</h3>\n<h4>foo</h4>\n<h5>foo</h5>\n<h6>foo</h6>\n"},
    {"####### foo", "<p>####### foo</p>\n"},
    {"#5 bolt\n\n#hashtag", "<p>#5 bolt</p>\n<p>#hashtag</p>\n"},
    {"# foo ##################################\n##### foo ##", "<h1>foo</h1>\n<h5>foo</h5>\n"},
    {"### foo ### b", "<h3>foo ### b</h3>\n"},
    {"Foo *bar*\n=========\n\nFoo *bar*\n---------", "<h1>Foo <em>bar</em></h1>\n<h2>Foo <em>bar</em></h2>\n"},
    {"Foo\nbar\n---", "<h2>Foo\nbar</h2>\n"},
    {"***\n---\n___", "<hr />\n<hr />\n<hr />\n"},
    {"- foo\n***\n- bar", "<ul>\n<li>foo</li>\n</ul>\n<hr />\n<ul>\n<li>bar</li>\n</ul>\n"},
    {"Foo\n***\nbar", "<p>Foo</p>\n<hr />\n<p>bar</p>\n"},
    {"    a simple\n      indented code block", "<pre><code>a simple\n  indented code block\n</code></pre>\n"},
    {"\tfoo\tbaz\t\tbim", "<pre><code>foo\tbaz\t\tbim\n</code></pre>\n"},
    {"```\n<\n >\n```", "<pre><code>&lt;\n &gt;\n</code></pre>\n"},
    {"```ruby\ndef foo(x)\n  return 3\nend\n```",
     "<pre><code class=\"language-ruby\">def foo(x)\n  return 3\nend\n</code></pre>\n"},
    {"~~~~\naaa\n~~~\n~~~~", "<pre><code>aaa\n~~~\n</code></pre>\n"},
    {"```\nunclosed", "<pre><code>unclosed\n</code></pre>\n"},
    {"    chunk1\n\n    chunk2\n  \n \n \n    chunk3", "<pre><code>chunk1\n\nchunk2\n\n\n\nchunk3\n</code></pre>\n"},
    {"> # Foo\n> bar\n> baz", "<blockquote>\n<h1>Foo</h1>\n<p>bar\nbaz</p>\n</blockquote>\n"},
    {"> bar\nbaz\n> foo", "<blockquote>\n<p>bar\nbaz\nfoo</p>\n</blockquote>\n"},
    {"> - a\n> - b", "<blockquote>\n<ul>\n<li>a</li>\n<li>b</li>\n</ul>\n</blockquote>\n"},
    {"- foo\n- bar\n+ baz", "<ul>\n<li>foo</li>\n<li>bar</li>\n</ul>\n<ul>\n<li>baz</li>\n</ul>\n"},
    {"1. foo\n2. bar\n3) baz", "<ol>\n<li>foo</li>\n<li>bar</li>\n</ol>\n<ol start=\"3\">\n<li>baz</li>\n</ol>\n"},
    {"- foo\n\n- bar\n\n\n- baz",
     "<ul>\n<li>\n<p>foo</p>\n</li>\n<li>\n<p>bar</p>\n</li>\n<li>\n<p>baz</p>\n</li>\n</ul>\n"},
    {"- foo\n  - bar\n    - baz\n\n\n      bim",
     "<ul>\n<li>foo\n<ul>\n<li>bar\n<ul>\n<li>\n<p>baz</p>\n<p>bim</p>\n</li>\n</ul>\n</li>\n</ul>\n</li>\n</ul>\n"},
    {"- a\n- b\n\n  c\n- d",
     "<ul>\n<li>\n<p>a</p>\n</li>\n<li>\n<p>b</p>\n<p>c</p>\n</li>\n<li>\n<p>d</p>\n</li>\n</ul>\n"},
    {"- a\n  > b\n  ```\n  c\n  ```\n- d",
     "<ul>\n<li>a\n<blockquote>\n<p>b</p>\n</blockquote>\n<pre><code>c\n</code></pre>\n</li>\n<li>d</li>\n</ul>\n"},
    {"  - foo\n\n\tbar", "<ul>\n<li>\n<p>foo</p>\n<p>bar</p>\n</li>\n</ul>\n"},
    {"-\n  foo\n-\n  ```\n  bar\n  ```\n-\n      baz",
     "<ul>\n<li>foo</li>\n<li>\n<pre><code>bar\n</code></pre>\n</li>\n<li>\n<pre><code>baz\n</code></pre>\n</li>\n</ul>\n"},
    {"The number of windows in my house is\n14.  The number of doors is 6.",
     "<p>The number of windows in my house is\n14.  The number of doors is 6.</p>\n"},
    {"1. a\n\n   b\n2. c", "<ol>\n<li>\n<p>a</p>\n<p>b</p>\n</li>\n<li>\n<p>c</p>\n</li>\n</ol>\n"},
    {"- a\n - b\n  - c\n   - d\n    - e", "<ul>\n<li>a</li>\n<li>b</li>\n<li>c</li>\n<li>d\n- e</li>\n</ul>\n"},
    {"*foo bar*", "<p><em>foo bar</em></p>\n"},
    {"a * foo bar*", "<p>a * foo bar*</p>\n"},
    {"foo*bar*", "<p>foo<em>bar</em></p>\n"},
    {"_foo_bar", "<p>_foo_bar</p>\n"},
    {"snake_case_name", "<p>snake_case_name</p>\n"},
    {"**foo bar**", "<p><strong>foo bar</strong></p>\n"},
    {"*foo**bar**baz*", "<p><em>foo<strong>bar</strong>baz</em></p>\n"},
    {"***strong emph***", "<p><em><strong>strong emph</strong></em></p>\n"},
    {"*foo**bar*", "<p><em>foo**bar</em></p>\n"},
    {"foo***bar***baz", "<p>foo<em><strong>bar</strong></em>baz</p>\n"},
    {"**foo \"*bar*\" foo**", "<p><strong>foo &quot;<em>bar</em>&quot; foo</strong></p>\n"},
    {"*(*foo*)*", "<p><em>(<em>foo</em>)</em></p>\n"},
    {"__foo, __bar__, baz__", "<p><strong>foo, <strong>bar</strong>, baz</strong></p>\n"},
    {"~~Hi~~ Hello, ~there~ world!", "<p><del>Hi</del> Hello, <del>there</del> world!</p>\n"},
    {"`foo`", "<p><code>foo</code></p>\n"},
    {"`` foo ` bar ``", "<p><code>foo ` bar</code></p>\n"},
    {"`foo   bar \nbaz`", "<p><code>foo   bar  baz</code></p>\n"},
    {"\\*not emphasized*", "<p>*not emphasized*</p>\n"},
    {"&nbsp; &amp; &copy; &#35; &#X22;", "<p>\u00A0 &amp; \u00A9 # &quot;</p>\n"},
    {"foo  \nbaz", "<p>foo<br />\nbaz</p>\n"},
    {"foo\\\nbaz", "<p>foo<br />\nbaz</p>\n"},
    {"[link](/uri \"title\")", "<p><a href=\"/uri\" title=\"title\">link</a></p>\n"},
    {"[link](</my uri>)", "<p><a href=\"/my%20uri\">link</a></p>\n"},
    {"[link]()", "<p><a href=\"\">link</a></p>\n"},
    {"[foo]: /url \"title\"\n\n[foo]", "<p><a href=\"/url\" title=\"title\">foo</a></p>\n"},
    {"[Foo bar]\n\n[foo bar]: /url", "<p><a href=\"/url\">Foo bar</a></p>\n"},
    {"[\u1E9E]\n\n[SS]: /url", "<p><a href=\"/url\">\u1E9E</a></p>\n"},
    {"[foo][bar]\n\n[bar]: /url", "<p><a href=\"/url\">foo</a></p>\n"},
    {"[link [foo [bar]]](/uri)", "<p><a href=\"/uri\">link [foo [bar]]</a></p>\n"},
    {"*[foo*](/uri)", "<p>*<a href=\"/uri\">foo*</a></p>\n"},
    {"[foo *bar](baz*)", "<p><a href=\"baz*\">foo *bar</a></p>\n"},
    {"![foo](/url \"title\")", "<p><img src=\"/url\" alt=\"foo\" title=\"title\" /></p>\n"},
    {"![foo *bar*](train.jpg)", "<p><img src=\"train.jpg\" alt=\"foo bar\" /></p>\n"},
    {"[![badge](b.svg)](https://ci.example.org/wrenfold)",
     "<p><a href=\"https://ci.example.org/wrenfold\"><img src=\"b.svg\" alt=\"badge\" /></a></p>\n"},
    {"<http://www.example.org>", "<p><a href=\"http://www.example.org\">http://www.example.org</a></p>\n"},
    {"<reader@example.org>", "<p><a href=\"mailto:reader@example.org\">reader@example.org</a></p>\n"},
    {"[x](javascript:alert(1))", "<p><a href=\"#\">x</a></p>\n"},
    {"<div>\n*hello*\n</div>", "<div>\n*hello*\n</div>\n"},
    {"foo <b>bar</b>", "<p>foo <b>bar</b></p>\n"},
    {"<!-- foo -->\n\nbar", "<!-- foo -->\n<p>bar</p>\n"},
    {"<details>\n<summary>More</summary>\n\nHidden *text*\n\n</details>",
     "<details>\n<summary>More</summary>\n<p>Hidden <em>text</em></p>\n</details>\n"},
    {"| foo | bar |\n| --- | --- |\n| baz | bim |",
     "<div class=\"table-wrap\"><table>\n<thead>\n<tr>\n<th>foo</th>\n<th>bar</th>\n</tr>\n</thead>\n<tbody>\n"
     "<tr>\n<td>baz</td>\n<td>bim</td>\n</tr>\n</tbody>\n</table></div>\n"},
    {"| abc | defghi |\n:-: | -----------:\nbar | baz",
     "<div class=\"table-wrap\"><table>\n<thead>\n<tr>\n<th style=\"text-align: center\">abc</th>\n"
     "<th style=\"text-align: right\">defghi</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n"
     "<td style=\"text-align: center\">bar</td>\n<td style=\"text-align: right\">baz</td>\n</tr>\n</tbody>\n"
     "</table></div>\n"},
    {"| f\\|oo  |\n| ------ |\n| b `\\|` az |\n| b **\\|** im |",
     "<div class=\"table-wrap\"><table>\n<thead>\n<tr>\n<th>f|oo</th>\n</tr>\n</thead>\n<tbody>\n<tr>\n"
     "<td>b <code>|</code> az</td>\n</tr>\n<tr>\n<td>b <strong>|</strong> im</td>\n</tr>\n</tbody>\n"
     "</table></div>\n"},
    {"| abc | def |\n| --- | --- |\n| bar | baz |\n> bar",
     "<div class=\"table-wrap\"><table>\n<thead>\n<tr>\n<th>abc</th>\n<th>def</th>\n</tr>\n</thead>\n<tbody>\n"
     "<tr>\n<td>bar</td>\n<td>baz</td>\n</tr>\n</tbody>\n</table></div>\n<blockquote>\n<p>bar</p>\n"
     "</blockquote>\n"},
    {"| abc | def |\n| --- |\n| bar |", "<p>| abc | def |\n| --- |\n| bar |</p>\n"},
    {"- [ ] foo\n- [x] bar",
     "<ul class=\"contains-task-list\">\n<li class=\"task-list-item\"><input type=\"checkbox\" disabled=\"\" /> "
     "foo</li>\n<li class=\"task-list-item\"><input type=\"checkbox\" checked=\"\" disabled=\"\" /> bar</li>\n"
     "</ul>\n"},
    {"Visit www.wrenfold.org/help for more information.",
     "<p>Visit <a href=\"http://www.wrenfold.org/help\">www.wrenfold.org/help</a> for more information.</p>\n"},
    {"Visit www.wrenfold.org.", "<p>Visit <a href=\"http://www.wrenfold.org\">www.wrenfold.org</a>.</p>\n"},
    {"(Visit https://www.wrenfold.org/search?q=(word))",
     "<p>(Visit <a href=\"https://www.wrenfold.org/search?q=(word)\">https://www.wrenfold.org/search?q=(word)</a>)"
     "</p>\n"},
    {"reader@example.org", "<p><a href=\"mailto:reader@example.org\">reader@example.org</a></p>\n"},
    {"Hi[^1].\n\n[^1]: Note.",
     "<p>Hi<sup class=\"footnote-ref\"><a href=\"#fn-1\" id=\"fnref-1\">1</a></sup>.</p>\n"
     "<section class=\"footnotes\">\n<ol>\n<li id=\"fn-1\">\n<p>Note. <a href=\"#fnref-1\" "
     "class=\"footnote-backref\" aria-label=\"Back to text\">\u21A9</a></p>\n</li>\n</ol>\n</section>\n"},
    {"[^missing] stays text", "<p>[^missing] stays text</p>\n"},
    {"", ""},
    {"\uFEFF# BOM", "<h1>BOM</h1>\n"},
    {"line one\r\nline two\r\n", "<p>line one\nline two</p>\n"},
}};

}  // namespace

// The span points at the constant array and its views at string literals, so the result and
// anything taken from it stay valid for the whole run of the program. Rows come in table order,
// and the span's length is the array's declared size, not the number of rows filled in. Because
// the expected HTML carries no heading ids, rendered output has to lose its ids before it is
// compared: "# foo" is listed as a bare h1 element even where the renderer adds an anchor.
std::span<const Example> examples() { return kExamples; }

}  // namespace wren::md::SelfTest
