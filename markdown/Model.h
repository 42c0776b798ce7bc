#pragma once
// The immutable document model: the only form in which consumers see a parsed document.
// Values are plain data; once built by the engine they are never changed, so they may be
// shared between threads (hold a std::shared_ptr<const Markdown> to share without copying).
//
// Deeply nested trees (100 000 nested quotes or links) are released iteratively: the
// destructors of Block and Inline never recurse.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wren::md {

struct Inline;
struct Block;
using Inlines = std::vector<Inline>;
using Blocks = std::vector<Block>;

enum class TableAlignment : std::uint8_t { none, left, center, right };

struct Inline {
  enum class Kind : std::uint8_t {
    text,               // text
    code,               // text
    emphasis,           // children
    strong,             // children
    strikethrough,      // children
    link,               // destination(), title(), children (content)
    image,              // destination() (source), title(), children (alt)
    html,               // text
    footnoteReference,  // number
    softBreak,
    hardBreak,
  };

  // Kept small (64 bytes): a document holds hundreds of thousands of these. A link or
  // image keeps its destination and title one after the other in `text`, and `number`
  // says where the destination ends; read them with destination() and title().
  Kind kind = Kind::text;
  int number = 0;  // footnoteReference: its number
  std::string text;
  Inlines children;

  Inline() = default;
  Inline(const Inline&) = default;
  Inline(Inline&&) noexcept = default;
  Inline& operator=(const Inline&) = default;
  Inline& operator=(Inline&&) noexcept = default;
  ~Inline();

  static Inline makeText(std::string s) { return withText(Kind::text, std::move(s)); }
  static Inline makeCode(std::string s) { return withText(Kind::code, std::move(s)); }
  static Inline makeHTML(std::string s) { return withText(Kind::html, std::move(s)); }
  static Inline makeContainer(Kind k, Inlines c) {
    Inline i;
    i.kind = k;
    i.children = std::move(c);
    return i;
  }
  static Inline makeLink(std::string_view destination, std::string_view title, Inlines content) {
    return makeTarget(Kind::link, destination, title, std::move(content));
  }
  static Inline makeImage(std::string_view source, std::string_view title, Inlines alt) {
    return makeTarget(Kind::image, source, title, std::move(alt));
  }
  static Inline makeFootnoteReference(int n) {
    Inline i;
    i.kind = Kind::footnoteReference;
    i.number = n;
    return i;
  }
  static Inline makeBreak(bool hard) {
    Inline i;
    i.kind = hard ? Kind::hardBreak : Kind::softBreak;
    return i;
  }

  // Named views of the shared fields.
  std::string_view destination() const {  // link, image
    return std::string_view(text).substr(0, static_cast<std::size_t>(number));
  }
  std::string_view title() const {  // link, image
    return std::string_view(text).substr(static_cast<std::size_t>(number));
  }
  std::string_view source() const { return destination(); }  // image
  const Inlines& alt() const { return children; }              // image
  const Inlines& content() const { return children; }          // link

  friend bool operator==(const Inline&, const Inline&);
  static void clearNested(Inline&);

 private:
  static Inline withText(Kind k, std::string s) {
    Inline i;
    i.kind = k;
    i.text = std::move(s);
    return i;
  }
  static Inline makeTarget(Kind k, std::string_view destination, std::string_view title, Inlines c) {
    Inline i = makeContainer(k, std::move(c));
    i.text.reserve(destination.size() + title.size());
    i.text.append(destination).append(title);
    i.number = static_cast<int>(destination.size());
    return i;
  }
};

struct MarkdownListItem {
  std::optional<bool> checked;  // absent for an ordinary item
  Blocks blocks;
  friend bool operator==(const MarkdownListItem&, const MarkdownListItem&);
};

struct MarkdownList {
  bool ordered = false;
  long start = 1;
  bool tight = true;
  std::vector<MarkdownListItem> items;
  friend bool operator==(const MarkdownList&, const MarkdownList&);
};

struct MarkdownTable {
  std::vector<TableAlignment> alignments;
  std::vector<Inlines> header;
  std::vector<std::vector<Inlines>> rows;
  friend bool operator==(const MarkdownTable&, const MarkdownTable&);
};

// A value held on the heap, so that the many blocks that are neither lists nor tables
// carry a null pointer instead of an empty list and table. Copies are deep.
template <typename T>
class Boxed {
 public:
  Boxed() = default;
  explicit Boxed(T value) : p_(std::make_unique<T>(std::move(value))) {}
  Boxed(const Boxed& other) : p_(other.p_ ? std::make_unique<T>(*other.p_) : nullptr) {}
  Boxed(Boxed&&) noexcept = default;
  Boxed& operator=(const Boxed& other) {
    if (this != &other) p_ = other.p_ ? std::make_unique<T>(*other.p_) : nullptr;
    return *this;
  }
  Boxed& operator=(Boxed&&) noexcept = default;
  ~Boxed() = default;

  const T& get() const {
    static const T empty{};
    return p_ ? *p_ : empty;
  }
  T* mutableGet() { return p_.get(); }

 private:
  std::unique_ptr<T> p_;
};

struct Block {
  enum class Kind : std::uint8_t {
    paragraph,      // inlines
    heading,        // level, inlines
    blockQuote,     // children
    list,           // list()
    code,           // language, text
    html,           // text
    table,          // table()
    thematicBreak,
  };

  Kind kind = Kind::paragraph;
  int level = 0;
  Inlines inlines;
  Blocks children;
  std::string language;
  std::string text;

  const MarkdownList& list() const { return list_.get(); }
  const MarkdownTable& table() const { return table_.get(); }

  Block() = default;
  Block(const Block&) = default;
  Block(Block&&) noexcept = default;
  Block& operator=(const Block&) = default;
  Block& operator=(Block&&) noexcept = default;
  ~Block();

  static Block makeParagraph(Inlines c) {
    Block b;
    b.inlines = std::move(c);
    return b;
  }
  static Block makeHeading(int level, Inlines c) {
    Block b;
    b.kind = Kind::heading;
    b.level = level;
    b.inlines = std::move(c);
    return b;
  }
  static Block makeBlockQuote(Blocks c) {
    Block b;
    b.kind = Kind::blockQuote;
    b.children = std::move(c);
    return b;
  }
  static Block makeList(MarkdownList l) {
    Block b;
    b.kind = Kind::list;
    b.list_ = Boxed<MarkdownList>(std::move(l));
    return b;
  }
  static Block makeCode(std::string language, std::string text) {
    Block b;
    b.kind = Kind::code;
    b.language = std::move(language);
    b.text = std::move(text);
    return b;
  }
  static Block makeHTML(std::string html) {
    Block b;
    b.kind = Kind::html;
    b.text = std::move(html);
    return b;
  }
  static Block makeTable(MarkdownTable t) {
    Block b;
    b.kind = Kind::table;
    b.table_ = Boxed<MarkdownTable>(std::move(t));
    return b;
  }
  static Block makeThematicBreak() {
    Block b;
    b.kind = Kind::thematicBreak;
    return b;
  }

  friend bool operator==(const Block&, const Block&);
  static void clearNested(Block&);
  // The items of a list block, for releasing a tree without recursion; null otherwise.
  std::vector<MarkdownListItem>* mutableItems() {
    MarkdownList* l = list_.mutableGet();
    return l ? &l->items : nullptr;
  }
  // The table of a table block, for the engine's last touches; null otherwise.
  MarkdownTable* mutableTable() { return table_.mutableGet(); }

 private:
  Boxed<MarkdownList> list_;
  Boxed<MarkdownTable> table_;
};

struct Footnote {
  int number = 0;
  Blocks blocks;
  friend bool operator==(const Footnote&, const Footnote&) = default;
};

struct Markdown {
  Blocks blocks;
  std::vector<Footnote> footnotes;

  Markdown() = default;
  Markdown(const Markdown&) = default;
  Markdown(Markdown&&) noexcept = default;
  Markdown& operator=(const Markdown&) = default;
  Markdown& operator=(Markdown&&) noexcept = default;
  // Large documents release their blocks on two threads.
  ~Markdown();

  // Parses a whole document. Never fails: every input yields a value.
  static Markdown parse(std::string_view text);
};

}  // namespace wren::md
