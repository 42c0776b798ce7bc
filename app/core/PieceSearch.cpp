#include "app/core/PieceSearch.h"

#include <glib.h>

#include <chrono>

#include "app/core/FindText.h"
#include "markdown/HTMLRenderer.h"

namespace wren {

namespace {

// Counts reach the window at most this often, so a long count does not flood the main loop.
constexpr gint64 kDeliveryMicroseconds = 40 * 1000;

}  // namespace

struct PieceSearch::Shared {
  std::atomic<bool> alive{true};  // false once the search is dropped; read on the main loop
  Counted counted;
};

namespace {

struct Delivery {
  std::shared_ptr<PieceSearch::Shared> shared;
  std::vector<std::pair<std::size_t, std::size_t>> counted;
  bool finished = false;
};

}  // namespace

std::size_t PieceSearch::countIn(std::string_view html, const std::string& query) {
  return countMatches(foldedShownText(html), query);
}

PieceSearch::PieceSearch(md::Markdown document, std::shared_ptr<const PagePieces> pieces, std::string query,
                         std::size_t firstPiece, Counted counted)
    : shared_(std::make_shared<Shared>()) {
  shared_->counted = std::move(counted);
  thread_ = std::jthread([shared = shared_, document = std::move(document), pieces = std::move(pieces),
                          query = std::move(query), firstPiece](std::stop_token stop) {
    std::vector<std::pair<std::size_t, std::size_t>> batch;
    gint64 lastDelivery = g_get_monotonic_time();
    const auto deliver = [&](bool finished) {
      auto* delivery = new Delivery{shared, std::move(batch), finished};
      batch.clear();
      lastDelivery = g_get_monotonic_time();
      g_idle_add_full(G_PRIORITY_DEFAULT, [](gpointer data) {
        const auto& d = *static_cast<Delivery*>(data);
        if (d.shared->alive.load()) d.shared->counted(d.counted, d.finished);
        return G_SOURCE_REMOVE;
      }, delivery, [](gpointer data) { delete static_cast<Delivery*>(data); });
    };
    const md::HTMLRenderer renderer;  // the text does not depend on pictures or highlighting
    if (!pieces) {
      batch.emplace_back(0, countIn(md::HTMLRenderer(renderer).render(document), query));
      deliver(true);
      return;
    }
    // The pieces may still be being found: wait for the next one, or the end.
    const auto known = [&](std::size_t k) {
      while (!stop.stop_requested()) {
        if (k < pieces->size()) return true;
        if (pieces->complete()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      return false;
    };
    std::size_t first = firstPiece;
    if (!known(first)) first = 0;
    // From the first piece to the end, then from the start up to it.
    for (std::size_t k = first; !stop.stop_requested() && known(k); ++k) {
      batch.emplace_back(k, countIn(renderPagePart(renderer, document, (*pieces)[k]), query));
      if (g_get_monotonic_time() - lastDelivery >= kDeliveryMicroseconds) deliver(false);
    }
    for (std::size_t k = 0; k < first && !stop.stop_requested(); ++k) {
      batch.emplace_back(k, countIn(renderPagePart(renderer, document, (*pieces)[k]), query));
      if (g_get_monotonic_time() - lastDelivery >= kDeliveryMicroseconds) deliver(false);
    }
    if (!stop.stop_requested()) deliver(true);
  });
}

PieceSearch::~PieceSearch() { shared_->alive = false; }

}  // namespace wren
