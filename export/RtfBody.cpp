/*
 * Turns a parsed HTML page into the body and list table of an RTF document. Converter walks the
 * tree with a stack of Contexts: enter copies the parent's context, enterElement adapts the copy,
 * and leave pops it and writes the space after the element, so formatting ends with its element.
 * Output goes to one RtfFlow, and paragraphs open only when something visible arrives, which is
 * also when a waiting list marker and waiting bookmarks are written. A table laid out as a grid
 * hides everything except its rows, cells and captions. The calls must stay paired: leave runs
 * once for each element whose enter returned true.
 */
#include "export/RtfBody.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "export/RtfFlow.h"
#include "export/RtfHtml.h"
#include "export/RtfLists.h"
#include "export/RtfMath.h"
#include "export/RtfPictures.h"
#include "export/RtfTables.h"
#include "highlight/CodeHighlightTheme.h"
#include "markdown/Alerts.h"

namespace wren::rtf {

namespace {

// The question mark is what an RTF reader without Unicode support shows instead of the box.
constexpr std::string_view kChecked = "\\u9745 ?";    // ☑
constexpr std::string_view kUnchecked = "\\u9744 ?";  // ☐

// What an element makes of everything inside it.
struct Context {
  Tag tag = Tag::block;
  ParagraphFormat paragraph;
  CharFormat chars;
  int frameWidth = kTextWidth;  // the page's text width, or a cell's
  int list = -1;                // innermost list, in Converter::lists_ (OpenLists)
  int listDepth = 0;
  int table = -1;  // innermost table laid out as a grid, in Converter::tables_
  bool pre = false;
  bool skipText = false;  // among a table's rows, outside its cells
  bool row = false;       // this element is a row of the grid
  bool cell = false;      // this element is a cell of the grid
  bool grid = false;      // this element is the table laid out as a grid
  // The value of opened_ on entry; if it is unchanged on leaving, the element has opened no
  // paragraph.
  std::size_t openedBefore = 0;
};

// Progress through one grid table: pushed by startGrid and popped when that table is left.
struct TableState {
  TableLayout layout;
  // The parent of the latest row; a row with another parent starts the count, and so the striping,
  // afresh.
  const xmlNode* rowParent = nullptr;
  long rowNumber = 0;
  // Cells finished in the current row, which is also the column index of the next one.
  std::size_t cellsInRow = 0;
};

// div.markdown-alert-note and its kin: the kind's number in AlertKind's order.
std::optional<int> alertOf(const xmlNode* element) {
  if (!hasClass(element, "markdown-alert")) return std::nullopt;
  for (int k = 0; k < 5; ++k) {
    const std::string name = "markdown-alert-" + std::string(md::alertName(static_cast<md::AlertKind>(k)));
    // The result is added to the first accent and tint colours, so the order of those colours has
    // to match AlertKind: kind 2 takes the accent kAlertAccent + 2.
    if (hasClass(element, name)) return k;
  }
  return std::nullopt;
}

// The colour of a highlighted code span (span class="hl-keyword"), and its bold or italic.
int codeColour(const xmlNode* element, Context& c) {
  // Returns kAuto both for elements that are no code span and for styles without a colour; in the
  // second case the bold and italic have still been added to `c`.
  if (!c.pre || !isElement(element, "span")) return kAuto;
  const std::string_view classes = attribute(element, "class");
  if (!classes.starts_with("hl-")) return kAuto;
  for (std::size_t k = 0; k < kCodeStyleCount; ++k) {
    const auto style = static_cast<CodeStyle>(k);
    // Compares the whole attribute, so a span with a further class beside the style's gets no
    // look.
    if (classes != codeStyleClass(style)) continue;
    const CodeStyleLook& look = codeStyleLook(style);
    c.chars.bold = c.chars.bold || look.bold;
    c.chars.italic = c.chars.italic || look.italic;
    return look.hasColor ? kCodeStyleColour + static_cast<int>(k) : kAuto;
  }
  return kAuto;
}

// True for an empty string too. Only ASCII white space counts, so a no-break space is text and
// opens a paragraph.
bool isBlank(std::string_view s) { return s.find_first_not_of(" \t\n\r\f") == std::string_view::npos; }

class Converter {
 public:
  // The base context stays at the bottom of the stack, so contexts_.back() is valid even after the
  // root's own context is popped.
  Converter(std::size_t capacity, const LocalPictureRule& mayEmbedFile) : flow_(capacity), pictures_(mayEmbedFile) {
    Context base;
    base.paragraph.lineSpacing = lineSpacing(kBodySize, kBodyLineHeight);
    contexts_.push_back(base);
  }

  // Visits the tree without recursion, so deep nesting cannot exhaust the call stack. For
  // <p>a<b>c</b></p> the order is enter p, a, b, c, then leave b, leave p.
  void walk(const xmlNode* root) {
    const xmlNode* node = root;
    for (;;) {
      const bool entered = enter(node);
      if (entered && node->children) {
        node = node->children;
        continue;
      }
      // An element without children is left at once; one that was refused has pushed no context
      // and must not be left.
      if (entered) leave();
      for (;;) {
        if (node == root) return;
        if (node->next) {
          node = node->next;
          break;
        }
        node = node->parent;
        // Climbing to a parent means its last child is done, and the parent was entered, or its
        // children would not have been reached.
        leave();
      }
    }
  }

  // The title stays empty here; convertPage fills it in.
  ConvertedPage finish() { return {{}, listTable_.text(), flow_.finish()}; }

 private:
  static int lineSpacing(int size, double lineHeight) {
    // The half rounds to the nearest unit: an em of 225 at a line height of 1.5 is 337.5 and
    // becomes 338.
    return static_cast<int>(em(size) * lineHeight + 0.5);
  }
  // Stops growing at kMaxIndent but does not pull back a margin already beyond it. With a cap of
  // 4000, 3800 plus 360 gives 4000, while 4500 stays 4500.
  static int indented(int left, int by) { return std::min(left + by, std::max(left, kMaxIndent)); }
  static int room(const Context& c) {
    // Deep indents can use up the frame, so the width has a floor: a frame of 1000 less margins of
    // 500 and 200 leaves 300, and 400 is returned.
    return std::max(c.frameWidth - c.paragraph.left - c.paragraph.right, 400);
  }
  static void setSize(Context& c, int size, double lineHeight) {
    c.paragraph.size = size;
    c.paragraph.lineSpacing = lineSpacing(size, lineHeight);
    c.chars.size = size;
  }
  static void align(Context& c, const xmlNode* element) {
    // Zero means the element names no alignment, and the inherited one stays.
    if (const char a = alignmentOf(element)) c.paragraph.align = a;
  }

  // Must come before anything is written to the flow. It does nothing while a paragraph is open,
  // so only the first content of an item takes its marker.
  void ensureParagraph(const Context& c) {
    if (flow_.paragraphOpen()) return;
    // A copy, so the marker and hanging indent stay out of the context and the item's later
    // paragraphs do not repeat them.
    ParagraphFormat p = c.paragraph;
    if (lists_.markerPending(c.list)) {
      const ItemMarker marker = lists_.takeMarker(c.list);
      p.list = marker.list;
      p.level = marker.level;
      // A negative first line pulls the marker out to the left of the item's text.
      if (marker.hang) p.firstLine = -marker.hang;
      p.marker = marker.text;
    }
    flow_.openParagraph(p);
    ++opened_;
    // Ids met while no paragraph was open are attached to the start of this one.
    for (const std::string_view id : bookmarks_) flow_.bookmark(id);
    bookmarks_.clear();
  }

  // A list item whose content starts with a list or table shows its marker on a line of
  // its own, as browsers do.
  void writePendingMarker(const Context& c) {
    if (!lists_.markerPending(c.list)) return;
    // ensureParagraph does nothing inside an open paragraph, so this boundary has to come first
    // for the marker to be written.
    flow_.boundary(0);
    ensureParagraph(c);
    flow_.boundary(0);
  }

  // Starts from a fresh format and keeps just the margins and the cell flag, so no shading,
  // alignment or list is inherited. It bypasses ensureParagraph, hence callers write a pending
  // marker beforehand and opened_ is raised here.
  void rule(const Context& c) {
    ParagraphFormat p;
    p.left = c.paragraph.left;
    p.right = c.paragraph.right;
    p.inCell = c.paragraph.inCell;
    p.size = 4;
    p.border = Border::rule;
    flow_.openParagraph(p);
    ++opened_;
    flow_.boundary(0);
  }

  void text(const Context& c, std::string_view s) {
    if (c.skipText || s.empty()) return;
    if (c.pre) {
      ensureParagraph(c);
      flow_.preformatted(c.chars, s);
    } else if (!isBlank(s)) {
      ensureParagraph(c);
      flow_.text(c.chars, s);
    } else if (flow_.paragraphOpen()) {
      // White space between blocks is dropped, but inside an open paragraph it separates words, as
      // between the spans of <b>a</b> <i>b</i>.
      flow_.text(c.chars, s);
    }
  }

  void picture(const Context& c, const xmlNode* img) {
    const std::string_view src = attribute(img, "src");
    const std::string_view alt = attribute(img, "alt");
    // The paragraph is opened only once there is a picture or a text to show, so a picture with
    // neither leaves no empty line behind.
    if (const LoadedImage* image = pictures_.find(std::string(src))) {
      ensureParagraph(c);
      flow_.raw(c.chars, pictureGroup(*image, room(c)));
    } else if (!isBlank(alt)) {
      ensureParagraph(c);
      CharFormat f = c.chars;
      f.italic = true;
      flow_.text(f, alt);
    }
  }

  // A formula in italic in the formula font; a display formula as a centred paragraph of
  // its own. False when the element has no source to make it from: its text then flows.
  bool formula(const Context& c, const xmlNode* element) {
    const std::optional<FormulaText> formula = formulaText(element);
    if (!formula) return false;
    Context f = c;
    f.chars.italic = true;
    f.chars.math = true;
    f.chars.mono = false;
    f.chars.background = kAuto;
    const int m = em(c.paragraph.size);
    if (formula->display) {
      flow_.boundary(m / 2);
      f.paragraph.align = 'c';
      // A display formula inside a heading, quote or code block would otherwise inherit its
      // border.
      f.paragraph.border = Border::none;
    }
    ensureParagraph(f);
    flow_.text(f.chars, formula->linear);
    if (formula->display) flow_.boundary(m / 2);
    return true;
  }

  void checkbox(const Context& c, const xmlNode* input) {
    ensureParagraph(c);
    flow_.raw(c.chars, hasAttribute(input, "checked") ? kChecked : kUnchecked);
    // In a task list the text lines up after the box.
    if (c.list >= 0 && lists_.kind(c.list) == ListKind::plain) flow_.tab(c.chars);
  }

  // Changes `c` to the context of the list's content. The space before it is a quarter em inside
  // another list and none outside.
  void startList(Context& c, const xmlNode* element, Tag tag) {
    const bool nested = c.listDepth > 0;
    flow_.boundary(nested ? em(c.paragraph.size) / 4 : 0);
    // Has to run while c.list is still the enclosing list, because the marker belongs to the outer
    // item.
    writePendingMarker(c);
    const ListKind kind = tag == Tag::ol                            ? ListKind::number
                          : hasClass(element, "contains-task-list") ? ListKind::plain
                                                                    : ListKind::bullet;
    const long start = tag == Tag::ol ? numberAttribute(attribute(element, "start"), 1) : 1;
    // The depth is passed before it is raised, so an outermost list opens at depth 0.
    c.list = lists_.open(element, kind, start, c.list, c.listDepth);
    ++c.listDepth;
    c.paragraph.left = indented(c.paragraph.left, kind == ListKind::plain ? kTaskListIndent : kListIndent);
    c.paragraph.firstLine = 0;
  }

  void startItem(Context& c, const xmlNode* item) {
    // Only an item that follows another gets space above it; the first one sits directly under
    // what precedes the list.
    flow_.boundary(followsItem(item) ? em(c.paragraph.size) / 4 : 0);
    lists_.startItem(c.list, item, startsWithCheckbox(item));
  }

  // A table laid out as a grid; false when it has no rows.
  bool startGrid(Context& c, const xmlNode* table) {
    auto layout = TableLayout::of(table, c.paragraph.left, room(c));
    // Nothing has been written or changed yet, so the caller can treat the table as a plain block.
    if (!layout) return false;
    flow_.boundary(0);
    writePendingMarker(c);
    tables_.push_back({std::move(*layout)});
    // An index and not a pointer, since pushing another table, such as one inside a caption, can
    // move the elements.
    c.table = static_cast<int>(tables_.size()) - 1;
    // From here on text and elements are dropped until startCell or a caption turns showing on
    // again.
    c.skipText = true;
    c.grid = true;
    return true;
  }

  void startRow(Context& c, const xmlNode* row) {
    TableState& t = tables_[static_cast<std::size_t>(c.table)];
    if (row->parent != t.rowParent) {
      t.rowParent = row->parent;
      t.rowNumber = 0;
    }
    ++t.rowNumber;
    // Counted from 1 within each parent, so the second, fourth and sixth rows of a tbody are
    // striped and header rows are not.
    const bool stripe = isElement(row->parent, "tbody") && t.rowNumber % 2 == 0;
    flow_.beginRow(t.layout.rowDefinition(row, stripe));
    t.cellsInRow = 0;
    c.row = true;
  }

  bool startCell(Context& c, const xmlNode* cell) {
    const TableState& t = tables_[static_cast<std::size_t>(c.table)];
    // Cells beyond the layout's columns are not shown, which keeps the row in step with its
    // definition.
    if (t.cellsInRow >= t.layout.columns()) return false;
    const int size = c.paragraph.size;
    // Margins, borders and alignment from around the table do not apply inside a cell; the font
    // size is carried over by setSize, and `chars` keeps the rest of its inherited look.
    c.paragraph = ParagraphFormat{};
    c.paragraph.inCell = true;
    setSize(c, size, kBodyLineHeight);
    align(c, cell);
    c.frameWidth = t.layout.textWidth(t.cellsInRow);
    // Without this, the first text of the cell could take the marker of a list around the table.
    c.list = -1;
    c.listDepth = 0;
    c.pre = false;
    c.row = false;
    c.cell = true;
    c.skipText = false;
    if (nameOf(cell) == "th") c.chars.bold = true;
    return true;
  }

  // Elements among a table's rows: row groups, rows, cells and the caption take part; the
  // rest is not shown.
  bool enterAmongRows(Context& c, const xmlNode* element, Tag tag, const Context& parent) {
    const TableState& t = tables_[static_cast<std::size_t>(parent.table)];
    // Sections count only directly under the grid's table element.
    if (tag == Tag::tableSection) return parent.grid;
    if (tag == Tag::tr && !parent.row && t.layout.isRow(element)) {
      startRow(c, element);
      return true;
    }
    // enter clears `row` on every new element, so parent.row holds only for direct children of a
    // grid row.
    if (tag == Tag::cell && parent.row) return startCell(c, element);
    if (tag == Tag::caption && parent.grid) {
      c.skipText = false;
      c.paragraph.align = 'c';
      flow_.boundary(0);
      return true;
    }
    return false;
  }

  void enterHeading(Context& c, const xmlNode* element) {
    // Takes the digit of the name: "h3" gives '3' - '0' = 3.
    const int level = nameOf(element)[1] - '0';
    const int size = headingSize(level);
    // Measured in the heading's own size, not the surrounding text's: an em of 300 gives 480.
    flow_.boundary(em(size) * 16 / 10);
    setSize(c, size, kHeadingLineHeight);
    c.paragraph.heading = level;
    c.paragraph.border = level <= 2 ? Border::heading : c.paragraph.border;
    c.chars.bold = true;
    if (level == 6) c.chars.colour = c.paragraph.colour = kMuted;
    align(c, element);
  }

  // Sets up the context of an element; false when nothing inside it shows.
  bool enterElement(Context& c, const xmlNode* element, const Context& parent) {
    const Tag tag = c.tag;
    const int m = em(parent.paragraph.size);
    // Comes before the switch, so that no ordinary element can write between the rows.
    if (parent.skipText) return enterAmongRows(c, element, tag, parent);
    switch (tag) {
      case Tag::skipped:
        return false;
      case Tag::other:
        // kAuto leaves the inherited colour alone instead of resetting it.
        if (const int colour = codeColour(element, c); colour != kAuto) c.chars.colour = colour;
        break;
      case Tag::block:
        flow_.boundary(0);
        if (const std::optional<int> alert = alertOf(element)) {
          c.paragraph.left = indented(c.paragraph.left, m * 5 / 4);
          c.paragraph.border = Border::quote;
          c.paragraph.borderColour = kAlertAccent + *alert;
          c.paragraph.shading = kAlertTint + *alert;
        }
        if (hasClass(element, "footnotes")) {
          flow_.boundary(3 * m);
          // The marker has to be out before the rule, which does not look for one.
          writePendingMarker(c);
          rule(c);
          flow_.boundary(m);
          setSize(c, scaled(c.paragraph.size, 0.875), kBodyLineHeight);
          c.chars.colour = c.paragraph.colour = kMuted;
        }
        align(c, element);
        break;
      case Tag::center:
      case Tag::caption:
        flow_.boundary(0);
        c.paragraph.align = 'c';
        break;
      case Tag::p:
        flow_.boundary(isElement(element->parent, "li") ? m * 3 / 4 : 0);
        align(c, element);
        if (hasClass(element, "markdown-alert-title")) {
          c.chars.bold = true;
          // The border colour was set by the alert block around the title, so the title takes the
          // accent of its kind.
          c.chars.colour = c.paragraph.borderColour;
        }
        break;
      case Tag::heading:
        enterHeading(c, element);
        break;
      case Tag::blockquote:
        flow_.boundary(0);
        c.paragraph.left = indented(c.paragraph.left, m * 5 / 4);
        c.paragraph.border = Border::quote;
        c.chars.colour = c.paragraph.colour = kQuote;
        break;
      case Tag::ul:
      case Tag::ol:
        startList(c, element, tag);
        break;
      case Tag::li:
        startItem(c, element);
        break;
      case Tag::pre:
        flow_.boundary(0);
        if (!c.pre) c.paragraph.tabStops = containsTab(element);  // nested ones share the answer
        c.pre = true;
        setSize(c, scaled(c.paragraph.size, 0.875), kBodyLineHeight);
        c.paragraph.left = indented(c.paragraph.left, 2 * kCodeInset);
        c.paragraph.right += 2 * kCodeInset;
        c.paragraph.border = Border::code;
        // Undoes a centred or right alignment inherited from around the code.
        c.paragraph.align = 'l';
        c.chars.mono = true;
        break;
      case Tag::hr:
        flow_.boundary(2 * m);
        writePendingMarker(c);
        rule(c);
        flow_.boundary(2 * m);
        // False also means that no context is pushed and leave does not run, so the space after
        // the rule is written here.
        return false;
      case Tag::br:
        ensureParagraph(c);
        flow_.lineBreak(c.chars);
        return false;
      case Tag::img:
        picture(c, element);
        return false;
      case Tag::input:
        if (attribute(element, "type") == "checkbox") checkbox(c, element);
        return false;
      case Tag::math:
        // Inverted: once the formula is written its children must not be walked, or the text would
        // appear twice.
        return !formula(c, element);
      case Tag::a:
        if (const std::string_view href = attribute(element, "href"); !href.empty() && href != "#") {
          c.chars.link = href;
          c.chars.colour = kLink;
        }
        break;
      case Tag::bold:
        c.chars.bold = true;
        break;
      case Tag::italic:
        c.chars.italic = true;
        break;
      case Tag::strike:
        c.chars.strike = true;
        break;
      case Tag::underline:
        c.chars.underline = true;
        break;
      case Tag::sup:
        c.chars.script = 1;
        break;
      case Tag::sub:
        c.chars.script = -1;
        break;
      case Tag::mark:
        c.chars.background = kMark;
        break;
      case Tag::small:
        c.chars.size = scaled(c.chars.size, 0.85);
        break;
      case Tag::code:
      case Tag::keyboard:
        // Code inside code or pre is not shrunk a second time: a size of 32 becomes 28 once, and
        // stays 28 in a nested element.
        if (!c.pre && !c.chars.mono) {
          c.chars.size = scaled(c.chars.size, 0.875);
          c.chars.background = kCodeBackground;
        }
        c.chars.mono = true;
        break;
      case Tag::table:
        // A table inside a cell is not made a grid; its rows and cells then reach the cases below
        // and flow as plain blocks.
        if (c.paragraph.inCell || !startGrid(c, element)) flow_.boundary(0);
        break;
      case Tag::tableSection:
      case Tag::tr:
      case Tag::dl:
      case Tag::details:
        flow_.boundary(0);
        break;
      case Tag::cell:
      case Tag::dt:
      case Tag::summary:
        flow_.boundary(0);
        // dt and summary are bold by themselves; a plain td keeps only what it inherited.
        c.chars.bold = tag != Tag::cell || nameOf(element) == "th" || c.chars.bold;
        break;
      case Tag::dd:
        flow_.boundary(0);
        c.paragraph.left = indented(c.paragraph.left, m * 3 / 2);
        break;
    }
    return true;
  }

  bool enter(const xmlNode* node) {
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
      if (node->content) text(contexts_.back(), reinterpret_cast<const char*>(node->content));
      return false;
    }
    if (node->type != XML_ELEMENT_NODE) return false;
    Context c = contexts_.back();
    c.tag = tagOf(node);
    // These describe one element alone and must not pass to its children; enterElement sets them
    // again where they apply.
    c.row = c.cell = c.grid = false;
    c.openedBefore = opened_;
    // Nothing is pushed before this call, so the reference to the parent stays valid. A refused
    // element gets no bookmark for its id.
    if (!enterElement(c, node, contexts_.back())) return false;
    if (const std::string_view id = attribute(node, "id"); !id.empty()) {
      if (flow_.paragraphOpen())
        flow_.bookmark(id);
      else
        bookmarks_.push_back(id);
    }
    contexts_.push_back(c);
    return true;
  }

  void leave() {
    // A copy, because the pop destroys the original; after it, contexts_.back() is the parent.
    const Context c = contexts_.back();
    contexts_.pop_back();
    const int m = em(c.paragraph.size);
    switch (c.tag) {
      case Tag::p:
      case Tag::blockquote:
      case Tag::dl:
      case Tag::details:
        flow_.boundary(m);
        break;
      case Tag::heading:
        flow_.boundary(m * 6 / 10);
        break;
      case Tag::ul:
      case Tag::ol:
        // The depth already includes this list, so 1 means outermost, and only that one gets space
        // below, measured in the parent's size.
        flow_.boundary(c.listDepth > 1 ? 0 : em(contexts_.back().paragraph.size));
        lists_.close();
        break;
      case Tag::li:
        // An item without any content still shows its marker.
        writePendingMarker(c);
        flow_.boundary(0);
        break;
      case Tag::pre:
        if (opened_ == c.openedBefore) ensureParagraph(c);  // an empty code block still shows
        flow_.endPreformatted();
        flow_.boundary(m);
        break;
      case Tag::table:
        if (c.grid) {
          flow_.endTable(em(contexts_.back().paragraph.size));
          tables_.pop_back();
        } else {
          flow_.boundary(m);
        }
        break;
      case Tag::tr:
        if (c.row) {
          TableState& t = tables_[static_cast<std::size_t>(c.table)];
          // Fills up a short row: with four columns and two cells seen, two empty cells are closed
          // so that the row matches its definition.
          for (; t.cellsInRow < t.layout.columns(); ++t.cellsInRow) flow_.endCell();
          flow_.endRow();
        } else {
          flow_.boundary(0);
        }
        break;
      case Tag::cell:
        if (c.cell) {
          flow_.endCell();
          // Raised at the end of the cell, so that during the cell the count is its own column
          // index.
          ++tables_[static_cast<std::size_t>(c.table)].cellsInRow;
        } else {
          flow_.boundary(0);
        }
        break;
      case Tag::block:
      case Tag::center:
      case Tag::caption:
      case Tag::tableSection:
      case Tag::dt:
      case Tag::dd:
      case Tag::summary:
        flow_.boundary(0);
        break;
      default:
        break;
    }
  }

  RtfFlow flow_;
  ListTable listTable_;
  // Built on listTable_, so it has to be declared after it: members are initialised in order of
  // declaration.
  OpenLists lists_{listTable_};
  PictureCache pictures_;
  std::vector<Context> contexts_;
  std::vector<TableState> tables_;
  std::vector<std::string_view> bookmarks_;
  // Paragraphs opened so far. Each direct call of flow_.openParagraph must raise it, or an element
  // would look empty to leave.
  std::size_t opened_ = 0;
};

}  // namespace

ConvertedPage convertPage(const xmlDoc* page, std::size_t sizeHint, const LocalPictureRule& mayEmbedFile) {
  // Reserves a quarter more than the hint plus a fixed part, since markup makes the output longer:
  // a hint of 8000 gives 14096.
  Converter converter(sizeHint + sizeHint / 4 + 4096, mayEmbedFile);
  // A page without a root element gives an empty body, with finish still called.
  if (const xmlNode* root = xmlDocGetRootElement(page)) converter.walk(root);
  ConvertedPage converted = converter.finish();
  converted.title = titleOf(page);
  return converted;
}

}  // namespace wren::rtf
