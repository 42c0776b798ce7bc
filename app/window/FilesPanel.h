#pragma once
// The files panel beside the page: the Markdown documents of the document's project as a
// tree. A folder is read when it is opened, on a worker thread, and read again when files in
// it are created, renamed or deleted. Clicking a document (or Enter on it) opens it; with
// the middle button or Ctrl, in a new window. Typing filters the whole project by name to a
// flat list. The document shown is selected and revealed. What could not be read is said
// under the list.

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/core/GObjectPtr.h"
#include "app/core/ProjectFiles.h"

namespace wren {

class FilesPanel {
 public:
  FilesPanel();
  ~FilesPanel();
  FilesPanel(const FilesPanel&) = delete;
  FilesPanel& operator=(const FilesPanel&) = delete;

  GtkWidget* widget() const { return column_.get(); }

  // Shows the project of this document (reading its first level when the project changed)
  // and selects the document once its folder is listed.
  void showDocument(const std::string& documentPath);
  const ProjectRoot& root() const { return root_; }
  // Whether the project holds two Markdown documents or more; known once counted, after
  // which `onCounted` is called.
  std::optional<bool> holdsSeveralDocuments() const { return several_; }
  std::function<void()> onCounted;

  // The user chose a document: in this window, or in a new one.
  std::function<void(const std::string& path, bool newWindow)> onOpen;
  // "Search in Folder" below the filter.
  std::function<void()> onSearch;

  // What the list shows now, in order: each row's depth and name ("/" after a folder).
  std::vector<std::pair<int, std::string>> shownRows() const;
  // The path of the selected row, or "".
  std::string selectedPath() const;
  // Whether a listing (or the filter's walk) is under way.
  bool busy() const { return pending_ > 0; }
  // Runs the task once the project's first level is listed and drawn (at once if it is),
  // and when each was, after the process started.
  void whenFirstLevelDrawn(std::function<void()> task);
  double firstLevelMilliseconds() const { return firstLevelMs_.value_or(-1); }
  double firstLevelDrawnMilliseconds() const { return firstLevelDrawnMs_.value_or(-1); }
  // What could not be read, or "".
  std::string problem() const;
  // Opens the folder row at this position (as a click on its expander does).
  void expandRow(guint position);
  GtkWidget* list() const { return GTK_WIDGET(list_); }
  GtkEditable* filter() const { return GTK_EDITABLE(filter_); }

 private:
  struct Shared;
  struct Watch;
  struct Listing;
  void setRoot(const ProjectRoot& root);
  void startListing(const std::string& folder, GListStore* store, bool watchIt);
  // Shows a listing the worker has finished (once).
  void finishListing(const std::shared_ptr<Listing>& listing);
  void takeFinishedListings();
  void merge(GListStore* store, const FolderListing& listing);
  void watch(const std::string& folder, GListStore* store);
  void rowExpanded(GtkTreeListRow* row);
  void continueReveal();
  void applyFilter();
  void openRow(guint position, bool newWindow);
  void setProblem(const std::string& text);
  void countDocuments();

  GObjectPtr<GtkWidget> column_;
  GtkSearchEntry* filter_;
  GtkListView* list_;
  GtkLabel* problem_;
  GObjectPtr<GtkSingleSelection> selection_;
  GObjectPtr<GListStore> top_;             // the project folder's rows
  GObjectPtr<GtkTreeListModel> tree_;      // the rows of the folders open
  GObjectPtr<GtkTreeListModel> matches_;   // what the filter found, flat
  std::vector<std::unique_ptr<Watch>> watches_;  // the folders listed, read again on changes
  std::vector<std::shared_ptr<Listing>> inFlight_;  // listings not shown yet
  ProjectRoot root_;
  std::optional<bool> several_;
  std::string reveal_;  // the document to select once its folder is listed
  std::string shown_;   // the document shown
  int pending_ = 0;
  void noteFirstLevelDrawn();
  std::optional<double> firstLevelMs_;
  std::optional<double> firstLevelDrawnMs_;
  std::vector<std::function<void()>> firstLevelWaiters_;
  std::shared_ptr<Shared> shared_;  // what worker results reach the panel through
  std::shared_ptr<Cancel> filterCancel_;  // the filter's walk under way
};

}  // namespace wren
