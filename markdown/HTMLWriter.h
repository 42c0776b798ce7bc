#pragma once
// The renderer's writer, shared by the whole-page renderer (HTMLRenderer.cpp) and the
// renderer of page parts (PageParts.cpp). Internal to the engine.

#include <unicode/uchar.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "markdown/FrontMatter.h"
#include "markdown/HTMLEscape.h"
#include "markdown/HTMLRenderer.h"
#include "markdown/HTMLSink.h"
#include "markdown/PageParts.h"
#include "math/Math.h"

namespace wren::md {

template <typename Out>
inline void appendNumber(Out& out, long n) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, n);
  out += std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

inline constexpr std::string_view kCheckedBox = "<input type=\"checkbox\" checked=\"\" disabled=\"\" /> ";
inline constexpr std::string_view kUncheckedBox = "<input type=\"checkbox\" disabled=\"\" /> ";

inline std::string_view checkbox(bool checked) { return checked ? kCheckedBox : kUncheckedBox; }

inline std::string_view alignmentAttribute(TableAlignment a) {
  switch (a) {
    case TableAlignment::left: return " style=\"text-align: left\"";
    case TableAlignment::center: return " style=\"text-align: center\"";
    case TableAlignment::right: return " style=\"text-align: right\"";
    case TableAlignment::none: break;
  }
  return {};
}

// Ids that depend on everything before them in the document: heading ids are unique over
// all headings, and a footnote's second and later references get numbered ids.
// A part of a page rendered on its own (PageParts.cpp) writes the ids a rendering from the
// page's start wrote there: they are noted as they are made, and given out again in order.
struct DocumentIds {
  HeadingSlugger slugger;
  std::unordered_map<int, int> referenceCounts;
  PartIds* noted = nullptr;           // when set, each id made is noted here
  const PartIds* given = nullptr;     // when set, ids come from here instead of being made
  std::size_t nextGiven = 0;

  void writeHeadingId(HTMLSink& out, std::string base) {
    if (given != nullptr) {
      escapeInto(out, takeGiven());
      return;
    }
    const std::string id = slugger.unique(std::move(base));
    if (noted != nullptr) noted->add(id);
    escapeInto(out, id);
  }
  void writeReferenceSuffix(HTMLSink& out, int footnote) {
    if (given != nullptr) {
      out += takeGiven();
      return;
    }
    const int k = ++referenceCounts[footnote];
    if (k == 1) {
      if (noted != nullptr) noted->add({});
      return;
    }
    out += '-';
    appendNumber(out, k);
    if (noted != nullptr) noted->add("-" + std::to_string(k));
  }

 private:
  std::string_view takeGiven() { return nextGiven < given->size() ? (*given)[nextGiven++] : std::string_view(); }
};

// Where an id was left out of text rendered without DocumentIds, to be written when the
// text joins the document in order.
struct DeferredId {
  std::size_t offset;
  int footnote;      // a reference's suffix for this footnote; 0 for a heading id
  std::string base;  // heading: the id before it is made unique
};

// The text of a sink as views, read by byte offset.
class TextByOffset {
 public:
  explicit TextByOffset(std::vector<std::string_view> views) : views_(std::move(views)) {
    std::size_t at = 0;
    for (const std::string_view v : views_) {
      starts_.push_back(at);
      at += v.size();
    }
  }

  // Calls `f` with the pieces of bytes [from, to), in order.
  template <typename F>
  void slices(std::size_t from, std::size_t to, F f) const {
    if (from >= to) return;
    auto k = static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), from) - starts_.begin()) - 1;
    while (from < to) {
      const std::size_t offset = from - starts_[k];
      const std::size_t n = std::min(views_[k].size() - offset, to - from);
      f(views_[k].substr(offset, n));
      from += n;
      ++k;
    }
  }

 private:
  std::vector<std::string_view> views_;
  std::vector<std::size_t> starts_;
};

// Writes blocks. Blocks and inlines are walked with explicit stacks so that deeply nested
// documents cannot exhaust the call stack. Without DocumentIds it writes everything but
// the ids, and records where they go.
class HTMLRenderer::Writer {
 public:
  // Keeps its text for `take`.
  Writer(const HTMLRenderer& renderer, std::size_t capacity, DocumentIds* ids)
      : imageSource_(renderer.imageSource_),
        codeHighlighter_(renderer.codeHighlighter_),
        fenceWriter_(renderer.fenceWriter_),
        out_(capacity), ids_(ids) {}
  // Keeps its text for `take`, in chunks of `pool`.
  Writer(const HTMLRenderer& renderer, HTMLChunkPool& pool, DocumentIds* ids)
      : imageSource_(renderer.imageSource_),
        codeHighlighter_(renderer.codeHighlighter_),
        fenceWriter_(renderer.fenceWriter_),
        out_(pool), ids_(ids) {}
  // Hands its text to `output` as it goes.
  Writer(const HTMLRenderer& renderer, const HTMLOutput& output, DocumentIds* ids)
      : imageSource_(renderer.imageSource_),
        codeHighlighter_(renderer.codeHighlighter_),
        fenceWriter_(renderer.fenceWriter_),
        out_(output), ids_(ids) {}

  void blocks(std::span<const Block> blocks) {
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) pushBlock(*it, false, std::nullopt);
    drain();
  }

  // `continued`: the footnotes go on a list begun in an earlier part of the page.
  void footnotes(List<Footnote> footnotes, bool continued = false) {
    if (!footnotes.empty()) renderFootnotes(footnotes, continued);
  }

  // Front matter as GitHub shows it: a table with a column per key and one row of values.
  void frontMatter(const FrontMatter& front) {
    out_ += "<div class=\"front-matter table-wrap\">";
    frontMatterTable(front.entries);
    out_ += "</div>";
    lineStart();
  }

  // Appends bytes [begin, end) of text written by a Writer without ids, writing the ids
  // it left out there. The text is not copied here: it must outlive `take`.
  void appendDeferred(const TextByOffset& text, std::size_t begin, std::size_t end,
                      std::span<const DeferredId> deferred) {
    const auto keep = [this](std::string_view slice) { out_.appendKept(slice); };
    std::size_t at = begin;
    for (const DeferredId& id : deferred) {
      text.slices(at, id.offset, keep);
      at = id.offset;
      if (id.footnote == 0) ids_->writeHeadingId(out_, id.base);
      else ids_->writeReferenceSuffix(out_, id.footnote);
    }
    text.slices(at, end, keep);
  }

  std::size_t size() const { return out_.size(); }
  std::vector<std::string_view> views() const { return out_.views(); }
  const std::vector<DeferredId>& deferred() const { return deferred_; }
  void flush() { out_.flush(); }
  bool streams() const { return out_.streams(); }
  void append(std::string_view text) { out_ += text; }
  std::string take() { return out_.take(); }

  // `piece`'s text was appended here as kept text: with an output it is handed on now, and
  // the piece may go; otherwise it stays until `take`.
  void keepUntilTaken(std::unique_ptr<Writer> piece) {
    if (out_.streams()) out_.flush();
    else pieces_.push_back(std::move(piece));
  }
  // Where pieces rendered apart for this page take their buffers from.
  HTMLChunkPool& piecePool() { return piecePool_; }

 private:
  struct InlineFrame {
    Inlines list;
    std::size_t index;
    std::string_view close;
  };

  // One step of the block walk.
  struct Task {
    enum class Kind : std::uint8_t { block, item, literal, lineStart } kind;
    const Block* block = nullptr;
    const MarkdownListItem* item = nullptr;
    std::string_view literal;
    bool tight = false;
    std::optional<bool> checked;
  };

  void lineStart() {
    if (!out_.empty() && out_.back() != '\n') out_ += '\n';
  }

  void escaped(std::string_view s) { escapeInto(out_, s); }

  void pushBlock(const Block& b, bool tight, std::optional<bool> checked) {
    tasks_.push_back({Task::Kind::block, &b, nullptr, {}, tight, checked});
  }
  void pushLiteral(std::string_view s) { tasks_.push_back({Task::Kind::literal, nullptr, nullptr, s}); }
  void pushLineStart() { tasks_.push_back({Task::Kind::lineStart}); }

  void drain() {
    while (!tasks_.empty()) {
      const Task task = tasks_.back();
      tasks_.pop_back();
      if (!tasks_.empty() && tasks_.back().kind == Task::Kind::block) prefetchInlines(*tasks_.back().block);
      switch (task.kind) {
        case Task::Kind::block: block(*task.block, task.tight, task.checked); break;
        case Task::Kind::item: item(*task.item, task.tight); break;
        case Task::Kind::literal: out_ += task.literal; break;
        case Task::Kind::lineStart: lineStart(); break;
      }
    }
  }

  // The model is far larger than the caches, and each block's inlines live apart from it:
  // ask for the next block's first inlines while this one is written.
  static void prefetchInlines(const Block& b) {
    const Inlines inlines = b.inlines();
    for (std::size_t k = 0; k < std::min<std::size_t>(inlines.size(), 4); ++k) __builtin_prefetch(inlines.data() + k);
  }

  void block(const Block& b, bool tight, std::optional<bool> checked) {
    switch (b.kind) {
      case Block::Kind::paragraph:
        if (tight) {
          if (checked) out_ += checkbox(*checked);
          inlines(b.inlines());
        } else {
          lineStart();
          out_ += "<p>";
          if (checked) out_ += checkbox(*checked);
          inlines(b.inlines());
          out_ += "</p>";
          lineStart();
        }
        break;
      case Block::Kind::heading: {
        lineStart();
        out_ += "<h";
        appendNumber(out_, b.level());
        out_ += " id=\"";
        if (ids_) ids_->writeHeadingId(out_, HeadingSlugger::baseSlug(plainText(b.inlines())));
        else deferred_.push_back({out_.size(), 0, HeadingSlugger::baseSlug(plainText(b.inlines()))});
        out_ += "\">";
        inlines(b.inlines());
        out_ += "</h";
        appendNumber(out_, b.level());
        out_ += '>';
        lineStart();
        break;
      }
      case Block::Kind::blockQuote:
        lineStart();
        out_ += "<blockquote>";
        lineStart();
        pushLineStart();
        pushLiteral("</blockquote>");
        pushLineStart();
        for (auto it = b.children().rbegin(); it != b.children().rend(); ++it) pushBlock(*it, false, std::nullopt);
        break;
      case Block::Kind::alert:
        alertOpening(b.alertKind());
        pushLineStart();
        pushLiteral("</div>");
        pushLineStart();
        for (auto it = b.children().rbegin(); it != b.children().rend(); ++it) pushBlock(*it, false, std::nullopt);
        break;
      case Block::Kind::list:
        list(b.list());
        break;
      case Block::Kind::code:
        lineStart();
        if (fenceWriter_ && !b.language().empty()) {
          if (std::optional<std::string> written = fenceWriter_(b.language(), b.text())) {
            out_ += *written;
            lineStart();
            break;
          }
        }
        out_ += "<pre><code";
        if (!b.language().empty()) {
          out_ += " class=\"language-";
          escaped(b.language());
          out_ += '"';
        }
        out_ += '>';
        code(b.language(), b.text());
        out_ += "</code></pre>";
        lineStart();
        break;
      case Block::Kind::html:
        lineStart();
        out_ += b.text();
        lineStart();
        break;
      case Block::Kind::table:
        table(b.table());
        break;
      case Block::Kind::thematicBreak:
        lineStart();
        out_ += "<hr />";
        lineStart();
        break;
      case Block::Kind::math:
        lineStart();
        out_ += "<div class=\"math-display\">";
        out_ += math::toMathML(math::parse(b.text()), math::Display::Block);
        out_ += "</div>";
        lineStart();
        break;
    }
  }

  // <div class="markdown-alert markdown-alert-note"><p class="markdown-alert-title">icon Note</p>
  void alertOpening(AlertKind kind) {
    lineStart();
    out_ += "<div class=\"markdown-alert markdown-alert-";
    out_ += alertName(kind);
    out_ += "\">";
    lineStart();
    out_ += "<p class=\"markdown-alert-title\">";
    out_ += alertIconSVG(kind);
    out_ += alertTitle(kind);
    out_ += "</p>";
    lineStart();
  }

  void code(std::string_view language, std::string_view text) {
    const std::vector<CodeSpan> spans =
        codeHighlighter_ && !language.empty() ? codeHighlighter_(language, text) : std::vector<CodeSpan>{};
    std::size_t at = 0;
    for (const CodeSpan& span : spans) {
      if (span.start < at || span.start + span.length > text.size()) continue;  // out of order: left plain
      escaped(text.substr(at, span.start - at));
      out_ += "<span class=\"";
      out_ += span.cssClass;
      out_ += "\">";
      escaped(text.substr(span.start, span.length));
      out_ += "</span>";
      at = span.start + span.length;
    }
    escaped(text.substr(at));
  }

  // The reader bounds the nesting (FrontMatter.h), so recursion stays shallow.
  void frontMatterTable(const std::vector<FrontMatterEntry>& entries) {
    out_ += "<table>\n<thead>\n<tr>";
    for (const auto& [key, value] : entries) {
      out_ += "<th>";
      escaped(key);
      out_ += "</th>";
    }
    out_ += "</tr>\n</thead>\n<tbody>\n<tr>";
    for (const auto& [key, value] : entries) {
      out_ += "<td>";
      frontMatterValue(value);
      out_ += "</td>";
    }
    out_ += "</tr>\n</tbody>\n</table>";
  }

  void frontMatterValue(const FrontMatterValue& value) {
    switch (value.kind) {
      case FrontMatterValue::Kind::Text:
        escaped(value.text);
        break;
      case FrontMatterValue::Kind::List:
        out_ += "<ul>";
        for (const FrontMatterValue& item : value.items) {
          out_ += "<li>";
          frontMatterValue(item);
          out_ += "</li>";
        }
        out_ += "</ul>";
        break;
      case FrontMatterValue::Kind::Mapping:
        frontMatterTable(value.entries);
        break;
    }
  }

  void list(const MarkdownList& l) {
    bool taskList = false;
    for (const auto& it : l.items) taskList = taskList || it.checked().has_value();
    lineStart();
    if (!l.ordered) {
      out_ += "<ul";
    } else if (l.start == 1) {
      out_ += "<ol";
    } else {
      out_ += "<ol start=\"";
      appendNumber(out_, l.start);
      out_ += '"';
    }
    if (taskList) out_ += " class=\"contains-task-list\"";
    out_ += '>';
    lineStart();
    pushLineStart();
    pushLiteral(l.ordered ? "</ol>" : "</ul>");
    pushLineStart();
    for (auto it = l.items.rbegin(); it != l.items.rend(); ++it)
      tasks_.push_back({Task::Kind::item, nullptr, &*it, {}, l.tight});
  }

  void item(const MarkdownListItem& it, bool tight) {
    const std::optional<bool> checked = it.checked();
    const Blocks blocks = it.blocks();
    out_ += checked ? "<li class=\"task-list-item\">" : "<li>";
    pushLineStart();
    pushLiteral("</li>");
    if (blocks.empty()) {
      if (checked) out_ += checkbox(*checked);
      return;
    }
    for (std::size_t k = blocks.size(); k-- > 1;) pushBlock(blocks[k], tight, std::nullopt);
    const Block& first = blocks.front();
    if (checked && first.kind == Block::Kind::paragraph) {
      pushBlock(first, tight, checked);
    } else {
      if (checked) out_ += checkbox(*checked);
      pushBlock(first, tight, std::nullopt);
    }
  }

  void table(const MarkdownTable& t) {
    lineStart();
    out_ += "<div class=\"table-wrap\"><table>\n";
    tableHeader(t);
    if (!t.rows.empty()) {
      out_ += "<tbody>\n";
      for (std::size_t r = 0; r < t.rows.size(); ++r) tableRow(t, r);
      out_ += "</tbody>\n";
    }
    out_ += "</table></div>\n";
  }

 public:
  // A run of a long table's rows written as a table of its own, for a page written in
  // parts: the first run has the header; a later one is marked as going on from the run
  // before it. Open, then rows, then close.
  void tableRunOpen(const MarkdownTable& t, bool continued) {
    lineStart();
    out_ += continued ? "<div class=\"table-wrap table-continued\"><table>\n" : "<div class=\"table-wrap\"><table>\n";
    if (!continued) tableHeader(t);
    out_ += "<tbody>\n";
  }
  void tableRow(const MarkdownTable& t, std::size_t r) {
    const TableRow& row = t.rows[r];
    out_ += "<tr>\n";
    for (std::size_t k = 0; k < row.size(); ++k) {
      out_ += "<td";
      out_ += alignmentOf(t, k);
      out_ += '>';
      inlines(row[k]);
      out_ += "</td>\n";
    }
    out_ += "</tr>\n";
  }
  void tableRunClose() { out_ += "</tbody>\n</table></div>\n"; }

 private:
  static std::string_view alignmentOf(const MarkdownTable& t, std::size_t k) {
    return k < t.alignments.size() ? alignmentAttribute(t.alignments[k]) : std::string_view{};
  }
  void tableHeader(const MarkdownTable& t) {
    out_ += "<thead>\n<tr>\n";
    for (std::size_t k = 0; k < t.header.size(); ++k) {
      out_ += "<th";
      out_ += alignmentOf(t, k);
      out_ += '>';
      inlines(t.header[k]);
      out_ += "</th>\n";
    }
    out_ += "</tr>\n</thead>\n";
  }

  void inlines(Inlines list) {
    std::vector<InlineFrame>& stack = inlineStack_;
    stack.clear();
    stack.push_back({list, 0, {}});
    while (!stack.empty()) {
      InlineFrame& frame = stack.back();
      if (frame.index == frame.list.size()) {
        out_ += frame.close;
        stack.pop_back();
        continue;
      }
      const Inline& node = frame.list[frame.index++];
      switch (node.kind) {
        case Inline::Kind::text:
          escaped(node.text());
          break;
        case Inline::Kind::code:
          out_ += "<code>";
          escaped(node.text());
          out_ += "</code>";
          break;
        case Inline::Kind::emphasis:
          out_ += "<em>";
          stack.push_back({node.children(), 0, "</em>"});
          break;
        case Inline::Kind::strong:
          out_ += "<strong>";
          stack.push_back({node.children(), 0, "</strong>"});
          break;
        case Inline::Kind::strikethrough:
          out_ += "<del>";
          stack.push_back({node.children(), 0, "</del>"});
          break;
        case Inline::Kind::link:
          out_ += "<a href=\"";
          escaped(HTMLRenderer::safeURL(node.destination()));
          out_ += '"';
          title(node.title());
          out_ += '>';
          stack.push_back({node.children(), 0, "</a>"});
          break;
        case Inline::Kind::image: {
          out_ += "<img src=\"";
          const std::string_view safe = HTMLRenderer::safeURL(node.destination());
          if (imageSource_) escaped(imageSource_(std::string(safe)));
          else escaped(safe);
          out_ += "\" alt=\"";
          escaped(plainText(node.children()));
          out_ += '"';
          title(node.title());
          out_ += " />";
          break;
        }
        case Inline::Kind::html:
          out_ += node.text();
          break;
        case Inline::Kind::math:
          // A span, not a div: a display formula may stand inside a paragraph.
          if (node.displayMath()) out_ += "<span class=\"math-display\">";
          out_ += math::toMathML(math::parse(node.text()),
                                 node.displayMath() ? math::Display::Block : math::Display::Inline);
          if (node.displayMath()) out_ += "</span>";
          break;
        case Inline::Kind::footnoteReference:
          footnoteReference(node.number());
          break;
        case Inline::Kind::softBreak:
          out_ += '\n';
          break;
        case Inline::Kind::hardBreak:
          out_ += "<br />\n";
          break;
      }
    }
  }

  void title(std::string_view t) {
    if (t.empty()) return;
    out_ += " title=\"";
    escaped(t);
    out_ += '"';
  }

  void footnoteReference(int n) {
    out_ += "<sup class=\"footnote-ref\"><a href=\"#fn-";
    appendNumber(out_, n);
    out_ += "\" id=\"fnref-";
    appendNumber(out_, n);
    if (ids_) ids_->writeReferenceSuffix(out_, n);
    else deferred_.push_back({out_.size(), n, {}});
    out_ += "\">";
    appendNumber(out_, n);
    out_ += "</a></sup>";
  }

  void renderFootnotes(List<Footnote> footnotes, bool continued) {
    if (continued) {
      out_ += "<section class=\"footnotes footnotes-continued\">\n<ol start=\"";
      appendNumber(out_, footnotes.front().number);
      out_ += "\">\n";
    } else {
      out_ += "<section class=\"footnotes\">\n<ol>\n";
    }
    for (const Footnote& f : footnotes) {
      out_ += "<li id=\"fn-";
      appendNumber(out_, f.number);
      out_ += "\">\n";
      const bool endsWithParagraph = !f.blocks.empty() && f.blocks.back().kind == Block::Kind::paragraph;
      const std::size_t before = endsWithParagraph ? f.blocks.size() - 1 : f.blocks.size();
      for (std::size_t k = before; k-- > 0;) pushBlock(f.blocks[k], false, std::nullopt);
      drain();
      out_ += "<p>";
      if (endsWithParagraph) {
        inlines(f.blocks.back().inlines());
        out_ += ' ';
      }
      out_ += "<a href=\"#fnref-";
      appendNumber(out_, f.number);
      out_ += "\" class=\"footnote-backref\" aria-label=\"Back to text\">\xE2\x86\xA9</a></p>\n</li>\n";
    }
    out_ += "</ol>\n</section>\n";
  }

  const ImageSource& imageSource_;
  const CodeHighlighter& codeHighlighter_;
  const FenceWriter& fenceWriter_;
  HTMLSink out_;
  DocumentIds* ids_;
  std::vector<DeferredId> deferred_;
  std::vector<Task> tasks_;
  std::vector<InlineFrame> inlineStack_;
  HTMLChunkPool piecePool_;
  std::vector<std::unique_ptr<Writer>> pieces_;  // whose text this one views; they give back to piecePool_ first
};

}  // namespace wren::md
