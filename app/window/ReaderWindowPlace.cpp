// The place remembered for each document: the page tells where the reader stopped after
// each scroll; that place is kept when the window closes or moves to another document, and
// gone back to when the document is shown again. Documents of the program's own (the
// welcome and help pages) and files that are not plain files (standard input through
// /dev/stdin, a pipe) are not remembered.

#include <glib.h>

#include <cmath>

#include "app/core/PageScripts.h"
#include "app/window/PreviewPieces.h"
#include "app/window/ReaderWindow.h"

namespace wren {

namespace {

bool placeKeptFor(const ReaderDocument& document) {
  return !document.isResourceDocument() && g_file_test(document.path().c_str(), G_FILE_TEST_IS_REGULAR);
}

}  // namespace

void ReaderWindow::followReadingPlace() {
  preview_.onReadingPlace = [this](const std::string& text) {
    if (std::optional<ReadingPlace> place = readingPlaceFromPage(text)) readingPlace_ = std::move(place);
  };
}

void ReaderWindow::rememberReadingPlace() {
  // Nothing scrolled since the document was shown: the place kept for it stands.
  std::optional<ReadingPlace> place = std::exchange(readingPlace_, std::nullopt);
  if (!place || services_.places == nullptr || !placeKeptFor(*document_)) return;
  std::string error;
  if (!services_.places->remember(document_->path(), *place, &error)) {
    g_warning("The reading place could not be kept: %s", error.c_str());
  }
}

void ReaderWindow::goToRememberedPlace() {
  if (services_.places == nullptr || !placeKeptFor(*document_)) return;
  const std::optional<ReadingPlace> place = services_.places->find(document_->path());
  if (!place) return;
  // The page's position first, where the page goes as it loads; then, once loaded, the
  // heading, which stays right when text was added or removed above it.
  if (place->position > 0) pendingScroll_ = place->position;
  if (!place->heading.empty()) headingToReveal_ = place;
}

void ReaderWindow::revealRememberedHeading() {
  std::optional<ReadingPlace> place = std::exchange(headingToReveal_, std::nullopt);
  if (!place) return;
  // A jump to an anchor asked for meanwhile (a link with one) goes first.
  const unsigned request = ++placeRequests_;
  whenPageLoaded([weak = std::weak_ptr<ReaderWindow*>(self_), place = std::move(*place), request] {
    auto window = weak.lock();
    if (!window || !*window || (*window)->placeRequests_ != request) return;
    const long offset = std::lround(place.offset);  // whole pixels: no decimal mark to go wrong
    (*window)->preview_.pieces().revealAnchor(place.heading, [weak, offset, request](bool shown) {
      auto again = weak.lock();
      if (!shown || !again || !*again || (*again)->placeRequests_ != request || offset <= 0) return;
      (*again)->preview_.evaluate("window.scrollBy(0, " + std::to_string(offset) + ")");
    });
  });
}

}  // namespace wren
