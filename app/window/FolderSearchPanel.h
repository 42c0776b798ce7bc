#pragma once
// Search in the folder: a field, Match Case and Whole Words, and the matches in every
// Markdown document of the project, grouped by document (its path, then each line with its
// number and the match marked). The search runs on worker threads and its results stream
// in; a changed text cancels the search under way and starts another.

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/core/FolderSearch.h"
#include "app/core/GObjectPtr.h"

namespace wren {

class FolderSearchPanel {
 public:
  FolderSearchPanel();
  ~FolderSearchPanel();
  FolderSearchPanel(const FolderSearchPanel&) = delete;
  FolderSearchPanel& operator=(const FolderSearchPanel&) = delete;

  GtkWidget* widget() const { return column_.get(); }

  // The folder searched; a search under way for another folder is cancelled and run again.
  void setRoot(const std::string& root);
  // Gives the field the focus, its text selected.
  void focus();
  GtkEditable* field() const { return GTK_EDITABLE(field_); }
  GtkToggleButton* matchCase() const { return matchCase_; }
  GtkToggleButton* wholeWords() const { return wholeWords_; }

  // A match was chosen: its document, the text searched for and the line.
  std::function<void(const std::string& path, const std::string& query, std::size_t line)> onOpen;
  // The button back to the files.
  std::function<void()> onClose;

  // What the list shows, in order: a document's path, or a match line as "12: text".
  std::vector<std::string> shownRows() const;
  bool searching() const { return searching_; }
  // "Searching…", "3 matches in 2 documents", "No matches", with what could not be read.
  std::string status() const { return gtk_label_get_text(status_); }
  // Searches started since the panel was made, for tests.
  unsigned searchesStarted() const { return started_; }
  GtkWidget* list() const { return GTK_WIDGET(list_); }

 private:
  void start();
  void add(const FileMatches& matches);
  void finished(const std::vector<std::string>& problems);
  void showStatus();

  GObjectPtr<GtkWidget> column_;
  GtkSearchEntry* field_;
  GtkToggleButton* matchCase_;
  GtkToggleButton* wholeWords_;
  GtkLabel* status_;
  GtkListView* list_;
  GObjectPtr<GListStore> rows_;
  std::string root_;
  std::string query_;  // of the search shown
  std::shared_ptr<Cancel> cancel_;  // of the search under way
  std::shared_ptr<FolderSearchPanel*> self_ = std::make_shared<FolderSearchPanel*>(this);
  bool searching_ = false;
  unsigned started_ = 0;
  std::size_t matchCount_ = 0;
  std::size_t documentCount_ = 0;
  std::vector<std::string> problems_;
};

}  // namespace wren
