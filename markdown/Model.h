#pragma once
// The immutable document model: the only form in which consumers see a parsed document.
//
// A document's values, lists and text live in storage owned by its Markdown value: text is
// a view of the parsed input where the input holds it as it is, and of that storage where
// it does not. Values are small (an inline 16 bytes, a block 16) and are read through
// accessors. Nothing is freed value by value: releasing a document of any size, however
// deeply nested, frees its storage in a few calls. Copies of a Markdown share its storage,
// which is never changed once parsed, so they may be read from any thread.
//
// Values made by hand (tests, tools) come from ModelBuilder (markdown/ModelBuilder.h).

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "markdown/Alerts.h"

namespace wren::md {

class Arena;
struct FrontMatter;
struct ModelAccess;

// A read-only list of values in a document's storage.
template <typename T>
class List {
 public:
  constexpr List() = default;
  List(const T* data, std::size_t size) : data_(size == 0 ? nullptr : data), size_(static_cast<std::uint32_t>(size)) {}

  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  std::reverse_iterator<const T*> rbegin() const { return std::reverse_iterator(end()); }
  std::reverse_iterator<const T*> rend() const { return std::reverse_iterator(begin()); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  const T& front() const { return data_[0]; }
  const T& back() const { return data_[size_ - 1]; }
  const T* data() const { return data_; }

  friend bool operator==(const List& a, const List& b) {
    if (a.size_ != b.size_) return false;
    for (std::size_t i = 0; i < a.size_; ++i)
      if (!(a.data_[i] == b.data_[i])) return false;
    return true;
  }

 private:
  const T* data_ = nullptr;
  std::uint32_t size_ = 0;
};

enum class TableAlignment : std::uint8_t { none, left, center, right };

struct Inline;
struct Block;
using Inlines = List<Inline>;
using Blocks = List<Block>;

// How a link or image is stored: where it points, and its content (link) or description
// (image), whose length the Inline holds. Read it through Inline.
struct LinkTarget {
  const char* destination = nullptr;
  const char* title = nullptr;
  std::uint32_t destinationSize = 0;
  std::uint32_t titleSize = 0;
  const Inline* children = nullptr;
};

struct Inline {
  enum class Kind : std::uint8_t {
    text,               // text()
    code,               // text()
    emphasis,           // children()
    strong,             // children()
    strikethrough,      // children()
    link,               // destination(), title(), children() (content)
    image,              // destination() (source), title(), children() (alt)
    html,               // text()
    footnoteReference,  // number()
    math,               // text() (LaTeX source), displayMath()
    softBreak,
    hardBreak,
  };

  Kind kind = Kind::text;

  // text, code, html: the text; math: its LaTeX source; empty for the others.
  std::string_view text() const { return holdsText() ? std::string_view(static_cast<const char*>(data_), size_) : std::string_view(); }
  // emphasis, strong, strikethrough, link, image: the nested inlines.
  Inlines children() const {
    if (kind == Kind::link || kind == Kind::image) return Inlines(target().children, size_);
    return isContainer() ? Inlines(static_cast<const Inline*>(data_), size_) : Inlines();
  }
  // link, image
  std::string_view destination() const { return {target().destination, target().destinationSize}; }
  std::string_view title() const { return {target().title, target().titleSize}; }
  std::string_view source() const { return destination(); }  // image
  Inlines alt() const { return children(); }                 // image
  Inlines content() const { return children(); }             // link
  // footnoteReference: its number, counted from 1 in order of first reference.
  int number() const { return kind == Kind::footnoteReference ? static_cast<int>(size_) : 0; }
  // math: written "$$…$$", to be set as a display formula of its own line; false for "$…$"
  // and for every other kind.
  bool displayMath() const { return kind == Kind::math && display_; }

  friend bool operator==(const Inline&, const Inline&);

 private:
  friend struct ModelAccess;
  bool holdsText() const { return kind == Kind::text || kind == Kind::code || kind == Kind::html || kind == Kind::math; }
  bool isContainer() const { return kind == Kind::emphasis || kind == Kind::strong || kind == Kind::strikethrough; }
  const LinkTarget& target() const;

  bool display_ = false;         // math: display; in bytes the value has room for anyway

  std::uint32_t size_ = 0;       // text: bytes; footnote: number; the others: children
  const void* data_ = nullptr;   // text: bytes; emphasis, strong, strikethrough: children; link, image: LinkTarget
};

struct MarkdownListItem {
  Blocks blocks() const { return Blocks(blocks_, count_); }
  // Absent for an ordinary item; whether the box is ticked for a task item.
  std::optional<bool> checked() const { return state_ == 0 ? std::nullopt : std::optional<bool>(state_ == 2); }

  friend bool operator==(const MarkdownListItem& a, const MarkdownListItem& b) {
    return a.state_ == b.state_ && a.blocks() == b.blocks();
  }

 private:
  friend struct ModelAccess;
  const Block* blocks_ = nullptr;
  std::uint32_t count_ = 0;
  std::uint8_t state_ = 0;  // 0 ordinary, 1 open box, 2 ticked box
};

struct MarkdownList {
  bool ordered = false;
  bool tight = true;
  long start = 1;
  List<MarkdownListItem> items;
  friend bool operator==(const MarkdownList&, const MarkdownList&) = default;
};

using TableCell = Inlines;
using TableRow = List<TableCell>;

struct MarkdownTable {
  List<TableAlignment> alignments;
  TableRow header;
  List<TableRow> rows;
  friend bool operator==(const MarkdownTable&, const MarkdownTable&) = default;
};

struct CodeBlock {
  std::string_view language;
  std::string_view text;
};

struct Block {
  enum class Kind : std::uint8_t {
    paragraph,      // inlines()
    heading,        // level(), inlines()
    blockQuote,     // children()
    list,           // list()
    code,           // language(), text()
    html,           // text()
    table,          // table()
    thematicBreak,
    alert,          // alertKind(), children(): a top-level quote opened by [!NOTE] and the like
    math,           // text(): LaTeX source of a display formula (a "math" fenced block)
  };

  Kind kind = Kind::paragraph;

  int level() const { return kind == Kind::heading ? level_ : 0; }  // heading: 1 to 6
  // alert: which one (markdown/Alerts.h).
  AlertKind alertKind() const { return static_cast<AlertKind>(kind == Kind::alert ? level_ : 0); }
  // paragraph, heading
  Inlines inlines() const { return holdsInlines() ? Inlines(static_cast<const Inline*>(data_), size_) : Inlines(); }
  // blockQuote, alert
  Blocks children() const {
    return kind == Kind::blockQuote || kind == Kind::alert ? Blocks(static_cast<const Block*>(data_), size_) : Blocks();
  }
  // list: an empty list for other blocks.
  const MarkdownList& list() const;
  // table: an empty table for other blocks.
  const MarkdownTable& table() const;
  // code: the first word of the info string.
  std::string_view language() const { return kind == Kind::code ? code().language : std::string_view(); }
  // code, html, math
  std::string_view text() const {
    if (kind == Kind::code) return code().text;
    return kind == Kind::html || kind == Kind::math ? std::string_view(static_cast<const char*>(data_), size_)
                                                    : std::string_view();
  }

  friend bool operator==(const Block&, const Block&);

 private:
  friend struct ModelAccess;
  bool holdsInlines() const { return kind == Kind::paragraph || kind == Kind::heading; }
  const CodeBlock& code() const;

  std::uint8_t level_ = 0;
  std::uint8_t flags_ = 0;      // for the engine while it builds the document
  std::uint32_t size_ = 0;      // paragraph, heading: inlines; blockQuote: children; html, math: bytes
  const void* data_ = nullptr;  // those, or the MarkdownList, MarkdownTable or CodeBlock
};

struct Footnote {
  int number = 0;
  Blocks blocks;
  friend bool operator==(const Footnote&, const Footnote&) = default;
};

// What keeps a document's values and text alive.
struct DocumentStorage;

class Markdown {
 public:
  Markdown();
  ~Markdown();
  Markdown(const Markdown&);
  Markdown(Markdown&&) noexcept;
  Markdown& operator=(const Markdown&);
  Markdown& operator=(Markdown&&) noexcept;

  // Parses a whole document. Never fails: every input yields a value.
  // This form copies the text into the document's storage.
  static Markdown parse(std::string_view text);
  // These keep the text where it is: the document holds on to it.
  static Markdown parse(std::shared_ptr<const std::string> text);
  // `text` stays valid while `owner` lives.
  static Markdown parse(std::string_view text, std::shared_ptr<const void> owner);
  // A text handed over (a temporary string): kept without a copy.
  template <std::same_as<std::string> Text>
  static Markdown parse(Text&& text) {
    return parse(std::make_shared<const std::string>(std::move(text)));
  }

  Blocks blocks() const { return blocks_; }
  List<Footnote> footnotes() const { return footnotes_; }
  // The YAML block that opens the file (markdown/FrontMatter.h), or null. The blocks
  // are the text after it.
  const FrontMatter* frontMatter() const;
  // The line of the source (counted from 0, the front matter included) each heading
  // starts on, in document order: the order a walk of blocks() meets them, footnotes
  // last.
  List<std::uint32_t> headingLines() const { return headingLines_; }
  // The line of the source (counted as above) each of blocks() starts on.
  List<std::uint32_t> blockLines() const { return blockLines_; }

  // Bytes of storage the document holds beyond its text.
  std::size_t storageBytes() const;

 private:
  friend struct ModelAccess;
  Blocks blocks_;
  List<Footnote> footnotes_;
  List<std::uint32_t> headingLines_;
  List<std::uint32_t> blockLines_;
  std::shared_ptr<const DocumentStorage> storage_;
};

}  // namespace wren::md
