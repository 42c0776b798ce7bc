/*
 * Owns the open documents and decides whether a path gets a new window, an existing one, or the
 * window of another document. Paths are standardized before they are compared, so one file has one
 * document however it is spelled. Opening and closing both go through the owned list, and the host
 * supplies views, recent entries and error reports. The host is held by reference and must outlive
 * the controller, whose destructor still closes documents.
 */
#include "app/core/DocumentController.h"

#include <glib.h>

#include <algorithm>

#include "app/core/DocumentRules.h"

namespace wren {

DocumentController::DocumentController(DocumentHost& host,
                                       std::optional<std::string> resourceFolder,
                                       std::vector<std::string> args)
    : host_(host),
      resourceFolder_(resourceFolder ? std::optional(standardizePath(*resourceFolder))
                                     : std::nullopt),
      args_(std::move(args)) {}

DocumentController::~DocumentController() { closeAll(); }

ReaderDocument* DocumentController::find(const std::string& path) const {
  std::string standard = standardizePath(path);
  for (const auto& document : documents_) {
    if (document->path() == standard) return document.get();
  }
  return nullptr;
}

// Looked up on disk at each call, so the answer is nothing once the file is gone.
std::optional<std::string> DocumentController::welcomePath() const {
  if (!resourceFolder_) return std::nullopt;
  std::string path = *resourceFolder_ + "/" + kWelcomeFileName;
  if (!g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) return std::nullopt;
  return path;
}

ReaderDocument* DocumentController::open(const std::string& path, OpenOrigin origin) {
  std::string standard = standardizePath(path);
  ReaderDocument* document = find(standard);
  if (document != nullptr) {
    if (document->view() != nullptr) document->view()->present();
  } else {
    std::string reason;
    std::unique_ptr<ReaderDocument> opened = ReaderDocument::open(standard, resourceFolder_, &reason);
    if (!opened) {
      host_.reportOpenFailure(standard, reason);
      return nullptr;
    }
    document = opened.get();
    // Listed before its view is made and loaded, so a call back into the controller already finds
    // the document.
    documents_.push_back(std::move(opened));
    document->setView(host_.makeView(*document));
    if (document->view() != nullptr) {
      document->view()->reload(true);
      document->view()->present();
    }
  }
  // Noted on re-opening too, not just on the first opening.
  if (shouldNoteRecent(standard, resourceFolder_, args_)) host_.noteRecent(standard);
  if (origin == OpenOrigin::User) closeWelcomeDocuments(document);
  return document;
}

// The new file is read before anything changes, so a failure leaves `current` and its window as
// they were.
ReaderDocument* DocumentController::showInView(ReaderDocument& current, const std::string& path) {
  const std::string standard = standardizePath(path);
  if (standard == current.path()) return &current;
  if (ReaderDocument* other = find(standard)) {
    if (other->view() != nullptr) other->view()->present();
    return nullptr;
  }
  std::string reason;
  std::unique_ptr<ReaderDocument> opened = ReaderDocument::open(standard, resourceFolder_, &reason);
  if (!opened) {
    host_.reportOpenFailure(standard, reason);
    return nullptr;
  }
  ReaderDocument* document = opened.get();
  documents_.push_back(std::move(opened));
  // The view moves over before `current` is closed; otherwise closing would take the window with
  // it.
  document->setView(current.takeView());
  // Destroys `current`: callers must go on with the returned document and not touch the old
  // reference.
  close(&current);
  if (shouldNoteRecent(standard, resourceFolder_, args_)) host_.noteRecent(standard);
  return document;
}

ReaderDocument* DocumentController::openWelcome() {
  std::optional<std::string> path = welcomePath();
  if (!path) return nullptr;
  return open(*path, OpenOrigin::Document);
}

void DocumentController::openDocuments(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) open(path, OpenOrigin::Document);
}

void DocumentController::closeWelcomeDocuments(const ReaderDocument* opened) {
  // A resource document opened by the user does not close itself or its like.
  if (opened == nullptr || opened->isResourceDocument()) return;
  // Gathered first, because close() erases from `documents_` and would invalidate the loop above.
  std::vector<ReaderDocument*> welcome;
  for (const auto& document : documents_) {
    if (document->isResourceDocument()) welcome.push_back(document.get());
  }
  for (ReaderDocument* document : welcome) close(document);
}

void DocumentController::close(ReaderDocument* document) {
  auto found = std::find_if(documents_.begin(), documents_.end(),
                            [&](const auto& owned) { return owned.get() == document; });
  // Also ends a repeated close of the same document, which is no longer listed by then.
  if (found == documents_.end()) return;
  // Take it out of the list first: closing its window may call back into the controller.
  std::unique_ptr<ReaderDocument> closing = std::move(*found);
  documents_.erase(found);
  closing->close();
}

void DocumentController::closeAll() {
  while (!documents_.empty()) close(documents_.back().get());
}

}  // namespace wren
