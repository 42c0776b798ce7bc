/*
 * Reads a value's untyped data pointer as the type its kind calls for, and compares values by
 * content. When the kind does not match or the pointer is null, list() and table() return a
 * reference to a shared empty object, so callers need no check. The comparisons use the same
 * public accessors and descend through nested lists.
 */
#include "markdown/Model.h"

#include "markdown/ModelAccess.h"

namespace wren::md {

static_assert(sizeof(Inline) == 16 && sizeof(Block) == 16 && sizeof(MarkdownListItem) == 16 && sizeof(LinkTarget) == 32,
              "a large document holds millions of these");

const LinkTarget& Inline::target() const {
  static const LinkTarget none;
  return (kind == Kind::link || kind == Kind::image) && data_ != nullptr ? *static_cast<const LinkTarget*>(data_) : none;
}

const MarkdownList& Block::list() const {
  static const MarkdownList none;
  return kind == Kind::list && data_ != nullptr ? *static_cast<const MarkdownList*>(data_) : none;
}

const MarkdownTable& Block::table() const {
  static const MarkdownTable none;
  return kind == Kind::table && data_ != nullptr ? *static_cast<const MarkdownTable*>(data_) : none;
}

// Unlike list() and table(), does not check the kind: language() and text() do so before they call
// it.
const CodeBlock& Block::code() const {
  static const CodeBlock none;
  return data_ != nullptr ? *static_cast<const CodeBlock*>(data_) : none;
}

bool operator==(const Inline& a, const Inline& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case Inline::Kind::text:
    case Inline::Kind::code:
    case Inline::Kind::html:
      return a.text() == b.text();
    case Inline::Kind::math:
      return a.text() == b.text() && a.displayMath() == b.displayMath();
    case Inline::Kind::link:
    case Inline::Kind::image:
      return a.destination() == b.destination() && a.title() == b.title() && a.children() == b.children();
    case Inline::Kind::footnoteReference:
      return a.number() == b.number();
    default:
      // Also takes in the two breaks, whose children() are empty, so breaks of the same kind are
      // equal.
      return a.children() == b.children();
  }
}

// Needs no switch, since accessors that do not fit the kind give the same empty value on both
// sides.
bool operator==(const Block& a, const Block& b) {
  return a.kind == b.kind && a.level() == b.level() && a.alertKind() == b.alertKind() && a.inlines() == b.inlines() && a.children() == b.children() &&
         a.language() == b.language() && a.text() == b.text() && a.list() == b.list() && a.table() == b.table();
}

Markdown::Markdown() = default;
Markdown::~Markdown() = default;
Markdown::Markdown(const Markdown&) = default;
Markdown::Markdown(Markdown&&) noexcept = default;
Markdown& Markdown::operator=(const Markdown&) = default;
Markdown& Markdown::operator=(Markdown&&) noexcept = default;

const FrontMatter* Markdown::frontMatter() const {
  // Points into the shared storage, so it is valid while some copy of the document lives.
  return storage_ && storage_->frontMatter ? &*storage_->frontMatter : nullptr;
}

std::size_t Markdown::storageBytes() const { return storage_ ? storage_->arena.capacity() : 0; }

}  // namespace wren::md
