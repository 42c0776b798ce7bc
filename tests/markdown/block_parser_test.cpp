/*
 * Checks the block parser by comparing text dumps of its tree with expected ones, by testing rules
 * that generated trees must satisfy, and by feeding it very deep or long input. The case tables
 * share one path: runCases passes each input to dump, which parses it, walks the tree from the
 * document and appends the footnote trees. References and footnotes are not part of the document
 * tree but members of the parser, so tests read them from the same parser object after parse. The
 * random tests use fixed seeds, so a failing document turns up again on the next run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "markdown/BlockParser.h"

namespace wren::md {
namespace {

using Kind = BlockNode::Kind;

// Makes newlines and tabs visible and puts the text in quotes, so that line breaks in a dump come
// only from nodes and table rows. Other bytes, NUL and UTF-8 sequences among them, pass through
// unchanged.
std::string escaped(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  return out + "\"";
}

// Gives a node's kind and the fields that matter for it, without its children. The last newline of
// the content is shown as stored, and expected strings must follow that: paragraphs and non-empty
// code keep it, while headings and HTML blocks end without one.
std::string describe(const BlockNode& n) {
  // Indexed by the numeric value of TableAlignment, so the order here must match the order of the
  // enumerators. A new enumerator needs a name here as well, or the lookup would run past the
  // array.
  static const char* const alignmentNames[] = {"none", "left", "center", "right"};
  switch (n.kind) {
    case Kind::document: return "document";
    case Kind::blockQuote: return "blockQuote";
    case Kind::list: {
      std::string s = n.list.bullet ? std::string("list bullet ") + static_cast<char>(n.list.bulletChar)
                                    : "list ordered " + std::to_string(n.list.start) + static_cast<char>(n.list.delimiter);
      return s + (n.list.tight ? " tight" : " loose");
    }
    case Kind::item: return "item";
    case Kind::paragraph: return "paragraph " + escaped(n.content);
    case Kind::heading: return "heading " + std::to_string(n.level) + " " + escaped(n.content);
    case Kind::code:
      return n.fenced ? "code fenced info=" + escaped(n.info) + " " + escaped(n.content) : "code " + escaped(n.content);
    case Kind::html: return "html " + std::to_string(n.htmlType) + " " + escaped(n.content);
    case Kind::thematicBreak: return "thematicBreak";
    case Kind::table: {
      // A table is the one kind that takes several lines. Its rows are not nodes, so they are
      // written here after embedded newlines, and dumpInto moves those lines to the right depth. A
      // bar closes each cell, which keeps an empty cell apart from a missing one.
      std::string s = "table";
      for (TableAlignment a : n.table->alignments) s += std::string(" ") + alignmentNames[static_cast<int>(a)];
      s += " |";
      for (const auto& c : n.table->headerCells) s += " " + escaped(c) + " |";
      for (const auto& row : n.table->rows) {
        s += "\n  row |";
        for (const auto& c : row) s += " " + escaped(c) + " |";
      }
      return s;
    }
    case Kind::footnote: return "footnote " + std::string(n.label);
  }
  return "?";
}

// One line per node, two spaces of indentation per level (table rows one deeper).
void dumpInto(std::string& out, const BlockNode* root, int baseDepth) {
  // An explicit stack of nodes and depths replaces recursion, so the nesting of the tree uses heap
  // memory instead of call stack.
  std::vector<std::pair<const BlockNode*, int>> stack{{root, baseDepth}};
  while (!stack.empty()) {
    auto [node, depth] = stack.back();
    stack.pop_back();
    std::string text = describe(*node);
    std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    // Indents the further lines of a table. The step skips the newline and the indentation just
    // inserted: at depth 1 the indent is two spaces, so a newline at 5 continues the search at 8.
    // Without the extra 1, depth 0 would find the same newline forever.
    for (std::size_t p = 0; (p = text.find('\n', p)) != std::string::npos; p += indent.size() + 1) {
      text.insert(p + 1, indent);
    }
    out += indent + text + "\n";
    // The stack returns the last entry first, so children are pushed from the back to come out in
    // document order, each followed by its own subtree.
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) stack.push_back({*it, depth + 1});
  }
}

// The tree, then each footnote definition (sorted by label) under "footnote".
std::string dump(std::string_view markdown) {
  BlockParser parser;
  const BlockNode* doc = parser.parse(markdown);
  std::string out;
  dumpInto(out, doc, 0);
  // Footnotes are copied out of the parser's container and sorted, so expected strings do not
  // depend on its iteration order. The order is that of strings, which puts label 10 before label
  // 2. Each one is dumped at depth 0, level with the document.
  std::vector<std::pair<std::string, const BlockNode*>> notes(parser.footnotes.begin(), parser.footnotes.end());
  std::sort(notes.begin(), notes.end());
  for (const auto& [label, node] : notes) dumpInto(out, node, 0);
  return out;
}

// The input is a std::string and not a C string because it may contain a NUL byte; the case with
// one passes its length of 3 explicitly.
struct Case {
  const char* name;
  std::string markdown;
  std::string tree;
};

void runCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // A failed EXPECT does not end the loop, so one run reports every failing case in the table,
    // each with its name and its escaped input.
    EXPECT_EQ(dump(c.markdown), c.tree) << c.name << "\ninput: " << escaped(c.markdown);
  }
}

// A lazy line lacks the container's markers yet continues an open paragraph inside it. Only
// paragraphs allow this: after > ``` the line foo closes the quote, and the fence in it, and
// becomes a paragraph of the document. Indented code cannot start on a lazy line, because it
// cannot interrupt a paragraph.
TEST(BlockParserCore, LinesTabsAndLaziness) {
  // Tabs run to the next multiple of four columns and may be used in part. In >\t\tfoo the first
  // tab covers columns 1 to 3 and the marker takes one of them; two columns remain, the second tab
  // adds four, and code takes four of the six, leaving two spaces before foo. The replacement
  // character's literal is split before b because a hex escape would otherwise take b as one more
  // digit.
  runCases({
      {"empty text", "", "document\n"},
      {"tab after > keeps its rest", ">\t\tfoo", "document\n  blockQuote\n    code \"  foo\\n\"\n"},
      {"lazy continuation", "> bar\nbaz\n> foo",
       "document\n  blockQuote\n    paragraph \"bar\\nbaz\\nfoo\\n\"\n"},
      {"lazy line in nested quote", ">> a\nb", "document\n  blockQuote\n    blockQuote\n      paragraph \"a\\nb\\n\"\n"},
      {"no lazy code", "> a\n    b", "document\n  blockQuote\n    paragraph \"a\\nb\\n\"\n"},
      {"lazy line does not continue a fence", "> ```\nfoo",
       "document\n  blockQuote\n    code fenced info=\"\" \"\"\n  paragraph \"foo\\n\"\n"},
      {"spaces-only line ends a paragraph", "aaa\n   \nbbb",
       "document\n  paragraph \"aaa\\n\"\n  paragraph \"bbb\\n\"\n"},
      {"spaces-only line kept in a fence", "```\n  \n\n```", "document\n  code fenced info=\"\" \"  \\n\\n\"\n"},
      {"blank first line ends an empty item", "-\n\n  foo",
       "document\n  list bullet - tight\n    item\n  paragraph \"foo\\n\"\n"},
      {"byte order mark", "\xEF\xBB\xBF# BOM", "document\n  heading 1 \"BOM\"\n"},
      {"NUL becomes U+FFFD", std::string("a\0b", 3), "document\n  paragraph \"a\xEF\xBF\xBD" "b\\n\"\n"},
      {"paragraph continuation drops indentation", "Foo\n    bar", "document\n  paragraph \"Foo\\nbar\\n\"\n"},
      {"tab inside list item content", "-\tfoo\n\n\tbar",
       "document\n  list bullet - loose\n    item\n      paragraph \"foo\\n\"\n      paragraph \"bar\\n\"\n"},
      {"partially used tab in code", "- a\n\n\t  b",
       "document\n  list bullet - loose\n    item\n      paragraph \"a\\n\"\n      code \"b\\n\"\n"},
      {"tab to code in item", "-\t\tfoo", "document\n  list bullet - tight\n    item\n      code \"  foo\\n\"\n"},
  });
}

TEST(BlockParserCore, LineEndingsGiveTheSameTree) {
  const std::string lf = "# A\nb\nc\n\n- x\n- y\n\n```\ncode\n```\n";
  std::string crlf, cr;
  // The three texts differ only in their line endings. If CR and LF of a pair counted as two
  // endings, a blank line would appear between the items x and y and turn the tight list into a
  // loose one.
  for (char c : lf) {
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    cr += c == '\n' ? '\r' : c;
  }
  EXPECT_EQ(dump(crlf), dump(lf));
  EXPECT_EQ(dump(cr), dump(lf));
  EXPECT_EQ(dump("a\r\n\r\nb"), dump("a\n\nb"));
  EXPECT_EQ(dump("a\n\rb"), dump("a\n\nb"));  // LF then CR: two line endings
  EXPECT_EQ(dump("a\n"), dump("a"));          // no extra empty line at the end
}

// After > foo, the line --- cannot underline the quoted paragraph because it lacks the marker. It
// closes the quote and becomes a thematic break of the document. A rule also wins over a list
// marker, so - - - is no nested list, and *** between two items splits them into two lists.
// Heading text loses its closing run of marks only when a space stands before that run.
TEST(BlockStarts, HeadingsAndBreaks) {
  runCases({
      {"seven marks", "####### foo", "document\n  paragraph \"####### foo\\n\"\n"},
      {"no space after marks", "#5 bolt\n\n#hashtag",
       "document\n  paragraph \"#5 bolt\\n\"\n  paragraph \"#hashtag\\n\"\n"},
      {"inner closing run stays", "### foo ### b", "document\n  heading 3 \"foo ### b\"\n"},
      {"long closing run", "# foo ##################################", "document\n  heading 1 \"foo\"\n"},
      {"closing run needs a space", "# foo#", "document\n  heading 1 \"foo#\"\n"},
      {"only marks", "### ###\n#", "document\n  heading 3 \"\"\n  heading 1 \"\"\n"},
      {"indented three", "   ## x  ", "document\n  heading 2 \"x\"\n"},
      {"heading interrupts paragraph", "a\n# b", "document\n  paragraph \"a\\n\"\n  heading 1 \"b\"\n"},
      {"thematic break with spaces", " - - -", "document\n  thematicBreak\n"},
      {"two marks are text", "--\n**", "document\n  paragraph \"--\\n**\\n\"\n"},
      {"break before list item", "- foo\n***\n- bar",
       "document\n  list bullet - tight\n    item\n      paragraph \"foo\\n\"\n  thematicBreak\n"
       "  list bullet - tight\n    item\n      paragraph \"bar\\n\"\n"},
      {"setext", "Foo\nbar\n---\nBaz\n===", "document\n  heading 2 \"Foo\\nbar\"\n  heading 1 \"Baz\"\n"},
      {"setext with inner space is text", "Foo\n= =", "document\n  paragraph \"Foo\\n= =\\n\"\n"},
      {"underline without paragraph", "---\n===",
       "document\n  thematicBreak\n  paragraph \"===\\n\"\n"},
      {"setext in a quote is lazy text", "> foo\n---",
       "document\n  blockQuote\n    paragraph \"foo\\n\"\n  thematicBreak\n"},
  });
}

// An opening fence indented by one space removes at most one space from each content line, so aaa
// after two spaces keeps one and an unindented aaa loses nothing. Five spaces after a bullet count
// as one for the marker and four for indented code. Blank lines between code chunks are kept, but
// those at the end are dropped, while the spaces after a on its own line stay.
TEST(BlockStarts, FencedAndIndentedCode) {
  runCases({
      {"backtick in backtick info", "``` aa ```\nfoo", "document\n  paragraph \"``` aa ```\\nfoo\\n\"\n"},
      {"backtick in tilde info", "~~~ aa ``` ~~~\nfoo\n~~~",
       "document\n  code fenced info=\"aa ``` ~~~\" \"foo\\n\"\n"},
      {"shorter run does not close", "~~~~\naaa\n~~~\n~~~~", "document\n  code fenced info=\"\" \"aaa\\n~~~\\n\"\n"},
      {"unclosed fence", "```\nunclosed", "document\n  code fenced info=\"\" \"unclosed\\n\"\n"},
      {"empty fence", "```\n```", "document\n  code fenced info=\"\" \"\"\n"},
      {"closing fence with text is content", "```\n``` x\n```", "document\n  code fenced info=\"\" \"``` x\\n\"\n"},
      {"fence indentation removed", " ```\n aaa\naaa\n  aaa\n```",
       "document\n  code fenced info=\"\" \"aaa\\naaa\\n aaa\\n\"\n"},
      {"info string unescaped", "```a\\*b  \n```", "document\n  code fenced info=\"a*b\" \"\"\n"},
      {"fence ends with container", "- ```\n  a\n- b",
       "document\n  list bullet - tight\n    item\n      code fenced info=\"\" \"a\\n\"\n    item\n"
       "      paragraph \"b\\n\"\n"},
      {"indented code keeps inner blanks", "    chunk1\n\n    chunk2\n  \n \n \n    chunk3",
       "document\n  code \"chunk1\\n\\nchunk2\\n\\n\\n\\nchunk3\\n\"\n"},
      {"trailing blank lines dropped", "    a  \n      \n\n", "document\n  code \"a  \\n\"\n"},
      {"indented code cannot interrupt a paragraph", "a\n    b", "document\n  paragraph \"a\\nb\\n\"\n"},
      {"five spaces after a marker", "-     foo", "document\n  list bullet - tight\n    item\n      code \"foo\\n\"\n"},
  });
}

// Kinds 1 to 5 run to a line that holds their end mark and take that whole line, as </SCRIPT>x
// shows, so blank lines do not end them. Kinds 6 and 7 stop at a blank line. Kind 7 also needs a
// complete tag alone on its line and cannot interrupt a paragraph, not even as a lazy line in a
// quote.
TEST(BlockStarts, HTMLBlocks) {
  runCases({
      {"kind 6 to the end", "<div>\n*hello*\n</div>", "document\n  html 6 \"<div>\\n*hello*\\n</div>\"\n"},
      {"kind 6 ends at a blank line", "<div>\na\n\nb", "document\n  html 6 \"<div>\\na\"\n  paragraph \"b\\n\"\n"},
      {"kind 6 interrupts a paragraph", "foo\n</div>\nbar",
       "document\n  paragraph \"foo\\n\"\n  html 6 \"</div>\\nbar\"\n"},
      {"kind 7 alone", "<b class=\"x\">\nfoo", "document\n  html 7 \"<b class=\\\"x\\\">\\nfoo\"\n"},
      {"kind 7 does not interrupt", "foo\n<b>\nbar", "document\n  paragraph \"foo\\n<b>\\nbar\\n\"\n"},
      {"kind 7 not lazily in a quote", "> foo\n<b>", "document\n  blockQuote\n    paragraph \"foo\\n<b>\\n\"\n"},
      {"kind 7 needs the whole line", "<b>x\n\n<a href='x'> \n", "document\n  paragraph \"<b>x\\n\"\n  html 7 \"<a href='x'>\"\n"},
      {"kind 1 ends at its end tag", "<script>\nfoo\n</SCRIPT>x\nbar",
       "document\n  html 1 \"<script>\\nfoo\\n</SCRIPT>x\"\n  paragraph \"bar\\n\"\n"},
      {"kind 1 ending on its first line", "<pre>x</pre>\nfoo", "document\n  html 1 \"<pre>x</pre>\"\n  paragraph \"foo\\n\"\n"},
      {"kind 1 keeps blank lines", "<style\n\na\n</style>", "document\n  html 1 \"<style\\n\\na\\n</style>\"\n"},
      {"kind 2", "<!-- a\n\nb -->\nc", "document\n  html 2 \"<!-- a\\n\\nb -->\"\n  paragraph \"c\\n\"\n"},
      {"kind 3", "<?php\necho 1;\n?>\nx", "document\n  html 3 \"<?php\\necho 1;\\n?>\"\n  paragraph \"x\\n\"\n"},
      {"kind 4", "<!DOCTYPE html>\nx", "document\n  html 4 \"<!DOCTYPE html>\"\n  paragraph \"x\\n\"\n"},
      {"kind 5", "<![CDATA[\nx\n]]>\ny", "document\n  html 5 \"<![CDATA[\\nx\\n]]>\"\n  paragraph \"y\\n\"\n"},
      {"indentation is content", "  <div>", "document\n  html 6 \"  <div>\"\n"},
      {"four spaces are code", "    <div>", "document\n  code \"<div>\\n\"\n"},
      {"not a tag", "<a\nb", "document\n  paragraph \"<a\\nb\\n\"\n"},
  });
}

// A blank line makes a list loose when it separates two items or two children of one item. In the
// sublist case it lies between b and c, both in the inner item, so the inner list is loose and the
// outer stays tight. Blank lines inside a fence or after the last item do not count.
TEST(BlockStarts, ListsAndTightness) {
  // A bare - under a paragraph is read as a setext underline, which gives heading 2; the star case
  // shows the list rule alone, as an empty item may not interrupt a paragraph. Ordered numbers
  // stop at nine digits, so the largest one, 999999999, still fits in a 32-bit int.
  runCases({
      {"bullet change", "- foo\n- bar\n+ baz",
       "document\n  list bullet - tight\n    item\n      paragraph \"foo\\n\"\n    item\n      paragraph \"bar\\n\"\n"
       "  list bullet + tight\n    item\n      paragraph \"baz\\n\"\n"},
      {"delimiter change", "1. foo\n2. bar\n3) baz",
       "document\n  list ordered 1. tight\n    item\n      paragraph \"foo\\n\"\n    item\n      paragraph \"bar\\n\"\n"
       "  list ordered 3) tight\n    item\n      paragraph \"baz\\n\"\n"},
      {"only 1 interrupts a paragraph",
       "The number of windows in my house is\n14.  The number of doors is 6.",
       "document\n  paragraph \"The number of windows in my house is\\n14.  The number of doors is 6.\\n\"\n"},
      {"1 interrupts a paragraph", "a\n1. b", "document\n  paragraph \"a\\n\"\n  list ordered 1. tight\n    item\n      paragraph \"b\\n\"\n"},
      {"empty item does not interrupt", "a\n-\nb", "document\n  heading 2 \"a\"\n  paragraph \"b\\n\"\n"},
      {"empty item does not interrupt (star)", "a\n*\nb", "document\n  paragraph \"a\\n*\\nb\\n\"\n"},
      {"ten digits", "1234567890. x", "document\n  paragraph \"1234567890. x\\n\"\n"},
      {"nine digits", "123456789) x", "document\n  list ordered 123456789) tight\n    item\n      paragraph \"x\\n\"\n"},
      {"blank between items", "- a\n- b\n\n- c",
       "document\n  list bullet - loose\n    item\n      paragraph \"a\\n\"\n    item\n      paragraph \"b\\n\"\n"
       "    item\n      paragraph \"c\\n\"\n"},
      {"trailing blank keeps tight", "- a\n- b\n\n",
       "document\n  list bullet - tight\n    item\n      paragraph \"a\\n\"\n    item\n      paragraph \"b\\n\"\n"},
      {"blank between children", "1. a\n\n   b",
       "document\n  list ordered 1. loose\n    item\n      paragraph \"a\\n\"\n      paragraph \"b\\n\"\n"},
      {"blank inside a sublist", "- a\n  - b\n\n    c\n- d",
       "document\n  list bullet - tight\n    item\n      paragraph \"a\\n\"\n      list bullet - loose\n"
       "        item\n          paragraph \"b\\n\"\n          paragraph \"c\\n\"\n    item\n      paragraph \"d\\n\"\n"},
      {"blank inside fenced code keeps tight", "- a\n  ```\n\n  ```\n- b",
       "document\n  list bullet - tight\n    item\n      paragraph \"a\\n\"\n      code fenced info=\"\" \"\\n\"\n"
       "    item\n      paragraph \"b\\n\"\n"},
      {"empty item then blank", "* a\n*\n\n* c",
       "document\n  list bullet * loose\n    item\n      paragraph \"a\\n\"\n    item\n    item\n      paragraph \"c\\n\"\n"},
      {"nested markers on one line", "- - 1. x",
       "document\n  list bullet - tight\n    item\n      list bullet - tight\n        item\n"
       "          list ordered 1. tight\n            item\n              paragraph \"x\\n\"\n"},
      {"blank lines end an item without content", "-\n\n\nfoo",
       "document\n  list bullet - tight\n    item\n  paragraph \"foo\\n\"\n"},
  });
}

// Containers, indentation and interruptions together, on classic examples.
TEST(BlockStarts, MixedExamples) {
  // Columns decide the nesting. In the case of tabs to nested lists, the contents of foo and bar
  // start at columns 3 and 5. On the third line the tab reaches column 4 and the space column 5,
  // so the marker of baz lies in the item of bar and opens a third list. In the case of one and
  // two, the second line has one column where the item needs two, so it leaves the list.
  runCases({
      {"tab to content column", "  - foo\n\n\tbar",
       "document\n  list bullet - loose\n    item\n      paragraph \"foo\\n\"\n      paragraph \"bar\\n\"\n"},
      {"tabs to nested lists", " - foo\n   - bar\n\t - baz",
       "document\n  list bullet - tight\n    item\n      paragraph \"foo\\n\"\n      list bullet - tight\n        item\n"
       "          paragraph \"bar\\n\"\n          list bullet - tight\n            item\n              paragraph \"baz\\n\"\n"},
      {"tab after ATX marks and in a break", "#\tFoo\n*\t*\t*\t", "document\n  heading 1 \"Foo\"\n  thematicBreak\n"},
      {"item with code and quote",
       "1.  A paragraph\n    with two lines.\n\n        indented code\n\n    > A block quote.",
       "document\n  list ordered 1. loose\n    item\n      paragraph \"A paragraph\\nwith two lines.\\n\"\n"
       "      code \"indented code\\n\"\n      blockQuote\n        paragraph \"A block quote.\\n\"\n"},
      {"too little indentation leaves the item", "- one\n\n two",
       "document\n  list bullet - tight\n    item\n      paragraph \"one\\n\"\n  paragraph \"two\\n\"\n"},
      {"list in nested quotes", "   > > 1.  one\n>>\n>>     two",
       "document\n  blockQuote\n    blockQuote\n      list ordered 1. loose\n        item\n          paragraph \"one\\n\"\n"
       "          paragraph \"two\\n\"\n"},
      {"quote markers count as indentation", ">>- one\n>>\n  >  > two",
       "document\n  blockQuote\n    blockQuote\n      list bullet - tight\n        item\n          paragraph \"one\\n\"\n"
       "      paragraph \"two\\n\"\n"},
      {"marker needs a space", "-one\n\n2.two", "document\n  paragraph \"-one\\n\"\n  paragraph \"2.two\\n\"\n"},
      {"wide ordered marker", "10) foo\n    - bar",
       "document\n  list ordered 10) tight\n    item\n      paragraph \"foo\\n\"\n      list bullet - tight\n        item\n"
       "          paragraph \"bar\\n\"\n"},
      {"headings in items", "- # Foo\n- Bar\n  ---\n  baz",
       "document\n  list bullet - tight\n    item\n      heading 1 \"Foo\"\n    item\n      heading 2 \"Bar\"\n"
       "      paragraph \"baz\\n\"\n"},
      {"blank lines inside a fence keep tight", "- a\n- ```\n  b\n\n\n  ```\n- c",
       "document\n  list bullet - tight\n    item\n      paragraph \"a\\n\"\n    item\n      code fenced info=\"\" \"b\\n\\n\\n\"\n"
       "    item\n      paragraph \"c\\n\"\n"},
      {"blank quote line keeps tight", "* a\n  > b\n  >\n* c",
       "document\n  list bullet * tight\n    item\n      paragraph \"a\\n\"\n      blockQuote\n        paragraph \"b\\n\"\n"
       "    item\n      paragraph \"c\\n\"\n"},
      {"blank after a sublist loosens the outer list", "* foo\n  * bar\n\n  baz",
       "document\n  list bullet * loose\n    item\n      paragraph \"foo\\n\"\n      list bullet * tight\n        item\n"
       "          paragraph \"bar\\n\"\n      paragraph \"baz\\n\"\n"},
      {"html around a paragraph", "<table><tr><td>\n<pre>\n**Hello**,\n\n_world_.\n</pre>\n</td></tr></table>",
       "document\n  html 6 \"<table><tr><td>\\n<pre>\\n**Hello**,\"\n  paragraph \"_world_.\\n</pre>\\n\"\n"
       "  html 6 \"</td></tr></table>\"\n"},
      {"kind 7 between blank lines", "<del>\n\n*foo*\n\n</del>",
       "document\n  html 7 \"<del>\"\n  paragraph \"*foo*\\n\"\n  html 7 \"</del>\"\n"},
      {"multi-line kind 6 start", "<div id=\"foo\"\n  class=\"bar\">\n</div>",
       "document\n  html 6 \"<div id=\\\"foo\\\"\\n  class=\\\"bar\\\">\\n</div>\"\n"},
      {"html in a quote", "> <div>\n> foo\n\nbar", "document\n  blockQuote\n    html 6 \"<div>\\nfoo\"\n  paragraph \"bar\\n\"\n"},
      {"comment ends on its line", "<!-- foo -->*bar*\n*baz*", "document\n  html 2 \"<!-- foo -->*bar*\"\n  paragraph \"*baz*\\n\"\n"},
      {"headings around indented code", "# Heading\n    foo\nHeading\n------\n    foo\n----",
       "document\n  heading 1 \"Heading\"\n  code \"foo\\n\"\n  heading 2 \"Heading\"\n  code \"foo\\n\"\n  thematicBreak\n"},
      {"closing fence indented four is content", "```\naaa\n    ```", "document\n  code fenced info=\"\" \"aaa\\n    ```\\n\"\n"},
      {"fence in a quote ends with it", "> ```\n> aaa\n\nbbb",
       "document\n  blockQuote\n    code fenced info=\"\" \"aaa\\n\"\n  paragraph \"bbb\\n\"\n"},
      {"lazy underline stays text", "> foo\nbar\n===", "document\n  blockQuote\n    paragraph \"foo\\nbar\\n===\\n\"\n"},
      {"indented underline is text", "Foo\n    ---", "document\n  paragraph \"Foo\\n---\\n\"\n"},
      {"table takes a plain line as a row", "| abc | def |\n| --- | --- |\n| bar | baz |\nbar\n\nbar",
       "document\n  table none none | \"abc\" | \"def\" |\n    row | \"bar\" | \"baz\" |\n    row | \"bar\" | \"\" |\n"
       "  paragraph \"bar\\n\"\n"},
  });
}

// Definitions are taken from the front of a paragraph when it is finished, and one that follows
// other text stays text. If nothing remains, the paragraph vanishes. That also decides underlines:
// after [foo]: /url alone, === has nothing to underline and becomes text, while --- becomes a
// thematic break. Footnote labels are upper-cased, a repeated label keeps the first note, and
// later blocks of a note need four columns of indentation.
TEST(BlockFinalize, DefinitionsAndFootnotes) {
  runCases({
      {"definition paragraph disappears", "[foo]: /url \"title\"\n\n[foo]", "document\n  paragraph \"[foo]\\n\"\n"},
      {"definition then text", "[foo]: /url\nbar", "document\n  paragraph \"bar\\n\"\n"},
      {"several definitions", "[a]: /a\n[b]: /b\n[c]: /c", "document\n"},
      {"not a definition", "[foo]\nbar", "document\n  paragraph \"[foo]\\nbar\\n\"\n"},
      {"link paragraph is text", "[a](/u) b", "document\n  paragraph \"[a](/u) b\\n\"\n"},
      {"escaped bracket in a label", "[a\\]b]: /u\nc", "document\n  paragraph \"c\\n\"\n"},
      {"escaped bracket then colon", "[a\\]: /u", "document\n  paragraph \"[a\\\\]: /u\\n\"\n"},
      {"bracket inside a label", "[a[b]: /u", "document\n  paragraph \"[a[b]: /u\\n\"\n"},
      {"label over two lines", "[a\nb]: /u\nc", "document\n  paragraph \"c\\n\"\n"},
      {"definition after a link line stays", "[a](/u)\n[b]: /v", "document\n  paragraph \"[a](/u)\\n[b]: /v\\n\"\n"},
      {"setext under definitions only is text", "[foo]: /url\n===", "document\n  paragraph \"===\\n\"\n"},
      {"setext under definition and text", "[foo]: /url\nbar\n===", "document\n  heading 1 \"bar\"\n"},
      {"thematic break under definitions only", "[foo]: /url\n---", "document\n  thematicBreak\n"},
      {"footnote definition", "[^1]: Note.", "document\nfootnote 1\n  paragraph \"Note.\\n\"\n"},
      {"footnote label normalised", "[^Ab]: x", "document\nfootnote AB\n  paragraph \"x\\n\"\n"},
      {"label with a space is text", "[^a b]:", "document\n  paragraph \"[^a b]:\\n\"\n"},
      {"empty label is text", "[^]:", "document\n  paragraph \"[^]:\\n\"\n"},
      {"first definition wins", "[^n]: first\n[^n]: second", "document\nfootnote N\n  paragraph \"first\\n\"\n"},
      {"footnote continuation and laziness", "[^x]: a\n\n    b\nc",
       "document\nfootnote X\n  paragraph \"a\\n\"\n  paragraph \"b\\nc\\n\"\n"},
      {"footnote ends", "[^x]: a\n\nc", "document\n  paragraph \"c\\n\"\nfootnote X\n  paragraph \"a\\n\"\n"},
      {"footnote with a tab", "[^x]:\tcode?", "document\nfootnote X\n  paragraph \"code?\\n\"\n"},
  });
}

// Leaf text is either a stretch of the input or copied line by line into chunked
// storage; long leaves of either kind keep every byte in order.
TEST(BlockParserCore, LongLeavesKeepEveryByte) {
  struct Shape {
    const char* name;
    const char* linePrefix;  // before each line's text
    const char* lineEnd;
    Kind kind;
  };
  // Only the plain paragraph has content equal to its input byte for byte. The other shapes must
  // lose a marker, a carriage return or four spaces on every line, so their content cannot be one
  // stretch of the input.
  const std::vector<Shape> shapes = {
      {"plain paragraph", "", "\n", Kind::paragraph},
      {"quoted paragraph", "> ", "\n", Kind::paragraph},
      {"CRLF paragraph", "", "\r\n", Kind::paragraph},
      {"indented code", "    ", "\n", Kind::code},
  };
  for (const Shape& shape : shapes) {
    std::string input;
    std::string expected;
    for (int i = 0; i < 30000; ++i) {
      const std::string text = "line" + std::to_string(i);
      input += shape.linePrefix + text + shape.lineEnd;
      expected += text + "\n";
    }
    BlockParser parser;
    // Leaf content may point into the input, which therefore has to stay alive and unchanged while
    // the nodes are read. Going down through the last child reaches the leaf in each shape, also
    // the paragraph inside the quote.
    const BlockNode* node = parser.parse(input);
    while (!node->children.empty()) node = node->children.back();
    EXPECT_EQ(node->kind, shape.kind) << shape.name;
    // A plain truth check keeps a failure short; EXPECT_EQ would print both texts, each 288,890
    // bytes long.
    EXPECT_TRUE(node->content == expected) << shape.name;
  }
}

TEST(BlockParserCore, DefinitionsAreRecorded) {
  BlockParser parser;
  // Reference labels are compared after runs of spaces are collapsed and letters upper-cased. Both
  // spellings therefore become FOO BAR, and the first definition keeps the entry.
  parser.parse("[Foo  Bar]: /one 'T'\n[foo bar]: /two\n\n[^n]: x");
  ASSERT_EQ(parser.references.size(), 1u);
  EXPECT_EQ(parser.references.at("FOO BAR").destination, "/one");
  EXPECT_EQ(parser.references.at("FOO BAR").title, "T");
  ASSERT_EQ(parser.footnotes.size(), 1u);
  // A footnote is the root of its own tree, so code that climbs through parent stops there and
  // does not reach the document.
  EXPECT_EQ(parser.footnotes.at("N")->parent, nullptr);
}

// A table starts when a paragraph's last line and the delimiter row below it have the same number
// of cells; earlier lines of that paragraph stay a paragraph. Rows then go on until a blank line
// or the start of another block. Some starts do not end a table: an ordered marker, an indented
// line, a setext underline and HTML kind 7 all become rows. There is no lazy continuation either,
// so an unmarked line after a quoted table leaves the quote.
TEST(Tables, StartContinueAndSplit) {
  runCases({
      {"basic", "| foo | bar |\n| --- | --- |\n| baz | bim |",
       "document\n  table none none | \"foo\" | \"bar\" |\n    row | \"baz\" | \"bim\" |\n"},
      {"cell counts differ", "| abc | def |\n| --- |\n| bar |",
       "document\n  paragraph \"| abc | def |\\n| --- |\\n| bar |\\n\"\n"},
      {"alignments and bare rows", "| abc | defghi |\n:-: | -----------:\nbar | baz",
       "document\n  table center right | \"abc\" | \"defghi\" |\n    row | \"bar\" | \"baz\" |\n"},
      {"left alignment", "a|b\n:--|-\n", "document\n  table left none | \"a\" | \"b\" |\n"},
      {"escaped pipes", "| f\\|oo  |\n| ------ |\n| b `\\|` az |",
       "document\n  table none | \"f|oo\" |\n    row | \"b `|` az\" |\n"},
      {"rows normalised", "| a | b |\n| - | - |\n| 1 | 2 | 3 |\n| 4 |",
       "document\n  table none none | \"a\" | \"b\" |\n    row | \"1\" | \"2\" |\n    row | \"4\" | \"\" |\n"},
      {"block quote ends a table", "| a |\n| - |\n| b |\n> bar",
       "document\n  table none | \"a\" |\n    row | \"b\" |\n  blockQuote\n    paragraph \"bar\\n\"\n"},
      {"blank line ends a table", "| a |\n| - |\n\nb", "document\n  table none | \"a\" |\n  paragraph \"b\\n\"\n"},
      {"bullet ends a table", "| a |\n| - |\n- x",
       "document\n  table none | \"a\" |\n  list bullet - tight\n    item\n      paragraph \"x\\n\"\n"},
      {"ordered marker continues", "| a |\n| - |\n1. x", "document\n  table none | \"a\" |\n    row | \"1. x\" |\n"},
      {"setext underline continues", "| a |\n| - |\n===", "document\n  table none | \"a\" |\n    row | \"===\" |\n"},
      {"indented line continues", "| a |\n| - |\n    b", "document\n  table none | \"a\" |\n    row | \"b\" |\n"},
      {"heading ends", "| a |\n| - |\n# h", "document\n  table none | \"a\" |\n  heading 1 \"h\"\n"},
      {"fence ends", "| a |\n| - |\n~~~", "document\n  table none | \"a\" |\n  code fenced info=\"\" \"\"\n"},
      {"html kind 6 ends", "| a |\n| - |\n<div>", "document\n  table none | \"a\" |\n  html 6 \"<div>\"\n"},
      {"html kind 7 continues", "| a |\n| - |\n<b>", "document\n  table none | \"a\" |\n    row | \"<b>\" |\n"},
      {"thematic break ends", "| a |\n| - |\n***", "document\n  table none | \"a\" |\n  thematicBreak\n"},
      {"paragraph lines before the header", "x\ny\n| a |\n| - |",
       "document\n  paragraph \"x\\ny\\n\"\n  table none | \"a\" |\n"},
      {"definition before the header", "[d]: /u\n| a |\n| - |", "document\n  table none | \"a\" |\n"},
      {"delimiter needs a pipe", "a\n--:", "document\n  paragraph \"a\\n--:\\n\"\n"},
      {"bad delimiter cell", "|a|\n|-x-|", "document\n  paragraph \"|a|\\n|-x-|\\n\"\n"},
      {"table in a quote", "> |a|\n> |-|\n> |b|\nc",
       "document\n  blockQuote\n    table none | \"a\" |\n      row | \"b\" |\n  paragraph \"c\\n\"\n"},
      {"table in an item", "- |a|\n  |-|\n  |b|",
       "document\n  list bullet - tight\n    item\n      table none | \"a\" |\n        row | \"b\" |\n"},
  });
}

TEST(Tables, SplitTableRow) {
  struct Split {
    const char* row;
    std::size_t columns;
    bool normalise;
    std::vector<std::string> cells;
  };
  // Outer pipes and the spaces around them are dropped, yet even an empty line gives one empty
  // cell. A backslash right before a pipe escapes it whatever stands in front: a\\|b stays one
  // cell and keeps the first backslash. With normalising on, a row is cut or padded to the given
  // count, so a|b|c at 2 gives a and b, and a at 3 gets two empty cells.
  const std::vector<Split> cases = {
      {"| a | b |", 0, false, {"a", "b"}},
      {"a|b", 0, false, {"a", "b"}},
      {"|", 0, false, {""}},
      {"", 0, false, {""}},
      {"| a \\|", 0, false, {"a |"}},
      {"|a||b|", 0, false, {"a", "", "b"}},
      {"a \\| b", 0, false, {"a | b"}},
      {"a\\\\|b", 0, false, {"a\\|b"}},
      {"a|b|c", 2, true, {"a", "b"}},
      {"a", 3, true, {"a", "", ""}},
      {"  \t| x |\t ", 0, false, {"x"}},
  };
  for (const Split& c : cases) {
    // The cells are views and may point into this storage, so it has to live at least as long as
    // they are read.
    Arena storage;
    const std::vector<std::string_view> cells = splitTableRow(c.row, c.columns, c.normalise, storage);
    EXPECT_EQ(std::vector<std::string>(cells.begin(), cells.end()), c.cells) << c.row;
  }
}

// A header of `columns` cells, its delimiter row, then `rows` copies of `row`.
std::string tableText(int columns, int rows, const std::string& row) {
  // Each column takes four bytes in both lines, and each line ends with a pipe and a newline. For
  // 2000 columns that is 2 * 8002 = 16,004 bytes.
  std::string text;
  for (int i = 0; i < columns; ++i) text += "| h ";
  text += "|\n";
  for (int i = 0; i < columns; ++i) text += "|---";
  text += "|\n";
  for (int i = 0; i < rows; ++i) text += row + "\n";
  return text;
}

TEST(Tables, PaddingShortRowsHasABudgetInProportionToTheTable) {
  // Padding a short row costs memory that the input did not pay for, so the number of added cells
  // is limited. The 2000-column case adds 1999 cells per row: 16 rows need 31,984, a 17th would
  // bring 33,983 and go over. The sparse table adds 19 * 150 = 2850 cells and the 300-column one
  // 299 * 20 = 5980, and both are kept whole.
  const struct {
    const char* name;
    std::string text;
    std::size_t rows;          // kept in the table
    std::size_t linesOfText;  // the rest, a paragraph after the table
  } cases[] = {
      {"full rows are never cut", tableText(3, 5000, "| a | b | c |"), 5000, 0},
      {"a few short rows under a wide header", tableText(300, 20, "| a |"), 20, 0},
      {"a sparse table of twenty columns", tableText(20, 150, "| a |"), 150, 0},
      // 16 KB of header and delimiter row allow some 33,000 empty cells: 16 rows.
      {"rows one cell each under 2000 columns", tableText(2000, 2000, "a"), 16, 1984},
  };
  for (const auto& c : cases) {
    BlockParser parser;
    const BlockNode* doc = parser.parse(c.text);
    ASSERT_GE(doc->children.size(), 1u) << c.name;
    const BlockNode* table = doc->children[0];
    ASSERT_EQ(table->kind, BlockNode::Kind::table) << c.name;
    EXPECT_EQ(table->table->rows.size(), c.rows) << c.name;
    // A row is either padded to the full width or not taken at all, so no kept row may be shorter
    // than the header.
    for (const auto& row : table->table->rows) ASSERT_EQ(row.size(), table->table->alignments.size()) << c.name;
    if (c.linesOfText == 0) {
      EXPECT_EQ(doc->children.size(), 1u) << c.name;
    } else {
      // What did not fit stays text, every line of it.
      ASSERT_EQ(doc->children.size(), 2u) << c.name;
      EXPECT_EQ(doc->children[1]->kind, BlockNode::Kind::paragraph) << c.name;
      const std::string_view text = doc->children[1]->content;
      // Every line of a paragraph's content ends with a newline, so counting newlines counts the
      // lines. 16 rows and 1984 lines add up to the 2000 that went in.
      EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')), c.linesOfText) << c.name;
    }
  }
}

// Generated documents made of block syntax: every node is closed, parents and children
// agree, kinds nest as allowed, and table rows have one cell per column.
TEST(BlockParserCore, GeneratedDocumentsKeepTheTreeConsistent) {
  // The NUL piece is built with an explicit length, because the literal "\0" would turn into an
  // empty string.
  const std::vector<std::string> pieces = {
      "> ", ">", "- ", "* ", "+ ", "1. ", "2) ", "   ", "    ", "\t", "\n", "\n\n", "\r\n", "\r", "# ", "###### ",
      "```", "~~~", "<div>", "<!--", "-->", "<script>", "</script>", "<b>", "<?", "?>", "<!X", "<![CDATA[", "]]>",
      "===", "---", "***", "| a | b |", "|-|:-:|", "| - |", "\\|", "[^n]: ", "[^m]:", "[x]: /u", "[x]",
      "text", "foo bar", std::string(1, '\0'), "\xEF\xBB\xBF", "\xFF", "=", "-", "|", ":", "`", "~", "<", "#", "[", "]"};
  std::mt19937 rng(2024);
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    // The raw engine output with a remainder replaces a distribution here, so the documents are
    // the same with every standard library. Counts run from 0 to 39, which includes the empty
    // document.
    const int count = static_cast<int>(rng() % 40);
    for (int i = 0; i < count; ++i) text += pieces[rng() % pieces.size()];
    BlockParser parser;
    const BlockNode* doc = parser.parse(text);
    std::vector<const BlockNode*> stack{doc};
    // Footnotes cannot be reached through the document's children, so they go on the stack as
    // further roots. Without this their subtrees would not be checked.
    for (const auto& [label, note] : parser.footnotes) {
      EXPECT_EQ(note->parent, nullptr);
      EXPECT_EQ(note->label, label);
      stack.push_back(note);
    }
    while (!stack.empty()) {
      const BlockNode* node = stack.back();
      stack.pop_back();
      ASSERT_FALSE(node->open) << escaped(text);
      for (const BlockNode* child : node->children) {
        ASSERT_EQ(child->parent, node) << escaped(text);
        // A list may hold only items. The document, quotes, items and footnotes may hold anything
        // but items and footnotes. Any other kind must be a leaf, so one child under it fails the
        // check. Since no parent may hold a footnote, one that were left in the tree would be
        // caught here too.
        const bool allowed = node->kind == Kind::list ? child->kind == Kind::item
                             : node->kind == Kind::document || node->kind == Kind::blockQuote ||
                                       node->kind == Kind::item || node->kind == Kind::footnote
                                 ? child->kind != Kind::item && child->kind != Kind::footnote
                                 : false;
        ASSERT_TRUE(allowed) << escaped(text);
        stack.push_back(child);
      }
      if (node->kind == Kind::table) {
        ASSERT_EQ(node->table->headerCells.size(), node->table->alignments.size());
        for (const auto& row : node->table->rows) {
          ASSERT_EQ(row.size(), node->table->alignments.size());
        }
      }
      if (node->kind == Kind::list) {
        ASSERT_FALSE(node->children.empty()) << escaped(text);
      }
    }
  }
}

// Parsing with a sink hands over, block by block as each closes, the tree a whole parse
// builds: the same top-level blocks in order and the same footnotes, every node closed when
// it is handed over, though the parser reuses the memory of what it handed over before.
TEST(BlockSinkParse, HandsOverTheTreeOfAWholeParse) {
  // Stores text and no node pointers, since the memory of the nodes may be reused once closed
  // returns. Everything a test wants to keep must be copied during the call.
  struct Collector final : BlockSink {
    std::string blocks;
    std::vector<std::pair<std::string, std::string>> footnotes;
    bool allClosed = true;
    void closed(std::span<BlockNode* const> top, std::span<BlockNode* const> definitions) override {
      for (const BlockNode* node : top) {
        allClosed = allClosed && !node->open;
        // Depth 1 is where these blocks stand below a document. The document node itself is not
        // dumped on either side, so the expected text is likewise built from its children at depth
        // 1.
        dumpInto(blocks, node, 1);
      }
      for (const BlockNode* node : definitions) {
        std::string tree;
        dumpInto(tree, node, 0);
        footnotes.emplace_back(std::string(node->label), tree);
      }
    }
  };
  const std::vector<std::string> pieces = {
      "> ", "- ", "1. ", "    ", "\n", "\n\n", "\r\n", "# ", "```", "<div>", "<!--", "-->", "===", "---",
      "| a | b |", "|-|:-:|", "[^n]: ", "[^m]:", "[x]: /u", "[x]", "text", "- [ ] ", std::string(1, '\0')};
  std::mt19937 rng(77);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int count = static_cast<int>(rng() % 60);
    for (int i = 0; i < count; ++i) text += pieces[rng() % pieces.size()];
    BlockParser whole;
    const BlockNode* doc = whole.parse(text);
    std::string expected;
    for (const BlockNode* node : doc->children) dumpInto(expected, node, 1);
    std::vector<std::pair<std::string, std::string>> expectedNotes;
    for (const auto& [label, node] : whole.footnotes) {
      std::string tree;
      dumpInto(tree, node, 0);
      expectedNotes.emplace_back(label, tree);
    }
    std::sort(expectedNotes.begin(), expectedNotes.end());

    Collector sink;
    Arena storage;
    BlockParser streaming;
    streaming.parse(text, sink, storage);
    // The sink receives notes in the order they are handed over, while the whole parse lists them
    // in the order of its container. Sorting both leaves only the contents to compare. The blocks
    // are not sorted, because their order is part of what is tested.
    std::sort(sink.footnotes.begin(), sink.footnotes.end());
    ASSERT_EQ(sink.blocks, expected) << escaped(text);
    ASSERT_EQ(sink.footnotes, expectedNotes) << escaped(text);
    EXPECT_TRUE(sink.allClosed) << escaped(text);
    EXPECT_EQ(streaming.footnoteLabels, whole.footnoteLabels) << escaped(text);
  }
}

// Deep and long inputs: these must finish (quadratic work would not) and not overflow
// the stack on the way in or on teardown.
TEST(BlockParserLimits, DeepNestingAndLongRuns) {
  const int n = 100000;
  // Counts the steps along the first children, so the document alone has depth 0.
  auto depthOf = [](const BlockNode* node) {
    int depth = 0;
    while (!node->children.empty()) {
      node = node->children.front();
      ++depth;
    }
    return depth;
  };
  {
    std::string s;
    for (int i = 0; i < n; ++i) s += "> ";
    s += "x\nlazy\n";
    BlockParser parser;
    // One level for each of the n quotes and one for the paragraph. The line lazy carries none of
    // the markers and still has to join the paragraph at the bottom.
    EXPECT_EQ(depthOf(parser.parse(s)), n + 1);
  }
  {
    std::string s;
    for (int i = 0; i < n; ++i) s += ">";
    s += "\n";
    for (int i = 0; i < n; ++i) s += ">\n";
    BlockParser parser;
    // No paragraph is opened, so the depth is exactly n. Every line after the first repeats just
    // the outermost marker.
    EXPECT_EQ(depthOf(parser.parse(s)), n);
  }
  {
    std::string s;
    for (int i = 0; i < n; ++i) s += "- ";
    s += "x\n";
    // Each marker opens a list and an item, so the leaf lies at 2 * 100,000 + 1. A parser that
    // visited every open level again for each of these blank lines would take about 2 * 10^10
    // steps.
    s += std::string(n, '\n');
    BlockParser parser;
    EXPECT_EQ(depthOf(parser.parse(s)), 2 * n + 1);
  }
  {
    std::string s;
    for (int i = 0; i < n / 2; ++i) s += "1. ";
    s += "```\n";
    // Even lines hold a space and a tab, odd ones nothing. The enclosing items must absorb that
    // whitespace, so each line adds only its newline to the code and the content is n bytes long.
    for (int i = 0; i < n; ++i) s += i % 2 ? "\n" : " \t\n";
    BlockParser parser;
    const BlockNode* node = parser.parse(s);
    while (!node->children.empty()) node = node->children.front();
    EXPECT_EQ(node->kind, Kind::code);
    EXPECT_EQ(node->content.size(), static_cast<std::size_t>(n));
  }
  {
    std::string s;
    for (int i = 0; i < n; ++i) s += "[^" + std::to_string(i) + "]: note\n";
    s += "\n";
    for (int i = 0; i < n; ++i) s += "[r" + std::to_string(i) + "]: /u\n";
    BlockParser parser;
    // Both kinds of definition are taken out of the text, so nothing is left under the document.
    // All labels differ, so the two containers must each have n entries; a label lookup that
    // scanned a list would make this quadratic.
    EXPECT_TRUE(parser.parse(s)->children.empty());
    EXPECT_EQ(parser.footnotes.size(), static_cast<std::size_t>(n));
    EXPECT_EQ(parser.references.size(), static_cast<std::size_t>(n));
  }
  {
    std::string s = "|";
    for (int i = 0; i < 2000; ++i) s += " a |";
    s += "\n|";
    for (int i = 0; i < 2000; ++i) s += "---|";
    s += "\n";
    // With the outer two dropped, 4000 pipes bound 3999 empty cells, which are cut to the 2000
    // columns. These rows need no padding, so the limit on added cells does not apply and all 2000
    // rows stay.
    for (int r = 0; r < 2000; ++r) s += std::string(4000, '|') + "\n";
    BlockParser parser;
    const BlockNode* table = parser.parse(s)->children.at(0);
    EXPECT_EQ(table->kind, Kind::table);
    EXPECT_EQ(table->table->rows.size(), 2000u);
    EXPECT_EQ(table->table->rows.back().size(), 2000u);
  }
  {
    std::string tag = "<a";
    for (int i = 0; i < n; ++i) tag += " b=c";
    BlockParser parser;
    // The tag is 2 + 4 * 100,000 bytes long and is read to its end before the missing > shows that
    // it is none, so the line falls back to a paragraph. With the > added, the same text is a
    // complete tag and starts an HTML block.
    EXPECT_EQ(parser.parse(tag)->children.at(0)->kind, Kind::paragraph);
    BlockParser closed;
    EXPECT_EQ(closed.parse(tag + ">")->children.at(0)->kind, Kind::html);
  }
}

}  // namespace
}  // namespace wren::md
