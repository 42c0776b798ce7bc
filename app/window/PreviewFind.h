#pragma once
// Find in the preview: the find bar's field searches the page with WebKit's find
// controller, ignoring letter case and wrapping around. Typing highlights as it goes; Enter
// finds the next match, Shift+Enter the previous one, Escape clears the highlight. A search
// the user asked for that finds nothing rings the bell and marks the field.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <string>

#include "app/core/GObjectPtr.h"

namespace wren {

class PreviewFind {
 public:
  PreviewFind(WebKitWebView* view, GtkWidget* searchEntry);
  ~PreviewFind();
  PreviewFind(const PreviewFind&) = delete;
  PreviewFind& operator=(const PreviewFind&) = delete;

  // The next or previous match of the field's text; with an empty field, the field takes
  // the focus instead.
  void findNext();
  void findPrevious();
  // Puts `text` in the field without searching.
  void setQuery(const std::string& text);
  std::string query() const;
  void focusField();
  // Ends the search and its highlight.
  void clear();

  // What the last search found: the number of matches (0 when it failed).
  unsigned matchCount() const { return matchCount_; }
  bool lastSearchFailed() const { return failed_; }
  // Searches finished since the view was made, for tests waiting on one.
  unsigned searchesFinished() const { return searchesFinished_; }

 private:
  void search(bool backwards, bool userAsked);

  WebKitFindController* controller_;  // owned by the view
  GObjectPtr<GtkWidget> entry_;       // the find bar's field, kept until we are done with it
  std::string searched_;              // the text the controller searches for now
  bool userAsked_ = false;            // the running search came from Enter or a command
  bool skipNextChange_ = false;       // a query put in the field is not searched for
  unsigned matchCount_ = 0;
  bool failed_ = false;
  unsigned searchesFinished_ = 0;
};

}  // namespace wren
