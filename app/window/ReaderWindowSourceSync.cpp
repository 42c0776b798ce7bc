// The source pane and the page scrolled together (app/core/SourceSync.h): while the source
// is shown and the setting is on, scrolling either brings the other to the same block. The
// side that moved leads; what the other then does is not followed back for a moment, so
// neither chases the other. Source scrolls are followed once they settle, a frame later.
// The piece paths below are kept for pages shown a piece at a time, which do not scroll
// together yet (scrollsTogether).

#include <algorithm>
#include <cmath>

#include "app/core/PageScripts.h"
#include "app/window/PreviewPieces.h"
#include "app/window/ReaderWindow.h"

namespace wren {

namespace {

// How long a side that was moved to follow the other does not lead in turn.
constexpr gint64 kFollowerQuietMicroseconds = 250'000;
// How long the source stays still before the page follows it.
constexpr guint kSourceSettleMilliseconds = 30;

}  // namespace

// Not yet for a page shown a piece at a time: the place in an empty piece is not brought
// into view reliably.
bool ReaderWindow::scrollsTogether() {
  return isMarkdownVisible() && services_.settings->scrollTogether() && !preview_.pieces().shown();
}

void ReaderWindow::holdScrollFollowing() {
  pageFollowsUntil_ = sourceFollowsUntil_ = g_get_monotonic_time() + kFollowerQuietMicroseconds;
  if (sourceSettle_ != 0) g_source_remove(sourceSettle_);
  sourceSettle_ = 0;
}

void ReaderWindow::installSourceSync() {
  preview_.onBlockAtTop = [this](long piece, std::size_t element, double fraction) {
    pageScrolled(piece, element, fraction);
  };
  GtkAdjustment* adjustment = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(source_.textView()));
  g_signal_connect_swapped(adjustment, "value-changed", G_CALLBACK(+[](ReaderWindow* self) { self->sourceScrolled(); }),
                           this);
}

void ReaderWindow::removeSourceSync() {
  if (sourceSettle_ != 0) g_source_remove(sourceSettle_);
  sourceSettle_ = 0;
  GtkAdjustment* adjustment = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(source_.textView()));
  if (adjustment != nullptr) g_signal_handlers_disconnect_by_data(adjustment, this);
}

const BlockPlaces& ReaderWindow::blockPlacesOfDocument() {
  const md::Markdown& document = document_->markdown();
  if (blockPlacesOf_ != document.blocks().data() || blockPlaces_.lines.size() != document.blocks().size()) {
    blockPlaces_ = blockPlaces(document);
    blockPlacesOf_ = document.blocks().data();
  }
  return blockPlaces_;
}

void ReaderWindow::pageScrolled(long piece, std::size_t element, double fraction) {
  if (!scrollsTogether() || g_get_monotonic_time() < pageFollowsUntil_) return;
  const BlockPlaces& places = blockPlacesOfDocument();
  std::optional<std::size_t> block;
  if (piece >= 0) {
    const std::shared_ptr<const PagePieces> pieces = preview_.pieces().pieces();
    if (!pieces || static_cast<std::size_t>(piece) >= pieces->size()) return;
    const md::PagePart& part = (*pieces)[static_cast<std::size_t>(piece)];
    if (part.holdsFootnotes() || part.firstBlock >= places.firstElement.size()) return;
    if (part.holdsTableRows()) {
      block = part.firstBlock;
    } else {
      block = blockOfElement(places, places.firstElement[part.firstBlock] + element);
    }
  } else {
    block = blockOfElement(places, element);
  }
  if (!block) return;
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(source_.textView());
  const auto lineCount = static_cast<std::size_t>(gtk_text_buffer_get_line_count(buffer));
  const double line = lineOfBlock(places, {*block, fraction}, lineCount);
  GtkTextIter iter;
  gtk_text_buffer_get_iter_at_line(buffer, &iter, static_cast<int>(line));
  int top = 0;
  int height = 0;
  gtk_text_view_get_line_yrange(source_.textView(), &iter, &top, &height);
  GtkAdjustment* adjustment = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(source_.textView()));
  sourceFollowsUntil_ = g_get_monotonic_time() + kFollowerQuietMicroseconds;
  gtk_adjustment_set_value(adjustment, top + (line - std::floor(line)) * height);
}

void ReaderWindow::sourceScrolled() {
  if (!scrollsTogether() || g_get_monotonic_time() < sourceFollowsUntil_) return;
  if (sourceSettle_ != 0) g_source_remove(sourceSettle_);
  sourceSettle_ = g_timeout_add(kSourceSettleMilliseconds, +[](gpointer data) -> gboolean {
    auto* self = static_cast<ReaderWindow*>(data);
    self->sourceSettle_ = 0;
    self->pageFollowSource();
    return G_SOURCE_REMOVE;
  }, this);
}

void ReaderWindow::pageFollowSource() {
  if (!scrollsTogether()) return;
  GtkAdjustment* adjustment = gtk_scrollable_get_vadjustment(GTK_SCROLLABLE(source_.textView()));
  const double y = gtk_adjustment_get_value(adjustment);
  GtkTextIter iter;
  int top = 0;
  gtk_text_view_get_line_at_y(source_.textView(), &iter, static_cast<int>(y), &top);
  int lineTop = 0;
  int height = 0;
  gtk_text_view_get_line_yrange(source_.textView(), &iter, &lineTop, &height);
  const double line = gtk_text_iter_get_line(&iter) + (height > 0 ? std::clamp((y - lineTop) / height, 0.0, 1.0) : 0.0);
  const BlockPlaces& places = blockPlacesOfDocument();
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(source_.textView());
  std::optional<BlockPoint> point =
      blockAtLine(places, line, static_cast<std::size_t>(gtk_text_buffer_get_line_count(buffer)));
  // Above the first block, the page's start.
  if (!point) point = BlockPoint{0, 0};
  if (point->block >= places.firstElement.size()) return;
  std::size_t element = places.firstElement[point->block];
  long piece = -1;
  if (preview_.pieces().shown()) {
    const std::shared_ptr<const PagePieces> pieces = preview_.pieces().pieces();
    if (!pieces) return;
    // The last piece that begins at or before the block.
    std::size_t k = 0;
    for (std::size_t low = 0, high = pieces->size(); low < high;) {
      const std::size_t middle = (low + high) / 2;
      if ((*pieces)[middle].firstBlock <= point->block && !(*pieces)[middle].holdsFootnotes()) {
        k = middle;
        low = middle + 1;
      } else {
        high = middle;
      }
    }
    if (k >= pieces->size()) return;
    const md::PagePart& part = (*pieces)[k];
    if (!pieces->complete() && point->block >= part.endBlock) {
      // Its piece is not known yet: the heading above it is reached the way the outline
      // reaches it, waiting for its piece; then the place under it.
      const OutlineEntry* above = nullptr;
      for (const OutlineEntry& entry : outline_.entries()) {
        if (entry.line && *entry.line <= line) above = &entry;
      }
      if (above == nullptr) return;
      pageFollowsUntil_ = g_get_monotonic_time() + kFollowerQuietMicroseconds;
      preview_.pieces().revealAnchor(above->anchor, [weak = std::weak_ptr<ReaderWindow*>(self_)](bool shown) {
        auto alive = weak.lock();
        if (shown && alive && *alive && (*alive)->preview_.pieces().pieces() &&
            (*alive)->preview_.pieces().pieces()->complete()) {
          (*alive)->pageFollowSource();
        }
      });
      return;
    }
    piece = static_cast<long>(k);
    element = part.holdsTableRows() ? 0 : element - places.firstElement[part.firstBlock];
  }
  pageFollowsUntil_ = g_get_monotonic_time() + kFollowerQuietMicroseconds;
  const std::string script = showBlockScript(piece, element, point->fraction);
  preview_.evaluate(script, [weak = std::weak_ptr<ReaderWindow*>(self_), piece, script](
                                bool ok, const std::string& answer, std::optional<double>) {
    auto alive = weak.lock();
    if (!alive || !*alive || !ok || answer != "missing" || piece < 0) return;
    // The piece is empty: filled first, then the place in it.
    ReaderWindow& self = **alive;
    self.pageFollowsUntil_ = g_get_monotonic_time() + kFollowerQuietMicroseconds;
    self.preview_.pieces().revealPiece(static_cast<std::size_t>(piece), [weak, script] {
      auto again = weak.lock();
      if (!again || !*again) return;
      (*again)->pageFollowsUntil_ = g_get_monotonic_time() + kFollowerQuietMicroseconds;
      (*again)->preview_.evaluate(script);
    });
  });
}

}  // namespace wren
