#pragma once
// One open Markdown file: its decoded text, the parse of that text, and the watcher that
// re-reads it when it changes on disk. Read-only; it has one view (its window).

#include <glib.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/core/DocumentContent.h"
#include "app/core/FileReading.h"
#include "app/core/FileWatcher.h"
#include "app/core/GObjectPtr.h"
#include "app/core/TextDecoding.h"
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
  // Shows, or with nothing hides, a notice that the file cannot be read at the moment and
  // the page shows its last text.
  virtual void showReadProblem(const std::optional<std::string>& message) = 0;
};

class ReaderDocument {
 public:
  // Larger files are refused: the model of a document takes about ten times its size.
  static constexpr std::uint64_t kSizeLimit = 256 * kMegabyte;
  // A file that cannot be read is reported only when it stays so this long: editors and
  // build tools delete and re-create files in a moment.
  static constexpr guint kProblemDelayMs = 1000;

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
  const std::string& text() const { return *text_; }
  // The text, for work on other threads that must not see it change.
  std::shared_ptr<const std::string> sharedText() const { return text_; }
  // The parse of the text; nothing for a binary file (DocumentContent.h), whose text would
  // only be garbage.
  const md::Markdown& markdown() const { return markdown_; }
  // Whether the file holds text, nothing, or binary data.
  ContentKind contentKind() const { return contentKind_; }
  bool isResourceDocument() const { return isResource_; }
  bool isWatching() const { return watcher_ != nullptr; }
  // How long the last read took: the bytes, their decoding and the parse.
  double readMilliseconds() const { return readMilliseconds_; }
  // The reason the file cannot be read now, once it has stayed unreadable for a moment.
  const std::optional<std::string>& readProblem() const { return readProblem_; }
  // Whether a re-read is under way.
  bool isReloading() const { return !jobs_.empty(); }

  void setView(std::unique_ptr<DocumentView> view);
  DocumentView* view() const { return view_.get(); }

  // Re-reads the file after a change, reading and parsing on a worker thread; the result
  // arrives on the main loop, where a newer re-read makes older ones void. Keeps the old
  // content when the file cannot be read, and reloads the view only when the text changed.
  void reloadFromDisk();

  // Stops watching and abandons re-reads; called before the document goes away.
  void close();

 private:
  struct Reload;
  struct Outcome;

  ReaderDocument(std::string path, bool isResource);
  void startWatching();
  void finishReload(Outcome outcome);
  void setReadProblem(std::optional<std::string> problem);

  const std::string path_;
  const bool isResource_;
  std::shared_ptr<const std::string> text_;
  md::Markdown markdown_;
  std::optional<TextEncoding> encoding_;
  ContentKind contentKind_ = ContentKind::Text;
  std::unique_ptr<FileWatcher> watcher_;
  std::unique_ptr<DocumentView> view_;
  double readMilliseconds_ = 0;
  std::optional<std::string> readProblem_;
  SourceGuard problemTimer_;
  std::uint64_t latestReload_ = 0;
  std::vector<std::unique_ptr<Reload>> jobs_;  // re-reads whose result has not arrived
  std::shared_ptr<ReaderDocument*> self_;      // cleared on destruction; results check it
};

}  // namespace wren
