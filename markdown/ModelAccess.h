/*
 * Packs values into the private fields of the model types, whose friend ModelAccess is, and
 * defines the storage that keeps them valid. The factories store just a pointer and a length and
 * copy no content. Once the lists are complete, document() joins them with their storage, and the
 * line lists can be set after that. Some setters take const references and cast the const away,
 * because List hands out const elements.
 */
#pragma once
// How the engine and ModelBuilder make model values and finish them. Values made here
// refer to text and lists that already live in the document's storage or its source text;
// only the engine changes a value, and only while it builds the document.

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "markdown/Arena.h"
#include "markdown/FrontMatter.h"
#include "markdown/Model.h"

namespace wren::md {

// Shared by the copies of a Markdown and released with the last of them, which ends the life of
// the views into it.
struct DocumentStorage {
  Arena arena;
  // The void pointer still frees its object as the type it was created with. It stays null for
  // ModelBuilder, which copies text into the arena.
  std::shared_ptr<const void> source;  // the parsed text, where the document refers to it
  std::optional<FrontMatter> frontMatter;
};

struct ModelAccess {
  // The kind must be one that text() reads; for others it returns an empty view.
  static Inline text(Inline::Kind kind, std::string_view stored) {
    Inline i;
    i.kind = kind;
    i.size_ = static_cast<std::uint32_t>(stored.size());
    i.data_ = stored.data();
    return i;
  }
  // Not for links and images: children() reads their data_ as a LinkTarget, so they are made by
  // target().
  static Inline container(Inline::Kind kind, Inlines children) {
    Inline i;
    i.kind = kind;
    i.size_ = static_cast<std::uint32_t>(children.size());
    i.data_ = children.data();
    return i;
  }
  // A link or image whose target holds its children already.
  static Inline target(Inline::Kind kind, const LinkTarget* stored, std::size_t children) {
    Inline i;
    i.kind = kind;
    i.size_ = static_cast<std::uint32_t>(children);
    i.data_ = stored;
    return i;
  }
  // Leaves target.children alone; whoever fills the target sets that pointer separately.
  static void setTarget(LinkTarget& target, std::string_view destination, std::string_view title) {
    target.destination = destination.data();
    target.destinationSize = static_cast<std::uint32_t>(destination.size());
    target.title = title.data();
    target.titleSize = static_cast<std::uint32_t>(title.size());
  }
  static Inline math(std::string_view stored, bool display) {
    Inline i = text(Inline::Kind::math, stored);
    i.display_ = display;
    return i;
  }
  static Inline footnoteReference(int number) {
    Inline i;
    i.kind = Inline::Kind::footnoteReference;
    // The number takes the place of a length, and data_ stays null.
    i.size_ = static_cast<std::uint32_t>(number);
    return i;
  }
  static Inline lineBreak(bool hard) {
    Inline i;
    i.kind = hard ? Inline::Kind::hardBreak : Inline::Kind::softBreak;
    return i;
  }

  static Block leaf(Block::Kind kind, Inlines inlines, int level = 0) {
    Block b;
    b.kind = kind;
    b.level_ = static_cast<std::uint8_t>(level);
    b.size_ = static_cast<std::uint32_t>(inlines.size());
    b.data_ = inlines.data();
    return b;
  }
  static Block blockQuote(Blocks children) {
    Block b;
    b.kind = Block::Kind::blockQuote;
    b.size_ = static_cast<std::uint32_t>(children.size());
    b.data_ = children.data();
    return b;
  }
  static Block alert(AlertKind kind, Blocks children) {
    Block b = blockQuote(children);
    b.kind = Block::Kind::alert;
    // Shares the byte that holds a heading's level. The kind decides which accessor reads it, so
    // level() still gives 0 for an alert.
    b.level_ = static_cast<std::uint8_t>(kind);
    return b;
  }
  // For list, table and code size_ stays 0, since the lengths are in the object pointed to.
  static Block list(const MarkdownList* stored) { return withData(Block::Kind::list, stored); }
  static Block table(const MarkdownTable* stored) { return withData(Block::Kind::table, stored); }
  static Block code(const CodeBlock* stored) { return withData(Block::Kind::code, stored); }
  static Block html(std::string_view stored) {
    Block b = withData(Block::Kind::html, stored.data());
    // withData leaves the size at 0, with which text() would come out empty.
    b.size_ = static_cast<std::uint32_t>(stored.size());
    return b;
  }
  static Block math(std::string_view stored) {
    Block b = withData(Block::Kind::math, stored.data());
    b.size_ = static_cast<std::uint32_t>(stored.size());
    return b;
  }
  static Block thematicBreak() { return withData(Block::Kind::thematicBreak, nullptr); }

  static MarkdownListItem item(Blocks blocks, std::optional<bool> checked) {
    MarkdownListItem item;
    item.blocks_ = blocks.data();
    item.count_ = static_cast<std::uint32_t>(blocks.size());
    // Tells an absent value from false: none gives 0, false 1 and true 2.
    item.state_ = !checked ? 0 : *checked ? 2 : 1;
    return item;
  }

  // The lists are only views, so they must lie in this storage or in something it keeps alive.
  static Markdown document(Blocks blocks, List<Footnote> footnotes, std::shared_ptr<const DocumentStorage> storage) {
    Markdown m;
    m.blocks_ = blocks;
    m.footnotes_ = footnotes;
    m.storage_ = std::move(storage);
    return m;
  }
  static void setHeadingLines(Markdown& m, List<std::uint32_t> lines) { m.headingLines_ = lines; }
  static void setBlockLines(Markdown& m, List<std::uint32_t> lines) { m.blockLines_ = lines; }

  // Finishing touches of the engine on values it stored itself.
  static void setInlines(const Block& b, Inlines inlines) {
    // For paragraphs and headings only, as inlines() is what reads these fields back. Level and
    // flags are kept.
    Block& m = const_cast<Block&>(b);
    m.size_ = static_cast<std::uint32_t>(inlines.size());
    m.data_ = inlines.data();
  }
  // Only for a footnote reference: in any other inline size_ is a length, and this would overwrite
  // it.
  static void setNumber(const Inline& i, int number) { const_cast<Inline&>(i).size_ = static_cast<std::uint32_t>(number); }
  // Whether a leaf block (or any cell of a table) holds a footnote reference.
  static bool holdsFootnoteReference(const Block& b) { return (b.flags_ & kHoldsFootnoteReference) != 0; }
  // Sets one bit and keeps the others. Comparing blocks ignores flags_, so the mark does not make
  // equal blocks differ.
  static void markFootnoteReference(const Block& b) { const_cast<Block&>(b).flags_ |= kHoldsFootnoteReference; }

 private:
  static constexpr std::uint8_t kHoldsFootnoteReference = 1;
  static Block withData(Block::Kind kind, const void* data) {
    Block b;
    b.kind = kind;
    b.data_ = data;
    return b;
  }
};

}  // namespace wren::md
