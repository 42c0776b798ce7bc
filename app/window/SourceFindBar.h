#pragma once
// The find bar over the source pane: a search field with previous and next buttons and the
// number of matches. A match is selected in the text view and scrolled into view; the
// search ignores letter case and wraps around.

#include <gtk/gtk.h>

#include <string>

namespace wren {

class SourceFindBar {
 public:
  explicit SourceFindBar(GtkTextView* textView);
  SourceFindBar(const SourceFindBar&) = delete;
  SourceFindBar& operator=(const SourceFindBar&) = delete;

  // The bar, to pack above the text view; owned by the widget tree.
  GtkWidget* widget() const { return GTK_WIDGET(bar_); }

  // Shows the bar with the field focused.
  void show();
  // Selects the next or previous match from the selection; false, with a bell, when there
  // is none.
  bool findNext();
  bool findPrevious();
  // Puts `text` in the field without searching.
  void setQuery(const std::string& text);
  std::string query() const;
  // Matches of the query in the text, and which of them is selected (1-based; 0 none).
  int matchCount() const { return matchCount_; }
  int currentMatch() const { return currentMatch_; }
  bool hasFocus() const;
  // The text view was given new text: the count starts again.
  void textReplaced();

 private:
  bool find(bool backwards);
  void countMatches();
  void updateCount();

  GtkTextView* textView_;
  GtkSearchBar* bar_;
  GtkSearchEntry* entry_;
  GtkLabel* count_;
  int matchCount_ = 0;
  int currentMatch_ = 0;
  bool settingQuery_ = false;  // a query put in the field is not searched for
};

}  // namespace wren
