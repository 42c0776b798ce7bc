#pragma once
// One open Markdown file: its decoded text, the parse of that text, and the watcher that
// re-reads it when it changes on disk. Read-only; it has one view (its window).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/FileWatcher.h"
#include "markdown/Model.h"

namespace wren {

// What a document needs from its window; the GTK window implements it, tests fake it.
class DocumentView {
 public:
  virtual ~DocumentView() = default;
  // Renders and loads the page; a non-initial reload keeps the scroll position.
  virtual void reload(bool initial) = 0;
  // Brings the window to the front.
  virtual void present() = 0;
};

class ReaderDocument {
 public:
  // Reads, decodes and parses the file; nothing (and the reason) when it cannot be read.
  // Files inside `resourceFolder` are the application's own and are never watched.
  static std::unique_ptr<ReaderDocument> open(const std::string& path,
                                              const std::optional<std::string>& resourceFolder,
                                              std::string* error);

  ~ReaderDocument();
  ReaderDocument(const ReaderDocument&) = delete;
  ReaderDocument& operator=(const ReaderDocument&) = delete;

  const std::string& path() const { return path_; }
  // The file name shown as the window and page title.
  std::string displayName() const;
  const std::string& text() const { return text_; }
  const md::Markdown& markdown() const { return markdown_; }
  bool isResourceDocument() const { return isResource_; }
  bool isWatching() const { return watcher_ != nullptr; }
  // How long the last read took: the bytes, their decoding and the parse.
  double readMilliseconds() const { return readMilliseconds_; }

  void setView(std::unique_ptr<DocumentView> view);
  DocumentView* view() const { return view_.get(); }

  // Re-reads the file after a change; keeps the old content when it cannot be read and
  // reloads the view only when the text changed.
  void reloadFromDisk();

  // Stops watching; called before the document goes away.
  void close();

 private:
  ReaderDocument(std::string path, bool isResource);
  void startWatching();

  const std::string path_;
  const bool isResource_;
  std::string text_;
  md::Markdown markdown_;
  std::unique_ptr<FileWatcher> watcher_;
  std::unique_ptr<DocumentView> view_;
  double readMilliseconds_ = 0;
};

// Reads a whole file; nothing when it cannot be read.
std::optional<std::string> readFileBytes(const std::string& path, std::string* error = nullptr);

}  // namespace wren
