#pragma once
// The application's documents: one window per file, re-opening brings the window forward,
// the welcome document stays out of Open Recent and gives way to the first real file the
// user opens. The toolkit side (windows, the recent list, error messages) is behind
// DocumentHost so that these rules run without a display.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/ReaderDocument.h"

namespace wren {

class DocumentHost {
 public:
  virtual ~DocumentHost() = default;
  // Builds the window of a new document; the document loads it and shows it.
  virtual std::unique_ptr<DocumentView> makeView(ReaderDocument& document) = 0;
  // Adds a file to the platform's recent-documents list.
  virtual void noteRecent(const std::string& path) = 0;
  // Tells the user that a file could not be opened.
  virtual void reportOpenFailure(const std::string& path, const std::string& reason) = 0;
};

// How a file came to be opened: the user's open paths close the welcome document.
enum class OpenOrigin {
  User,      // the Open dialog, Open Recent, the command line, the file manager
  Document,  // a drop on a window or a link in a page
};

inline constexpr const char* kWelcomeFileName = "Welcome to Wrenfold Markdown.md";

class DocumentController {
 public:
  DocumentController(DocumentHost& host, std::optional<std::string> resourceFolder,
                     std::vector<std::string> args);
  ~DocumentController();
  DocumentController(const DocumentController&) = delete;
  DocumentController& operator=(const DocumentController&) = delete;

  // Opens a file or brings its window forward; nothing when it cannot be read.
  ReaderDocument* open(const std::string& path, OpenOrigin origin);
  // Opens the welcome document from the resources; nothing when it is missing.
  ReaderDocument* openWelcome();
  // Shows another file in the window of `current`: a new document takes over the window and
  // `current` is closed. The same document is answered as it is; a file open in another
  // window brings that window forward and leaves this one alone (nothing is answered), as
  // does a file that cannot be read (reported).
  ReaderDocument* showInView(ReaderDocument& current, const std::string& path);
  // Opens files dropped on a window or named by links; the welcome document stays.
  void openDocuments(const std::vector<std::string>& paths);
  // Closes a document and its window.
  void close(ReaderDocument* document);
  void closeAll();

  const std::vector<std::unique_ptr<ReaderDocument>>& documents() const { return documents_; }
  ReaderDocument* find(const std::string& path) const;
  const std::optional<std::string>& resourceFolder() const { return resourceFolder_; }
  std::optional<std::string> welcomePath() const;

 private:
  void closeWelcomeDocuments(const ReaderDocument* opened);

  DocumentHost& host_;
  const std::optional<std::string> resourceFolder_;
  const std::vector<std::string> args_;
  std::vector<std::unique_ptr<ReaderDocument>> documents_;
};

}  // namespace wren
