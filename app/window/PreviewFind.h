#pragma once
// Find in the preview: the find bar's field searches the whole document in the reader,
// ignoring letter case and the amount of white space and wrapping around. Matches are
// counted on a thread of their own, piece by piece of the page (app/core/PieceSearch.h),
// beginning where the reader is, so the first match shows at once and the count grows as
// the rest is counted; a match is shown by filling its piece and selecting it there.
// Typing searches as it goes; Enter finds the next match, Shift+Enter the previous one,
// Escape clears the mark. A search the user asked for that finds nothing rings the bell and
// marks the field. Beside the field, which match is selected and how many there are
// ("2 of 6", "No matches").

#include <gtk/gtk.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/GObjectPtr.h"
#include "app/core/PagePieces.h"
#include "markdown/Model.h"

namespace wren {

class PieceSearch;
class PreviewWebView;

class PreviewFind {
 public:
  // `document`: the document a page of one piece shows (the one of a page of pieces the
  // preview knows).
  PreviewFind(PreviewWebView& preview, GtkWidget* searchEntry, GtkLabel* countLabel,
              std::function<md::Markdown()> document);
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
  // Ends the search and its mark.
  void clear();

  // What the search found: the number of matches counted so far (0 when it failed), which
  // of them is selected (1 for the first in the document; 0 when none is, or before the
  // matches ahead of it are counted), and whether every piece is counted.
  unsigned matchCount() const { return static_cast<unsigned>(total_); }
  unsigned currentMatch() const;
  bool countComplete() const { return complete_; }
  bool lastSearchFailed() const { return failed_; }
  // Searches finished since the view was made (counted and their first match shown), for
  // tests waiting on one.
  unsigned searchesFinished() const { return searchesFinished_; }
  // Told whenever the count or the selected match changes.
  std::function<void()> onChanged;

 private:
  struct Match {
    std::size_t piece = 0;
    int ordinal = 0;
  };
  void search(bool backwards, bool userAsked);
  void start(const std::string& text, bool backwards);
  void counted(const std::vector<std::pair<std::size_t, std::size_t>>& counts, bool finished);
  // Moves on once the counts it needs are known: to the first match from the view, or to
  // the next or previous one.
  void advance();
  std::optional<std::size_t> countOf(std::size_t piece) const;
  std::size_t pieceCount() const;
  void show(Match match, int ordinalAsked);
  void noteFinished();
  // Shows the count beside the field and tells `onChanged`.
  void changed();

  PreviewWebView& preview_;
  GObjectPtr<GtkWidget> entry_;  // the find bar's field, kept until we are done with it
  GObjectPtr<GtkLabel> count_;   // beside it
  std::function<md::Markdown()> document_;
  bool skipNextChange_ = false;  // a query put in the field is not searched for

  // The search under way: its text, the pieces it counts (null: the page is one piece).
  std::string searched_;
  std::string folded_;
  std::shared_ptr<const PagePieces> pieces_;
  std::unique_ptr<PieceSearch> search_;
  std::vector<std::optional<std::size_t>> counts_;  // by piece
  std::size_t total_ = 0;
  bool complete_ = false;
  bool userAsked_ = false;
  bool failed_ = false;
  // Where the search goes next: the first match from the view (forwards or backwards from
  // `firstPiece_`), or a step from the current match; nothing while a match is being shown.
  enum class Goal { Idle, First, Next, Previous };
  Goal goal_ = Goal::Idle;
  bool backwardsFirst_ = false;
  std::size_t firstPiece_ = 0;
  std::size_t tried_ = 0;   // pieces tried for the first match
  std::size_t misses_ = 0;  // matches counted that the page did not find, in a row
  bool showing_ = false;
  std::optional<Match> current_;
  bool finishNoted_ = false;
  unsigned searchesFinished_ = 0;
  std::shared_ptr<PreviewFind*> self_ = std::make_shared<PreviewFind*>(this);
};

}  // namespace wren
