#pragma once
// Find in the preview: the find bar's field searches the page with WebKit's find
// controller, ignoring letter case and wrapping around. Typing highlights as it goes; Enter
// finds the next match, Shift+Enter the previous one, Escape clears the highlight. Beside
// the field, which match is selected and how many there are ("2 of 6", "No matches"). A
// search the user asked for that finds nothing rings the bell and marks the field.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <memory>
#include <string>

#include "app/core/GObjectPtr.h"

namespace wren {

class PreviewWebView;

class PreviewFind {
 public:
  PreviewFind(PreviewWebView& preview, GtkWidget* searchEntry, GtkLabel* countLabel);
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

  // What the last search found: the number of matches (0 when it failed), and which of
  // them is selected (1-based; 0 when that is not known).
  unsigned matchCount() const { return matchCount_; }
  unsigned currentMatch() const { return currentMatch_; }
  bool lastSearchFailed() const { return failed_; }
  // Searches finished since the view was made (their count shown), for tests waiting on one.
  unsigned searchesFinished() const { return searchesFinished_; }

 private:
  void search(bool backwards, bool userAsked);
  void found(unsigned count);
  void showCount();

  PreviewWebView& preview_;
  WebKitFindController* controller_;  // owned by the view
  GObjectPtr<GtkWidget> entry_;       // the find bar's field, kept until we are done with it
  GObjectPtr<GtkLabel> count_;        // beside the field
  std::string searched_;              // the text the controller searches for now
  bool userAsked_ = false;            // the running search came from Enter or a command
  bool skipNextChange_ = false;       // a query put in the field is not searched for
  unsigned matchCount_ = 0;
  bool moreMatches_ = false;  // the count stopped at its limit
  bool stepping_ = false;     // the running search moves to the next or previous match
  unsigned currentMatch_ = 0;
  unsigned placeAsked_ = 0;  // the newest question of which match is selected
  bool failed_ = false;
  unsigned searchesFinished_ = 0;
  std::shared_ptr<PreviewFind*> self_ = std::make_shared<PreviewFind*>(this);
};

}  // namespace wren
