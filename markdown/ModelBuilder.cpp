/*
 * Makes model values by hand: each call copies its text and lists into the builder's arena and has
 * ModelAccess wrap the copies. Values are built from the inside out, children before the parent
 * that takes them, with document() last. Only the small values themselves are copied into a
 * parent's list, while what they point to stays put. All parts of a document should therefore come
 * from the same builder, whose storage the document shares.
 */
#include "markdown/ModelBuilder.h"

#include "markdown/ModelAccess.h"

namespace wren::md {

namespace {

// The vector may be temporary, as the list refers to the arena's copy. An empty vector gives a
// list with a null pointer.
template <typename T>
List<T> stored(Arena& arena, const std::vector<T>& values) {
  return List<T>(arena.copy(std::span<const T>(values)), values.size());
}

}  // namespace

// Held by shared pointer so that a document can outlive its builder.
ModelBuilder::ModelBuilder() : storage_(std::make_shared<DocumentStorage>()) {}
ModelBuilder::~ModelBuilder() = default;

Inline ModelBuilder::text(std::string_view text) {
  return ModelAccess::text(Inline::Kind::text, storage_->arena.store(text));
}

Inline ModelBuilder::code(std::string_view text) {
  return ModelAccess::text(Inline::Kind::code, storage_->arena.store(text));
}

Inline ModelBuilder::html(std::string_view html) {
  return ModelAccess::text(Inline::Kind::html, storage_->arena.store(html));
}

Inline ModelBuilder::math(std::string_view latex, bool display) {
  return ModelAccess::math(storage_->arena.store(latex), display);
}

Inline ModelBuilder::container(Inline::Kind kind, const std::vector<Inline>& children) {
  return ModelAccess::container(kind, stored(storage_->arena, children));
}

Inline ModelBuilder::link(std::string_view destination, std::string_view title, const std::vector<Inline>& content) {
  Arena& arena = storage_->arena;
  LinkTarget* target = arena.allocate<LinkTarget>(1);
  ModelAccess::setTarget(*target, arena.store(destination), arena.store(title));
  const Inlines children = stored(arena, content);
  // The target gets only the pointer; the count goes into the Inline below, and children() needs
  // both.
  target->children = children.data();
  return ModelAccess::target(Inline::Kind::link, target, children.size());
}

Inline ModelBuilder::image(std::string_view source, std::string_view title, const std::vector<Inline>& alt) {
  Inline i = link(source, title, alt);
  // Links and images are stored alike, so changing the kind is enough and the target is kept.
  i.kind = Inline::Kind::image;
  return i;
}

Inline ModelBuilder::footnoteReference(int number) { return ModelAccess::footnoteReference(number); }
Inline ModelBuilder::softBreak() { return ModelAccess::lineBreak(false); }
Inline ModelBuilder::hardBreak() { return ModelAccess::lineBreak(true); }

Block ModelBuilder::paragraph(const std::vector<Inline>& inlines) {
  return ModelAccess::leaf(Block::Kind::paragraph, stored(storage_->arena, inlines));
}

Block ModelBuilder::heading(int level, const std::vector<Inline>& inlines) {
  return ModelAccess::leaf(Block::Kind::heading, stored(storage_->arena, inlines), level);
}

Block ModelBuilder::blockQuote(const std::vector<Block>& children) {
  return ModelAccess::blockQuote(stored(storage_->arena, children));
}

Block ModelBuilder::codeBlock(std::string_view language, std::string_view text) {
  Arena& arena = storage_->arena;
  // A Block has room for one pointer, so the two strings go into an object of their own.
  CodeBlock* code = arena.allocate<CodeBlock>(1);
  *code = {arena.store(language), arena.store(text)};
  return ModelAccess::code(code);
}

Block ModelBuilder::htmlBlock(std::string_view html) { return ModelAccess::html(storage_->arena.store(html)); }

Block ModelBuilder::mathBlock(std::string_view latex) { return ModelAccess::math(storage_->arena.store(latex)); }

Block ModelBuilder::thematicBreak() { return ModelAccess::thematicBreak(); }

MarkdownListItem ModelBuilder::item(const std::vector<Block>& blocks, std::optional<bool> checked) {
  return ModelAccess::item(stored(storage_->arena, blocks), checked);
}

Block ModelBuilder::list(bool ordered, long start, bool tight, const std::vector<MarkdownListItem>& items) {
  // The values below follow the order of the fields, where tight comes before start, unlike in the
  // parameters.
  MarkdownList* list = storage_->arena.allocate<MarkdownList>(1);
  *list = {ordered, tight, start, stored(storage_->arena, items)};
  return ModelAccess::list(list);
}

// Stores each cell's inlines first, then each row's cells, then the list of rows. Two rows of
// three cells make six cell lists, two row lists and one list of rows. Rows keep as many cells as
// they are given, whatever the number of alignments.
Block ModelBuilder::table(const std::vector<TableAlignment>& alignments, const std::vector<std::vector<Inline>>& header,
                          const std::vector<std::vector<std::vector<Inline>>>& rows) {
  Arena& arena = storage_->arena;
  std::vector<TableCell> headerCells;
  for (const auto& cell : header) headerCells.push_back(stored(arena, cell));
  std::vector<TableRow> bodyRows;
  for (const auto& row : rows) {
    // Holds only list headers for the moment; they are copied into the arena before this vector
    // goes away.
    std::vector<TableCell> cells;
    for (const auto& cell : row) cells.push_back(stored(arena, cell));
    bodyRows.push_back(stored(arena, cells));
  }
  MarkdownTable* table = arena.allocate<MarkdownTable>(1);
  *table = {stored(arena, alignments), stored(arena, headerCells), stored(arena, bodyRows)};
  return ModelAccess::table(table);
}

// The number is kept as given, so matching it to the references is up to the caller.
Footnote ModelBuilder::footnote(int number, const std::vector<Block>& blocks) {
  return {number, stored(storage_->arena, blocks)};
}

// Sets no front matter and no heading or block lines, so those accessors give null and empty
// lists.
Markdown ModelBuilder::document(const std::vector<Block>& blocks, const std::vector<Footnote>& footnotes) {
  return ModelAccess::document(stored(storage_->arena, blocks), stored(storage_->arena, footnotes), storage_);
}

}  // namespace wren::md
