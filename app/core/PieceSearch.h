#pragma once
// Find over a whole document, in the reader: on a thread of its own, each piece of the page
// (app/core/PagePieces.h) is written again and the matches of the query in the text it shows
// are counted (app/core/FindText.h), beginning with a given piece and going round the
// document. The counts come back on the main loop as they are known, so the first match
// can be shown at once and the total grows while the rest is counted.
//
// A page of one piece (a short document) is searched as one piece.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/core/PagePieces.h"
#include "markdown/Model.h"

namespace wren {

class PieceSearch {
 public:
  // Pieces counted since the last call, as (piece, matches); `finished` once every piece is.
  using Counted = std::function<void(const std::vector<std::pair<std::size_t, std::size_t>>& counted, bool finished)>;

  // `pieces` null: the document is one piece. `query` is folded (foldedQuery).
  PieceSearch(md::Markdown document, std::shared_ptr<const PagePieces> pieces, std::string query,
              std::size_t firstPiece, Counted counted);
  // Stops counting; nothing arrives after.
  ~PieceSearch();
  PieceSearch(const PieceSearch&) = delete;
  PieceSearch& operator=(const PieceSearch&) = delete;

  // The matches of the folded query in one piece's HTML (for tests and the thread).
  static std::size_t countIn(std::string_view html, const std::string& query);

  // What the thread and the deliveries it posts share with the search.
  struct Shared;

 private:
  std::shared_ptr<Shared> shared_;
  std::jthread thread_;  // last: stopped and joined first
};

}  // namespace wren
