#pragma once
// The outline beside the page: the document's headings as a tree (a heading holds the
// deeper ones after it). Clicking a heading, or Enter on it, jumps there; arrow keys move
// without jumping; typing filters the headings to a list of matches. The heading of the
// section in view is selected as the reader scrolls.

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <vector>

#include "app/core/GObjectPtr.h"
#include "app/core/Outline.h"

namespace wren {

class OutlinePanel {
 public:
  OutlinePanel();
  ~OutlinePanel();
  OutlinePanel(const OutlinePanel&) = delete;
  OutlinePanel& operator=(const OutlinePanel&) = delete;

  GtkWidget* widget() const { return column_.get(); }

  // Shows these headings. The same headings as before keep the selection and what is
  // folded; others keep the selection where the same anchor is still there.
  void setEntries(std::vector<OutlineEntry> entries);
  const std::vector<OutlineEntry>& entries() const { return entries_; }

  // Selects the heading with this anchor, without jumping (the page scrolled there).
  void selectAnchor(const std::string& anchor);
  // The anchor of the selected heading, or "" when none is.
  std::string selectedAnchor() const;

  // What the list shows now, in order: each row's depth and heading.
  std::vector<std::pair<int, std::string>> shownRows() const;
  GtkWidget* list() const { return GTK_WIDGET(list_); }
  GtkEditable* filter() const { return GTK_EDITABLE(filter_); }

  // The user asked to go to a heading.
  std::function<void(const OutlineEntry& entry)> onJump;

 private:
  void rebuild();
  void buildIfStale();
  void applyFilter();
  void jumpToSelected();

  GObjectPtr<GtkWidget> column_;
  GtkSearchEntry* filter_;
  GtkListView* list_;
  GObjectPtr<GtkSingleSelection> selection_;
  GObjectPtr<GtkTreeListModel> tree_;      // every heading, nested
  GObjectPtr<GtkTreeListModel> matches_;   // the headings the filter keeps, flat
  std::vector<OutlineEntry> entries_;
  bool stale_ = false;         // the rows are made when the outline is shown
  std::string pendingAnchor_;  // the heading to select then
};

}  // namespace wren
