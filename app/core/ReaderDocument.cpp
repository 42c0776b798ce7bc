#include "app/core/ReaderDocument.h"

#include <glib.h>

#include "app/core/DocumentRules.h"
#include "app/core/TextDecoding.h"

namespace wren {

std::optional<std::string> readFileBytes(const std::string& path, std::string* error) {
  char* contents = nullptr;
  gsize length = 0;
  GError* failure = nullptr;
  if (!g_file_get_contents(path.c_str(), &contents, &length, &failure)) {
    if (error != nullptr) *error = failure->message;
    g_error_free(failure);
    return std::nullopt;
  }
  std::string bytes(contents, length);
  g_free(contents);
  return bytes;
}

std::unique_ptr<ReaderDocument> ReaderDocument::open(
    const std::string& path, const std::optional<std::string>& resourceFolder, std::string* error) {
  gint64 started = g_get_monotonic_time();
  std::optional<std::string> bytes = readFileBytes(path, error);
  if (!bytes) return nullptr;
  std::unique_ptr<ReaderDocument> document(
      new ReaderDocument(path, isInsideFolder(path, resourceFolder)));
  document->text_ = decodeText(*bytes);
  document->markdown_ = md::Markdown::parse(document->text_);
  document->readMilliseconds_ = static_cast<double>(g_get_monotonic_time() - started) / 1000.0;
  document->startWatching();
  return document;
}

ReaderDocument::ReaderDocument(std::string path, bool isResource)
    : path_(std::move(path)), isResource_(isResource) {}

ReaderDocument::~ReaderDocument() { close(); }

std::string ReaderDocument::displayName() const {
  char* name = g_path_get_basename(path_.c_str());
  std::string result = name;
  g_free(name);
  return result;
}

void ReaderDocument::setView(std::unique_ptr<DocumentView> view) { view_ = std::move(view); }

void ReaderDocument::startWatching() {
  if (isResource_) return;  // the welcome document never changes under the reader
  // The watcher belongs to this document and is destroyed with it, so the callback can
  // hold a plain pointer.
  watcher_ = std::make_unique<FileWatcher>(path_, [this] { reloadFromDisk(); });
}

void ReaderDocument::reloadFromDisk() {
  std::optional<std::string> bytes = readFileBytes(path_);
  if (!bytes) return;  // a file briefly missing: keep what is shown
  std::string text = decodeText(*bytes);
  if (text == text_) return;
  md::Markdown markdown = md::Markdown::parse(text);
  text_ = std::move(text);
  markdown_ = std::move(markdown);
  if (view_) view_->reload(false);
}

void ReaderDocument::close() {
  watcher_.reset();
}

}  // namespace wren
