#pragma once
// A long document's page shown a piece at a time: the page holds every piece, but only
// those near the view have their content, the others are empty and as high as they were
// or are estimated to be (app/core/PieceScripts.h fills and empties them). The reader keeps
// what it needs to write any piece again: where each piece begins and ends in the document,
// and the ids it had; and which piece holds each anchor, so that a jump anywhere fills the
// right piece first.
//
// The pieces are found by writing the page once from its start (md::PagePartWriter); a
// thread does that while the page is shown, so pieces become known one after another.
// Safe to share between threads.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "markdown/PageParts.h"

namespace wren {

// From this much text on, a document's page is shown a piece at a time.
inline constexpr std::size_t kPiecesFromTextBytes = 384 * 1024;
// About this much HTML in a piece.
inline constexpr std::size_t kPieceBytes = 24 * 1024;

bool showsInPieces(std::size_t textBytes);

class PagePieces {
 public:
  // Adds the next piece, with its HTML as first written (for its anchors).
  void add(md::PagePart part, std::string_view html);
  // Every piece is known.
  void finish();

  bool complete() const;
  std::size_t size() const;
  // The piece stays where it is as pieces are added.
  const md::PagePart& operator[](std::size_t k) const;
  // The piece that holds the element with this id, when known.
  std::optional<std::size_t> pieceOf(const std::string& id) const;
  // The id of the last heading in the pieces before `k`; "" when there is none.
  std::string headingBefore(std::size_t k) const;

 private:
  mutable std::mutex mutex_;
  std::deque<md::PagePart> parts_;
  // By a hash of the id, which takes far less room than the ids when there are hundreds of
  // thousands; the first piece of an id (or of a hash two ids share) is taken, and the page
  // says when the element is not there. Sorted once complete.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> anchors_;
  bool anchorsSorted_ = false;
  std::vector<std::pair<std::uint32_t, std::string>> lastHeadings_;  // piece, its last heading's id
  bool complete_ = false;
};

// The ids (and names of <a name>) an HTML text gives elements, in order.
std::vector<std::string> anchorsIn(std::string_view html);
// The id of the last heading element in `html`, "" without one.
std::string lastHeadingIn(std::string_view html);

// The page's markup around its pieces. `generation` tells this page's pieces from those of
// the page before.
std::string piecesPageStart(std::string_view title, std::string_view css, std::uint64_t generation);
inline constexpr std::string_view kPiecesPageEnd = "</article>\n</body>\n</html>";
// A piece with its content; one that the page is to scroll to carries how far into it.
std::string filledPiece(std::size_t k, const md::PagePart& part, std::string_view html,
                        std::optional<double> place = std::nullopt);
// An empty piece, as high as its HTML is estimated to make it.
std::string emptyPiece(std::size_t k, const md::PagePart& part);

// A script string literal holding `text`, in double quotes.
std::string scriptString(std::string_view text);

}  // namespace wren
