/*
 * Decides which lists of a page share a definition, and writes those definitions as RTF. OpenLists
 * is the stack of lists around the current point; opening one claims a level in the enclosing
 * list's definition or adds a new definition to the ListTable. Each marker taken tells the table
 * that numbering has begun at that level, which affects later claims. ListTable::text() writes
 * what has been claimed so far, so it belongs after the walk. OpenLists refers to the table, which
 * must outlive it.
 */
#include "export/RtfLists.h"

#include <algorithm>

#include "export/RtfText.h"

namespace wren::rtf {

namespace {

// Disc, circle and square, as browsers draw nested lists.
constexpr std::string_view kBullets[] = {"\\u8226 ?", "\\u9702 ?", "\\u9642 ?"};

// `k` counts from 0 and must stay below 10, since it is written as a single digit.
void appendLevel(std::string& out, int k, ListKind kind, long start) {
  out += "{\\listlevel";
  switch (kind) {
    case ListKind::number:
      out += "\\levelnfc0\\leveljc0\\levelfollow0";
      appendWord(out, "\\levelstartat", ListTable::storedStart(start));
      // "N." where \'0k stands for the number of level k.
      out += "{\\leveltext\\'02\\'0";
      out += static_cast<char>('0' + k);
      out += ".;}{\\levelnumbers\\'01;}";
      break;
    case ListKind::bullet:
      out += "\\levelnfc23\\leveljc0\\levelfollow0\\levelstartat1{\\leveltext\\'01";
      // The three bullets repeat: level 3 shows the disc of level 0 again.
      out += kBullets[k % 3];
      out += ";}{\\levelnumbers;}";
      break;
    case ListKind::plain:
      out +=
          "\\levelnfc255\\leveljc0\\levelfollow2\\levelstartat1"
          "{\\leveltext\\'00;}{\\levelnumbers;}";
      break;
  }
  appendWord(out, "\\fi", -kMarkerHang);
  // Level 1 gets a left indent of 880 twips and a first line of -360, so its marker starts at 520.
  appendWord(out, "\\li", kListIndent * (k + 1));
  out += "}";
}

}  // namespace

int ListTable::add() {
  // \ls numbers start at 1, so the new size is the number; claim() and itemWritten() subtract 1 to
  // get the index.
  lists_.emplace_back();
  return static_cast<int>(lists_.size());
}

bool ListTable::claim(int ls, int level, ListKind kind, long start) {
  Level& l = lists_[static_cast<std::size_t>(ls - 1)][static_cast<std::size_t>(level)];
  if (!l.claimed) {
    l = {true, kind, start, false};
    return true;
  }
  if (l.kind != kind) return false;
  // Bullets and plain items have no number that could run on, so such lists share a level freely.
  if (kind != ListKind::number) return true;
  // Two numbered lists in the same item cannot share: the second would go on from the first one's
  // last number.
  return l.start == start && !l.counting;
}

void ListTable::itemWritten(int ls, int level) {
  Levels& levels = lists_[static_cast<std::size_t>(ls - 1)];
  levels[static_cast<std::size_t>(level)].counting = true;
  // An item at level 1 frees levels 2 to 8, so a numbered list below the next item can use the
  // same definition again.
  for (std::size_t k = static_cast<std::size_t>(level) + 1; k < levels.size(); ++k)
    levels[k].counting = false;
}

std::string ListTable::text() const {
  if (lists_.empty()) return {};
  std::string out = "{\\*\\listtable\n";
  out.reserve(lists_.size() * 200);
  for (std::size_t n = 0; n < lists_.size(); ++n) {
    const long id = static_cast<long>(n) + 1;
    appendWord(out, "{\\list\\listtemplateid", id);
    // Most lists have no nested lists: one level is enough for them.
    const Levels& levels = lists_[n];
    // A nested list that needed its own definition claims only a deeper level there. That also
    // makes the definition hybrid, with unclaimed levels written as bullets.
    const bool simple =
        std::none_of(levels.begin() + 1, levels.end(), [](const Level& l) { return l.claimed; });
    out += simple ? "\\listsimple1" : "\\listhybrid";
    for (int k = 0; k < (simple ? 1 : kListLevels); ++k) {
      const Level& l = levels[static_cast<std::size_t>(k)];
      appendLevel(out, k, l.claimed ? l.kind : ListKind::bullet, l.start);
    }
    appendWord(out, "{\\listname ;}\\listid", id);
    out += "}\n";
  }
  out += "}\n{\\*\\listoverridetable";
  for (std::size_t n = 0; n < lists_.size(); ++n) {
    // Definition and override carry the same number, n + 1, which is what links an \ls from add()
    // to its list.
    appendWord(out, "{\\listoverride\\listid", static_cast<long>(n) + 1);
    appendWord(out, "\\listoverridecount0\\ls", static_cast<long>(n) + 1);
    out += '}';
  }
  out += "}\n";
  return out;
}

std::string ListTable::marker(ListKind kind, int level, long number) {
  switch (kind) {
    case ListKind::number: {
      std::string out;
      appendWord(out, "", number);
      return out + ".";
    }
    case ListKind::bullet:
      return std::string(kBullets[level % 3]);
    case ListKind::plain:
      break;
  }
  return {};
}

long ListTable::storedStart(long start) { return std::clamp(start, 0L, 32767L); }

int OpenLists::open(const xmlNode* element, ListKind kind, long start, int enclosing, int depth) {
  // Lists nested deeper than nine levels share the last one: depth 12 gives level 8.
  const int level = std::min(depth, kListLevels - 1);
  int ls = 0;
  if (enclosing >= 0 && table_.claim(at(enclosing).ls, level, kind, start)) {
    ls = at(enclosing).ls;
  } else {
    ls = table_.add();
    // The definition is fresh, so this claim cannot fail.
    table_.claim(ls, level, kind, start);
  }
  const int indent = kind == ListKind::plain ? kTaskListIndent : kListIndent;
  // The hang must not exceed the indent: a task list gets 308, not 360.
  lists_.push_back({element, ls, level, kind, start, std::min(kMarkerHang, indent)});
  return static_cast<int>(lists_.size()) - 1;
}

void OpenLists::startItem(int list, const xmlNode* item, bool startsWithCheckbox) {
  if (list < 0 || at(list).element != item->parent) return;
  Open& l = at(list);
  l.markerPending = true;
  // The number is used up here, even if the item never takes its marker. A list starting at 3
  // gives 3 to its first item and keeps 4 for the next.
  l.number = l.next++;
  l.checkbox = startsWithCheckbox;
}

ItemMarker OpenLists::takeMarker(int list) {
  Open& l = at(list);
  l.markerPending = false;
  table_.itemWritten(l.ls, l.level);
  // Kept in a member because the returned marker holds only a view of it; the next call overwrites
  // it.
  marker_ = ListTable::marker(l.kind, l.level, l.number);
  // A task item's box hangs where a marker would; other items of a task list have none.
  const bool hangs = l.kind != ListKind::plain || l.checkbox;
  return {l.ls, l.level, hangs ? l.hang : 0, marker_};
}

}  // namespace wren::rtf
