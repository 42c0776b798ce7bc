#include "app/core/ReaderDocument.h"

#include <algorithm>

#include "app/core/DocumentRules.h"

namespace wren {

namespace {

double millisecondsSince(gint64 started) {
  return static_cast<double>(g_get_monotonic_time() - started) / 1000.0;
}

// Binary data is not parsed: its model stays empty.
md::Markdown parseContent(const std::shared_ptr<const std::string>& text, ContentKind kind) {
  return md::Markdown::parse(kind == ContentKind::Binary ? std::make_shared<const std::string>() : text);
}

}  // namespace

// A re-read on its worker thread.
struct ReaderDocument::Reload {
  std::uint64_t number = 0;
  std::atomic<bool> cancelled = false;
  std::jthread thread;  // last: joined first
};

// What a re-read found, handed to the main loop.
struct ReaderDocument::Outcome {
  std::uint64_t number = 0;
  std::weak_ptr<ReaderDocument*> document;
  gint64 started = 0;
  std::optional<std::string> error;  // the file could not be read
  bool unchanged = false;
  TextEncoding encoding = TextEncoding::Ascii;
  ContentKind contentKind = ContentKind::Text;
  std::shared_ptr<const std::string> text;
  md::Markdown markdown;
};

std::unique_ptr<ReaderDocument> ReaderDocument::open(
    const std::string& path, const std::optional<std::string>& resourceFolder, std::string* error) {
  gint64 started = g_get_monotonic_time();
  std::optional<std::string> bytes = readFileBounded(path, {kSizeLimit}, error);
  if (!bytes) return nullptr;
  std::unique_ptr<ReaderDocument> document(
      new ReaderDocument(path, isInsideFolder(path, resourceFolder)));
  DecodedText decoded = decodeTextAs(std::move(*bytes));
  document->encoding_ = decoded.encoding;
  document->text_ = std::make_shared<const std::string>(std::move(decoded.text));
  document->contentKind_ = contentKindOf(*document->text_);
  document->markdown_ = parseContent(document->text_, document->contentKind_);
  document->readMilliseconds_ = millisecondsSince(started);
  document->startWatching();
  return document;
}

ReaderDocument::ReaderDocument(std::string path, bool isResource)
    : path_(std::move(path)),
      isResource_(isResource),
      text_(std::make_shared<const std::string>()),
      self_(std::make_shared<ReaderDocument*>(this)) {}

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
  for (const auto& job : jobs_) job->cancelled = true;
  auto job = std::make_unique<Reload>();
  job->number = ++latestReload_;
  Outcome seed{job->number, self_, g_get_monotonic_time()};
  // The worker gets copies of what it needs; it never touches the document.
  job->thread = std::jthread([seed = std::move(seed), path = path_, current = text_, previous = encoding_,
                              cancelled = &job->cancelled]() mutable {
    auto outcome = std::make_unique<Outcome>(std::move(seed));
    std::string error;
    if (std::optional<std::string> bytes = readFileBounded(path, {kSizeLimit, false, cancelled}, &error)) {
      DecodedText decoded = decodeTextAs(std::move(*bytes), previous);
      outcome->encoding = decoded.encoding;
      outcome->unchanged = decoded.text == *current;
      if (!outcome->unchanged && !cancelled->load()) {
        outcome->text = std::make_shared<const std::string>(std::move(decoded.text));
        outcome->contentKind = contentKindOf(*outcome->text);
        outcome->markdown = parseContent(outcome->text, outcome->contentKind);
      }
    } else {
      outcome->error = std::move(error);
    }
    g_idle_add_full(G_PRIORITY_DEFAULT, [](gpointer data) {
      std::unique_ptr<Outcome> arrived(static_cast<Outcome*>(data));
      if (std::shared_ptr<ReaderDocument*> document = arrived->document.lock(); document && *document) {
        (*document)->finishReload(std::move(*arrived));
      }
      return G_SOURCE_REMOVE;
    }, outcome.release(), nullptr);
  });
  jobs_.push_back(std::move(job));
}

void ReaderDocument::finishReload(Outcome outcome) {
  // The worker has handed over its result and is ending: joining it takes no time.
  std::erase_if(jobs_, [&](const auto& job) { return job->number == outcome.number; });
  if (outcome.number != latestReload_) return;  // a newer re-read is on its way
  if (outcome.error) {
    // A file briefly missing while a tool replaces it: keep what is shown, and tell the
    // user only if it stays unreadable.
    if (!problemTimer_.active() && !readProblem_) {
      std::string reason = g_file_test(path_.c_str(), G_FILE_TEST_EXISTS)
                               ? "\u201C" + displayName() + "\u201D cannot be read: " + *outcome.error
                               : "\u201C" + displayName() + "\u201D is no longer there.";
      problemTimer_.set(g_timeout_add_full(G_PRIORITY_DEFAULT, kProblemDelayMs, [](gpointer data) {
        auto* pending = static_cast<std::pair<ReaderDocument*, std::string>*>(data);
        pending->first->problemTimer_.forget();
        pending->first->setReadProblem(std::move(pending->second));
        return G_SOURCE_REMOVE;
      }, new std::pair<ReaderDocument*, std::string>(this, std::move(reason)), [](gpointer data) {
        delete static_cast<std::pair<ReaderDocument*, std::string>*>(data);
      }));
    }
    return;
  }
  problemTimer_.reset();
  setReadProblem(std::nullopt);
  if (outcome.unchanged || !outcome.text) return;  // no text: the re-read was abandoned
  encoding_ = outcome.encoding;
  text_ = std::move(outcome.text);
  contentKind_ = outcome.contentKind;
  markdown_ = std::move(outcome.markdown);
  readMilliseconds_ = millisecondsSince(outcome.started);
  if (view_) view_->reload(false);
}

void ReaderDocument::setReadProblem(std::optional<std::string> problem) {
  if (problem == readProblem_) return;
  readProblem_ = std::move(problem);
  if (view_) view_->showReadProblem(readProblem_);
}

void ReaderDocument::close() {
  watcher_.reset();
  problemTimer_.reset();
  *self_ = nullptr;
  // Reads stop at their next chunk; a parse under way is waited for.
  for (const auto& job : jobs_) job->cancelled = true;
  jobs_.clear();
}

}  // namespace wren
