#pragma once
// The reader's side of a page shown a piece at a time (app/core/PagePieces.h): it writes the
// page as it finds its pieces, the first screen (or the place a reload keeps) filled and the
// rest empty, on the thread that builds every page; fills the pieces the page asks for as the
// view comes near them; and brings any place into view, its piece filled first: an anchor,
// a find's match.

#include <gio/gio.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/PagePieces.h"
#include "markdown/Model.h"

namespace wren {

class PreviewWebView;

class PreviewPieces {
 public:
  explicit PreviewPieces(PreviewWebView& preview);
  ~PreviewPieces();
  PreviewPieces(const PreviewPieces&) = delete;
  PreviewPieces& operator=(const PreviewPieces&) = delete;

  // Begins a page of pieces of `document`, returning the stream of the page. With a place
  // in a piece (kScrollPositionScript's form), that piece comes filled and the page goes
  // there.
  GInputStream* begin(const md::Markdown& document, const std::string& title, std::optional<double> place);
  // The page shown from now on is not one of pieces.
  void end();
  // Whether the page shown (or loading) is one of pieces.
  bool shown() const { return build_ != nullptr; }

  // The pieces of the page shown; null for a whole page.
  std::shared_ptr<const PagePieces> pieces() const;
  // The document of the page shown in pieces (an empty one for a whole page).
  md::Markdown document() const;
  // The piece at the top of the view, as the page last told.
  std::size_t pieceInView() const { return pieceInView_; }

  // A message of the page's script (kPiecesMessage), but "painted".
  void handle(std::string_view message);

  // Brings the element with this id to the top of the view, its piece filled first; `done`
  // learns whether there is one.
  void revealAnchor(const std::string& id, std::function<void(bool shown)> done = {});
  // Fills piece `k` when it is empty and brings its start into view, then calls `done`.
  void revealPiece(std::size_t k, std::function<void()> done);
  // Selects match `ordinal` of the folded query in piece `piece` (see kPiecesScript's
  // reveal); `done` gets the number of the match selected, or -1.
  void revealMatch(std::size_t piece, const std::string& query, int ordinal, std::function<void(int chosen)> done);

  // The heading of the section in view changed ("" above the first).
  std::function<void(const std::string& id)> onHeadingInView;

 private:
  struct Build;
  // Renders pieces on the page thread, then, if this page is still shown, calls `done`
  // with them on the main loop.
  void render(std::vector<std::size_t> pieces, std::function<void(std::vector<std::pair<std::size_t, std::string>>)> done);
  void fill(std::vector<std::size_t> wanted);
  // Runs `task` once piece `k` is known, or the last piece is (with whether `k` is known).
  void whenKnown(std::size_t k, std::function<void(bool known)> task);
  void piecesAdvanced();

  PreviewWebView& preview_;
  std::shared_ptr<Build> build_;
  std::size_t pieceInView_ = 0;
  // Tasks waiting for pieces not known yet, by the piece they wait for.
  std::vector<std::pair<std::size_t, std::function<void(bool)>>> waiting_;
  std::shared_ptr<PreviewPieces*> self_ = std::make_shared<PreviewPieces*>(this);
};

}  // namespace wren
