#pragma once
// The list table: a definition for each top-level list, whose nine levels take the kind and
// start of the lists nested in it, so that word processors number and indent them as lists
// of their own.

#include <libxml/tree.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wren::rtf {

enum class ListKind : std::uint8_t { bullet, number, plain };  // plain: no marker (task lists)

constexpr int kListLevels = 9;
constexpr int kListIndent = 440;      // 2 em: where an item's text starts
constexpr int kTaskListIndent = 308;  // 1.4 em
constexpr int kMarkerHang = 360;      // how far the marker hangs left of the text

class ListTable {
 public:
  // A new list definition with its override; returns the override's \ls number.
  int add();

  // Claims `level` of list `ls` for a list of this kind and first number. False when the
  // level already shows another kind or start, or its numbering has begun since the last
  // item of a shallower level (a new list would continue it): such a list needs its own.
  bool claim(int ls, int level, ListKind kind, long start);

  // An item was written at `level`: deeper levels start counting again.
  void itemWritten(int ls, int level);

  // \listtable and \listoverridetable, or nothing without lists.
  std::string text() const;

  // The marker an item shows, as RTF text; empty for plain lists.
  static std::string marker(ListKind kind, int level, long number);

  // The first number a list can show (word processors keep it in 16 bits).
  static long storedStart(long start);

 private:
  struct Level {
    bool claimed = false;
    ListKind kind = ListKind::bullet;
    long start = 1;
    bool counting = false;
  };
  using Levels = std::array<Level, kListLevels>;
  std::vector<Levels> lists_;
};

// What the first paragraph of a list item carries.
struct ItemMarker {
  int list = 0;  // \ls
  int level = 0;
  int hang = 0;           // how far the marker hangs left of the text; 0 for none
  std::string_view text;  // the marker for readers without lists, valid until the next item
};

// The lists open around the point the walk of a page has reached, innermost last.
class OpenLists {
 public:
  explicit OpenLists(ListTable& table) : table_(table) {}

  // Opens a list at nesting `depth`, inside list `enclosing` (-1 for none), sharing its
  // definition when that can be; returns the list's index.
  int open(const xmlNode* element, ListKind kind, long start, int enclosing, int depth);
  void close() { lists_.pop_back(); }

  // An item starts; nothing happens unless it belongs to `list`, the innermost list.
  void startItem(int list, const xmlNode* item, bool startsWithCheckbox);
  bool markerPending(int list) const { return list >= 0 && at(list).markerPending; }
  ListKind kind(int list) const { return at(list).kind; }

  // The marker of the current item of `list`, which no other paragraph gets.
  ItemMarker takeMarker(int list);

 private:
  struct Open {
    const xmlNode* element;
    int ls;
    int level;
    ListKind kind;
    long next;  // the number of the next item
    int hang;
    bool markerPending = false;
    long number = 0;
    bool checkbox = false;
  };
  Open& at(int list) { return lists_[static_cast<std::size_t>(list)]; }
  const Open& at(int list) const { return lists_[static_cast<std::size_t>(list)]; }

  ListTable& table_;
  std::vector<Open> lists_;
  std::string marker_;
};

}  // namespace wren::rtf
