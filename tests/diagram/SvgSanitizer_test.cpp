// The sanitiser that every drawn diagram passes before it enters a page: hostile pieces of
// SVG all removed, what Mermaid draws kept, ids confined to the diagram.

#include <gtest/gtest.h>

#include <string>

#include "diagram/SvgSanitizer.h"

namespace wren {
namespace {

// Matches the id that wrap() gives the root. An id that is the prefix, or starts with it as in
// wd1_flowchart-v2-pointEnd, stays as it is; others get "wd1-" in front.
constexpr std::string_view kPrefix = "wd1";

// Declares xlink on the root so that pieces with xlink:href are well-formed; with an undeclared
// prefix a case would test the parser's handling of namespace errors instead of the rule for
// links.
std::string wrap(const std::string& inner) {
  return "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" id=\"wd1\" "
         "viewBox=\"0 0 200 100\">" + inner + "</svg>";
}

// Turns a refusal into a text that holds none of the unwanted pieces. A case therefore passes its
// absent checks when the document is refused as a whole; one that must come through needs kept as
// well.
std::string clean(const std::string& svg) {
  const std::optional<SanitizedSvg> result = sanitizeSvg(svg, kPrefix);
  return result ? result->svg : "(refused)";
}

// Only the output is lower-cased before the search, so a capital letter in absent would never
// match and the check would prove nothing. kept is compared with its case as written, and an empty
// one is not checked.
struct Hostile {
  const char* what;
  std::string svg;
  std::vector<std::string> absent;  // lower-cased pieces that must not survive
  std::string kept = "";            // what must still be there
};

class HostilePieces : public testing::TestWithParam<Hostile> {};

std::string lower(std::string s) {
  // tolower is undefined for negative values other than EOF, and a plain char above 0x7F can be
  // negative, hence the step through unsigned char.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The output without the SVG namespace declaration every result starts with, whose address
// would otherwise match the pieces that must be gone.
std::string withoutNamespace(std::string out) {
  const std::string declaration = " xmlns=\"http://www.w3.org/2000/svg\"";
  // Erases the first declaration only. A second one further in would stay and be caught by the
  // cases that look for http.
  if (const std::size_t at = out.find(declaration); at != std::string::npos) out.erase(at, declaration.size());
  return out;
}

// Checks three things: the unwanted pieces are gone in upper or lower case, the harmless part
// named by kept is still there, and a second pass changes nothing.
TEST_P(HostilePieces, AreRemoved) {
  const Hostile& c = GetParam();
  const std::string out = clean(c.svg);
  for (const std::string& piece : c.absent) {
    EXPECT_EQ(lower(withoutNamespace(out)).find(piece), std::string::npos) << c.what << ": " << out;
  }
  if (!c.kept.empty()) {
    EXPECT_NE(out.find(c.kept), std::string::npos) << c.what << ": " << out;
  }
  // Whatever is left reads again as the same document.
  if (out != "(refused)") {
    // A second pass must not add to the first: wd1-introduction may not become
    // wd1-wd1-introduction, and &lt; may not become &amp;lt;. The placeholder for a refusal is no
    // SVG, so it is not passed in again.
    EXPECT_EQ(clean(out), out) << c.what;
  }
}

// 204800 characters, enough to go over the length allowed for one attribute. The path that carries
// it is expected back as a bare <path/>: the attribute goes and the element stays.
const std::string kHuge(200 * 1024, 'A');

// Several cases hide a piece behind a layer of encoding, so the check has to see the decoded
// value: &#106; and &#x73; are the j and s of javascript, and \72 in CSS is the r of url. In the
// nested entities each level is ten times the one before, 10, 100, 1000 and 10000 characters, so
// four references to d would give 40000. Style rules are dropped one by one: the rule with @import
// or url() goes, while #wd1 .b{stroke:blue} stays and is written with a closing semicolon.
INSTANTIATE_TEST_SUITE_P(
    Sanitiser, HostilePieces,
    testing::Values(
        Hostile{"script element", wrap("<script>alert(1)</script><rect width=\"5\"/>"), {"script", "alert"}, "<rect"},
        Hostile{"script in xlink namespace", wrap("<script xlink:href=\"http://x/a.js\"/><g/>"), {"script", "http"}},
        Hostile{"script from another namespace",
                wrap("<h:script xmlns:h=\"http://www.w3.org/1999/xhtml\">alert(1)</h:script>"), {"script", "alert"}},
        Hostile{"event attributes",
                wrap("<rect onclick=\"alert(1)\" onload=\"x()\" OnMouseOver=\"y()\" width=\"5\"/>"),
                {"onclick", "onload", "onmouseover", "alert"}, "width=\"5\""},
        Hostile{"foreignObject with HTML",
                wrap("<foreignObject><div xmlns=\"http://www.w3.org/1999/xhtml\"><img src=\"x\" "
                     "onerror=\"alert(1)\"/></div></foreignObject><text>kept</text>"),
                {"foreignobject", "img", "onerror", "div"}, "kept"},
        Hostile{"javascript: href", wrap("<a href=\"javascript:alert(1)\"><text>link</text></a>"),
                {"javascript", "href"}, "link"},
        Hostile{"javascript: href hidden by character references",
                wrap("<a xlink:href=\"&#106;ava&#x73;cript:alert(1)\"><text>t</text></a>"), {"javascript", "href"}},
        Hostile{"external href", wrap("<use href=\"http://example.com/a.svg#x\"/><use xlink:href=\"file:///etc/passwd#p\"/>"),
                {"http", "file:", "href"}},
        Hostile{"image", wrap("<image href=\"http://example.com/a.png\" width=\"9\"/>"), {"image", "http"}},
        Hostile{"data: href", wrap("<a href=\"data:text/html,<script>alert(1)</script>\"><g/></a>"), {"data:", "script"}},
        Hostile{"style element with url() and @import",
                wrap("<style>@import url(http://x/a.css); @import 'http://x/b.css'; #wd1 .a{fill:red;"
                     "background:url(http://x/p.png)} #wd1 .b{stroke:blue}</style>"),
                {"@import", "url(", "http"}, "#wd1 .b{stroke:blue;}"},
        Hostile{"style hiding url behind escapes", wrap("<style>#wd1 .a{background:u\\72l(http://x/a)}</style>"),
                {"http", "\\"}},
        Hostile{"style with image-set, @font-face and expression()",
                wrap("<style>#wd1 .a{background:image-set(\"http://x/a.png\" 1x)}"
                     "@font-face{font-family:f;src:url(http://x/f.woff)}#wd1 .b{width:expression(alert(1))}</style>"),
                {"http", "font-face", "expression", "image-set"}},
        Hostile{"style rules reaching the page", wrap("<style>body{display:none} #wd1 .x{fill:red} article, #wd1 p{color:red}</style>"),
                {"body", "article"}, "#wd1 .x{fill:red;}"},
        Hostile{"style attribute with url()", wrap("<rect style=\"fill:red;background-image:url(http://x/a)\"/>"),
                {"url(", "http"}, "fill:red;"},
        Hostile{"presentation attribute with url()",
                wrap("<rect fill=\"url(http://x/a#g)\" filter=\"url('https://x/f')\" cursor=\"url(http://x/c)\"/>"),
                {"url(", "http", "cursor"}},
        Hostile{"animation setting href",
                wrap("<a><animate attributeName=\"href\" to=\"javascript:alert(1)\"/><set attributeName=\"href\" "
                     "to=\"javascript:alert(2)\"/><text>t</text></a>"),
                {"animate", "set", "javascript"}},
        Hostile{"entity expanding to a script",
                "<!DOCTYPE svg [<!ENTITY x \"<script>alert(1)</script>\">]>" + wrap("<text>&x;</text>"),
                {"script", "alert", "entity"}},
        Hostile{"external entity", "<!DOCTYPE svg [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" + wrap("<text>&x;</text>"),
                {"root:", "file:", "entity"}},
        Hostile{"billion laughs",
                "<!DOCTYPE svg [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>" +
                    wrap("<text>&d;&d;&d;&d;</text>"),
                {"aaaa"}},
        Hostile{"huge attribute value", wrap("<path d=\"M0 0" + kHuge + "\"/><rect class=\"" + kHuge + "\"/>"),
                {"aaaa"}, "<path/>"},
        Hostile{"processing instruction and comment", wrap("<?xml-stylesheet href=\"http://x/a.css\"?><!-- hi --><g/>"),
                {"http", "hi", "xml-stylesheet"}},
        Hostile{"ids taken from the page", wrap("<g id=\"introduction\"/><use href=\"#introduction\"/>"),
                {"\"introduction\"", "\"#introduction\""}, "id=\"wd1-introduction\""},
        Hostile{"ids that are not plain names", wrap("<g id=\"a b\"/><g id=\"x&quot;onclick=&quot;y\"/>"),
                {"a b", "onclick"}, "<g/><g/></svg>"},
        Hostile{"HTML breaking out of the SVG", wrap("<text>&lt;/svg&gt;&lt;img src=x onerror=alert(1)&gt;</text>"),
                {"<img", "</svg><"}, "&lt;img"},
        Hostile{"xml:base and namespaced attributes",
                wrap("<g xml:base=\"http://x/\" xmlns:e=\"http://evil\" e:onclick=\"x\"><rect/></g>"),
                {"http://x", "evil", "onclick"}}));

// Here the document is refused as a whole, where the cases above lose only pieces. Well-formed XML
// is not enough: the root must be svg in the SVG namespace. In the last one C3 opens a two-byte
// UTF-8 sequence, but 28 is no continuation byte.
TEST(Sanitiser, RefusesWhatIsNoSvg) {
  for (const std::string& bad : {std::string(), std::string("not xml"), std::string("<svg><g></svg>"),
                                 std::string("<html xmlns=\"http://www.w3.org/1999/xhtml\"/>"),
                                 std::string("<svg/>"),  // no SVG namespace
                                 std::string("<svg xmlns=\"http://www.w3.org/2000/svg\">\xC3\x28</svg>")}) {
    EXPECT_FALSE(sanitizeSvg(bad, kPrefix).has_value()) << bad;
  }
}

// What Mermaid writes survives: its markers, styles scoped to its id, text and sizes.
TEST(Sanitiser, KeepsWhatMermaidDraws) {
  // The root has a relative width and a max-width, as Mermaid writes them, and its viewBox starts
  // at 4 4, so an offset mistaken for a size would show in the numbers below.
  const std::string svg =
      "<svg id=\"wd1\" width=\"100%\" xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
      "class=\"flowchart\" style=\"max-width: 638.5px;\" viewBox=\"4 4 638.5 185\" role=\"graphics-document document\" "
      "aria-roledescription=\"flowchart-v2\" aria-labelledby=\"chart-title-wd1\">"
      "<title id=\"chart-title-wd1\">Order flow</title><desc>How an order moves</desc>"
      "<style>#wd1{font-family:\"trebuchet ms\",verdana,arial,sans-serif;font-size:16px;fill:#333;}"
      "@keyframes dash{to{stroke-dashoffset:0;}}#wd1 .node rect{fill:#ECECFF;stroke:#9370DB;}"
      "#wd1 [data-look=\"neo\"].node circle{filter:drop-shadow(1px 2px 2px rgba(185, 185, 185, 1));}</style>"
      "<g><marker id=\"wd1_flowchart-v2-pointEnd\" viewBox=\"0 0 10 10\" refX=\"5\" orient=\"auto\">"
      "<path d=\"M 0 0 L 10 5 L 0 10 z\"/></marker><path marker-end=\"url(#wd1_flowchart-v2-pointEnd)\" d=\"M1 1\"/>"
      "<g class=\"node\" id=\"actor1\" data-look=\"neo\" transform=\"translate(88, 96.5)\"><text x=\"0\" y=\"-10.1\">"
      "<tspan font-weight=\"bold\">Start &amp; go</tspan></text></g></g></svg>";
  const std::optional<SanitizedSvg> result = sanitizeSvg(svg, kPrefix);
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->title, "Order flow");
  EXPECT_EQ(result->description, "How an order moves");
  EXPECT_EQ(result->roleDescription, "flowchart-v2");
  // The sizes are the third and fourth numbers of the viewBox, 638.5 and 185; 185 stands nowhere
  // else in the source, and width="100%" says nothing about pixels.
  EXPECT_DOUBLE_EQ(result->width, 638.5);
  EXPECT_DOUBLE_EQ(result->height, 185);
  const std::string& out = result->svg;
  // The root's attributes are written in a fixed order with the size in numbers. The relative
  // width and max-width must be gone, or they would compete with that size.
  EXPECT_TRUE(out.starts_with("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"638.5\" height=\"185\" id=\"wd1\"")) << out;
  EXPECT_EQ(out.find("max-width"), std::string::npos);
  EXPECT_EQ(out.find("100%"), std::string::npos);
  // An id and what refers to it have to change together: the title's id and aria-labelledby both
  // become wd1-chart-title-wd1, since wd1 at the end of a name is not a prefix. The marker already
  // starts with wd1, so its url(#...) stays too. @keyframes is kept although it has no #wd1
  // selector, and drop-shadow() although url() to an outside address is not.
  for (const char* piece : {"marker-end=\"url(#wd1_flowchart-v2-pointEnd)\"", "@keyframes dash{to{stroke-dashoffset:0;}}",
                            "#wd1 .node rect{fill:#ECECFF;stroke:#9370DB;}", "drop-shadow(1px 2px 2px rgba(185, 185, 185, 1))",
                            "id=\"wd1-actor1\"", "data-look=\"neo\"", "transform=\"translate(88, 96.5)\"",
                            "Start &amp; go", "aria-labelledby=\"wd1-chart-title-wd1\"", "<title id=\"wd1-chart-title-wd1\">"}) {
    EXPECT_NE(out.find(piece), std::string::npos) << piece << "\n" << out;
  }
}

TEST(Sanitiser, LimitsBoundTheWork) {
  // 300 groups around one rect, closed in balance, so that depth is the only thing unusual about
  // the document.
  std::string deep;
  for (int i = 0; i < 300; ++i) deep += "<g>";
  deep += "<rect/>";
  for (int i = 0; i < 300; ++i) deep += "</g>";
  // libxml2 refuses the deepest documents itself; ours stop at the limit.
  SvgLimits limits;
  limits.maxDepth = 10;
  limits.maxElements = 5;
  // The document has 8 elements, the root, three nested groups and four beside them, and is only 4
  // deep. So maxElements of 5 decides and maxDepth of 10 is not reached. Going over it cuts the
  // rest off; the result is still a document.
  const std::optional<SanitizedSvg> result = sanitizeSvg(wrap("<g><g><g/></g></g><g/><g/><g/><g/>"), kPrefix, limits);
  ASSERT_TRUE(result.has_value());
  std::size_t count = 0;
  // Counts each < that does not open an end tag, so <g/> and <g></g> both count once. The root is
  // one of the five.
  for (std::size_t at = result->svg.find('<'); at != std::string::npos; at = result->svg.find('<', at + 1))
    if (result->svg[at + 1] != '/') ++count;
  EXPECT_EQ(count, 5u) << result->svg;
  // Too much input is refused outright, unlike too many elements, which only shorten the result.
  limits.maxInput = 10;
  EXPECT_FALSE(sanitizeSvg(wrap("<g/>"), kPrefix, limits).has_value());
  // Runs with the default limits. Either a shortened result or a refusal will do, so the value is
  // thrown away; what matters is that the call comes back from such nesting.
  EXPECT_NO_FATAL_FAILURE((void)sanitizeSvg(wrap(deep), kPrefix));
}

}  // namespace
}  // namespace wren
