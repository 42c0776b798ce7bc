/*
 * Runs a search as a small state machine fed from two sides: match counts arriving piece by piece,
 * and the page's answers about the match it was asked to show. A request sets a goal, and
 * `advance` pursues it as far as the known counts allow, returning when one is missing; each new
 * count or answer calls it again. While a match is being shown, nothing else moves. Starting or
 * clearing a search replaces the shared self pointer, so late answers to the previous one find it
 * expired. The label and `onChanged` are brought up to date after each of these events.
 */
#include "app/window/PreviewFind.h"

#include <algorithm>
#include <utility>

#include "app/core/FindText.h"
#include "app/core/PieceSearch.h"
#include "app/window/EntryKeys.h"
#include "app/window/MatchCount.h"
#include "app/window/PreviewPieces.h"
#include "app/window/PreviewWebView.h"

namespace wren {

PreviewFind::PreviewFind(PreviewWebView& preview, GtkWidget* searchEntry, GtkLabel* countLabel,
                         std::function<md::Markdown()> document)
    : preview_(preview),
      entry_(GObjectPtr<GtkWidget>::ref(searchEntry)),
      count_(GObjectPtr<GtkLabel>::ref(countLabel)),
      document_(std::move(document)) {
  g_signal_connect_swapped(entry_.get(), "activate", G_CALLBACK(+[](PreviewFind* self) { self->findNext(); }), this);
  g_signal_connect_swapped(entry_.get(), "next-match", G_CALLBACK(+[](PreviewFind* self) { self->findNext(); }), this);
  g_signal_connect_swapped(entry_.get(), "previous-match", G_CALLBACK(+[](PreviewFind* self) { self->findPrevious(); }),
                           this);
  g_signal_connect_swapped(entry_.get(), "stop-search", G_CALLBACK(+[](PreviewFind* self) { self->clear(); }), this);
  // The flag is used up by the first report, so later typing searches again. Typed searches pass
  // false for `userAsked`, which restarts from the view instead of stepping on and keeps the bell
  // silent.
  g_signal_connect_swapped(entry_.get(), "search-changed", G_CALLBACK(+[](PreviewFind* self) {
    if (std::exchange(self->skipNextChange_, false)) return;
    if (self->query().empty()) {
      self->clear();
    } else {
      self->search(false, false);
    }
  }), this);
  onShiftEnter(entry_.get(), [](gpointer self) { static_cast<PreviewFind*>(self)->findPrevious(); }, this);
}

// The field is held by reference and may outlive this object, so each handler carrying `this` has
// to go, including those on its event controllers, where `onShiftEnter` may have put one.
PreviewFind::~PreviewFind() {
  *self_ = nullptr;
  search_.reset();
  g_signal_handlers_disconnect_by_data(entry_.get(), this);
  GListModel* controllers = gtk_widget_observe_controllers(entry_.get());
  for (guint i = 0; i < g_list_model_get_n_items(controllers); ++i) {
    // The list hands out a new reference for each item, released below.
    auto* controller = g_list_model_get_item(controllers, i);
    g_signal_handlers_disconnect_by_data(controller, this);
    g_object_unref(controller);
  }
  g_object_unref(controllers);
}

std::string PreviewFind::query() const { return gtk_editable_get_text(GTK_EDITABLE(entry_.get())); }

void PreviewFind::setQuery(const std::string& text) {
  // The same text leaves the running search and its mark alone, and does not set the skip flag for
  // a change that would not come.
  if (query() == text) return;
  // What was found is about the text that was there.
  clear();
  // The field reports the change after a short delay; that report is not a search.
  skipNextChange_ = true;
  gtk_editable_set_text(GTK_EDITABLE(entry_.get()), text.c_str());
}

void PreviewFind::focusField() { gtk_widget_grab_focus(entry_.get()); }

void PreviewFind::findNext() { search(false, true); }
void PreviewFind::findPrevious() { search(true, true); }

void PreviewFind::search(bool backwards, bool userAsked) {
  const std::string text = query();
  if (text.empty()) {
    if (userAsked) focusField();
    return;
  }
  userAsked_ = userAsked;
  // The page shown since the search began is another (the file changed): count again.
  const bool samePage = search_ && pieces_ == preview_.pieces().pieces();
  if (text == searched_ && samePage && userAsked) {
    // Lets the step about to be made count as a finished search of its own.
    finishNoted_ = false;
    // A request made meanwhile is dropped, not queued.
    if (goal_ == Goal::First || showing_) return;  // the first match is on its way
    if (current_) {
      goal_ = backwards ? Goal::Previous : Goal::Next;
      advance();
    } else {
      noteFinished();
    }
    return;
  }
  start(text, backwards);
}

// `clear` comes first because it resets the fields set below. `text` must not refer to
// `searched_`, which `clear` empties before it is copied.
void PreviewFind::start(const std::string& text, bool backwards) {
  clear();
  searched_ = text;
  folded_ = foldedQuery(text);
  PreviewPieces& pieces = preview_.pieces();
  pieces_ = pieces.pieces();
  const md::Markdown document = pieces_ ? pieces.document() : document_();
  firstPiece_ = pieces_ ? pieces.pieceInView() : 0;
  // The piece in view can lie beyond those known. While more may come, `advance` waits for it;
  // once the list is complete it cannot appear, so the search begins at the top.
  if (pieces_ && pieces_->complete() && firstPiece_ >= pieces_->size()) firstPiece_ = 0;
  backwardsFirst_ = backwards;
  goal_ = Goal::First;
  search_ = std::make_unique<PieceSearch>(
      document, pieces_, folded_, firstPiece_,
      [weak = std::weak_ptr<PreviewFind*>(self_)](const std::vector<std::pair<std::size_t, std::size_t>>& counts,
                                                 bool finished) {
        if (auto alive = weak.lock(); alive && *alive) (*alive)->counted(counts, finished);
      });
}

void PreviewFind::changed() {
  // Nothing until a search has run for what the field holds, nor while none is counted yet;
  // while counting goes on, the count so far is a lower bound.
  std::string text;
  if (!query().empty() && !searched_.empty() && (complete_ || total_ > 0)) {
    text = matchCountText(currentMatch(), static_cast<unsigned>(total_), !complete_);
  }
  gtk_label_set_text(count_.get(), text.c_str());
  gtk_widget_set_visible(GTK_WIDGET(count_.get()), !text.empty());
  if (onChanged) onChanged();
}

void PreviewFind::clear() {
  search_.reset();
  searched_.clear();
  folded_.clear();
  pieces_.reset();
  counts_.clear();
  total_ = 0;
  complete_ = false;
  failed_ = false;
  goal_ = Goal::Idle;
  tried_ = 0;
  misses_ = 0;
  showing_ = false;
  current_.reset();
  finishNoted_ = false;
  // Answers about the search before are ignored.
  self_ = std::make_shared<PreviewFind*>(this);
  gtk_widget_remove_css_class(entry_.get(), "error");
  // The script tests for `wrenPieces` first, so it also runs on a page that does not define it.
  preview_.evaluate("window.wrenPieces && window.wrenPieces.clearFind()");
  changed();
}

// Counts may come in any order of pieces: if piece 4 is first, the list grows to five entries and
// 0 to 3 stay unknown. Each piece must be reported once, since its matches are added to the total
// without taking off an earlier value.
void PreviewFind::counted(const std::vector<std::pair<std::size_t, std::size_t>>& counts, bool finished) {
  for (const auto& [piece, matches] : counts) {
    if (piece >= counts_.size()) counts_.resize(piece + 1);
    counts_[piece] = matches;
    total_ += matches;
  }
  complete_ = finished;
  // No match is certain only when every piece is counted. The field is marked for a typed search
  // too; the bell is for one the user asked for.
  if (complete_ && total_ == 0) {
    failed_ = true;
    goal_ = Goal::Idle;
    gtk_widget_add_css_class(entry_.get(), "error");
    if (userAsked_) gtk_widget_error_bell(entry_.get());
  }
  // Goes before `noteFinished`, since it may begin to show a match, and the search is then not
  // finished yet.
  advance();
  noteFinished();
  changed();
}

// Empty means not counted yet, which differs from a count of zero: the first makes the search
// wait, the second makes it pass on.
std::optional<std::size_t> PreviewFind::countOf(std::size_t piece) const {
  return piece < counts_.size() ? counts_[piece] : std::nullopt;
}

std::size_t PreviewFind::pieceCount() const { return pieces_ ? pieces_->size() : 1; }

// Adds up the pieces ahead. With counts 2, 0, 3 and the second match of piece 2 selected, 2 + 1 +
// 1 gives 4; one uncounted piece ahead gives 0.
unsigned PreviewFind::currentMatch() const {
  if (!current_) return 0;
  std::size_t before = 0;
  for (std::size_t k = 0; k < current_->piece; ++k) {
    const std::optional<std::size_t> count = countOf(k);
    if (!count) return 0;
    before += *count;
  }
  return static_cast<unsigned>(before + static_cast<std::size_t>(current_->ordinal) + 1);
}

void PreviewFind::advance() {
  if (showing_ || goal_ == Goal::Idle) return;
  const bool wholeKnown = !pieces_ || pieces_->complete();
  const std::size_t known = pieceCount();
  // The piece after or before `k`, going round; nothing while it is not known yet.
  const auto neighbour = [&](std::size_t k, bool forwards) -> std::optional<std::size_t> {
    if (forwards) {
      if (k + 1 < known) return k + 1;
      return wholeKnown ? std::optional<std::size_t>(0) : std::nullopt;
    }
    if (k > 0) return k - 1;
    return wholeKnown ? std::optional<std::size_t>(known - 1) : std::nullopt;
  };
  if (goal_ == Goal::First) {
    const bool forwards = !backwardsFirst_;
    // The piece in view first (from the view's top), then the others going round, then the
    // piece in view again from its start (its matches above the view).
    std::size_t k = firstPiece_;
    // Only the number of pieces tried is kept between calls, so the place is walked again. With
    // three pieces and a start at 1, going forwards, 0 to 3 tries lead to pieces 1, 2, 0 and 1
    // again.
    for (std::size_t i = 0; i < tried_; ++i) {
      const std::optional<std::size_t> next = neighbour(k, forwards);
      if (!next) return;
      k = *next;
    }
    while (true) {
      if (k >= known && !wholeKnown) return;
      const std::optional<std::size_t> count = countOf(k);
      if (!count) return;  // not counted yet
      const bool again = tried_ > 0 && k == firstPiece_;
      if (*count > 0) {
        // On the first try -1 (forwards) or -2 (backwards) leaves the choice to the page, which
        // answers with the ordinal it took. Later tries name one: going backwards into a piece of
        // 4 matches asks for 3.
        const int ordinal = tried_ == 0 ? (forwards ? -1 : -2) : (forwards ? 0 : static_cast<int>(*count) - 1);
        show({k, ordinal}, ordinal);
        return;
      }
      if (again) {
        goal_ = Goal::Idle;  // no match anywhere
        return;
      }
      ++tried_;
      const std::optional<std::size_t> next = neighbour(k, forwards);
      if (!next) return;
      k = *next;
    }
  }
  if (!current_) {
    goal_ = Goal::Idle;
    return;
  }
  const bool forwards = goal_ == Goal::Next;
  const Match at = *current_;
  const std::optional<std::size_t> here = countOf(at.piece);
  if (forwards && here && at.ordinal + 1 < static_cast<int>(*here)) {
    show({at.piece, at.ordinal + 1}, at.ordinal + 1);
    return;
  }
  if (!forwards && at.ordinal > 0) {
    show({at.piece, at.ordinal - 1}, at.ordinal - 1);
    return;
  }
  // Goes round until a piece has matches. The starting piece is looked at too before the loop
  // gives up, so a document with a single match shows that one again.
  std::optional<std::size_t> k = neighbour(at.piece, forwards);
  while (k) {
    const std::optional<std::size_t> count = countOf(*k);
    if (!count) return;  // wait for it
    if (*count > 0) {
      const int ordinal = forwards ? 0 : static_cast<int>(*count) - 1;
      show({*k, ordinal}, ordinal);
      return;
    }
    if (*k == at.piece) break;
    k = neighbour(*k, forwards);
  }
  // The neighbour is not known yet: the goal stays set, and the next count resumes the step.
  if (!k) return;
  goal_ = Goal::Idle;
}

void PreviewFind::show(Match match, int ordinalAsked) {
  showing_ = true;
  preview_.pieces().revealMatch(match.piece, folded_, ordinalAsked,
                                [weak = std::weak_ptr<PreviewFind*>(self_), match](int chosen) {
    auto alive = weak.lock();
    if (!alive || !*alive) return;
    PreviewFind& self = **alive;
    self.showing_ = false;
    if (self.goal_ == Goal::First) {
      if (chosen >= 0) {
        self.current_ = Match{match.piece, chosen};
        self.goal_ = Goal::Idle;
      } else {
        ++self.tried_;  // none in view there: go on
      }
    } else {
      // The page found no such match (its text and the count disagree): step past it, but
      // not round and round.
      self.current_ = Match{match.piece, chosen >= 0 ? chosen : match.ordinal};
      // A run of misses longer than the total ends the step: with 3 matches counted, the fourth
      // miss in a row. Until then the goal stays set and `advance` tries the match after the one
      // missed.
      if (chosen >= 0 || ++self.misses_ > self.total_) self.goal_ = Goal::Idle;
      if (chosen >= 0) self.misses_ = 0;
    }
    self.advance();
    self.noteFinished();
    self.changed();
  });
}

// Called after each event that could complete a search; the flag makes it count once until a new
// request clears it.
void PreviewFind::noteFinished() {
  if (finishNoted_ || !complete_ || showing_ || goal_ != Goal::Idle) return;
  finishNoted_ = true;
  ++searchesFinished_;
}

}  // namespace wren
