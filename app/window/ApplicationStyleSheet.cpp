// The user's style sheet in every window: read when the reader starts and whenever the file
// changes (an editor's save by rename included); a sheet that reads is applied to every page
// at once, one that does not leaves the pages as they were and says why, once per change.

#include <glib/gstdio.h>

#include <cerrno>
#include <cstring>

#include "app/core/AtomicFile.h"
#include "app/core/PreviewPage.h"
#include "app/core/UserStyleSheet.h"
#include "app/window/Application.h"

namespace wren {

namespace {

constexpr const char* kNewStyleSheet =
    "/* Your own style for the reader's pages, applied after its own style sheet.\n"
    "   Pictures and fonts may come from data: addresses or from the document's folder. */\n";

}  // namespace

void ReaderApplication::watchUserStyleSheet() {
  const UserStyleSheet sheet = readUserStyleSheet(userStyleSheetPath());
  setCurrentUserStyleSheet(sheet.applied ? sheet.css : std::string());
  styleSheetProblem_ = sheet.problem;
  // The windows of the command line's files are open by the time the main loop runs.
  if (!sheet.applied) {
    g_idle_add_once([](gpointer self) { static_cast<ReaderApplication*>(self)->noticeStyleSheetProblem(); }, this);
  }
  styleSheetWatcher_ = std::make_unique<FileWatcher>(userStyleSheetPath(), [this] { userStyleSheetChanged(); });
}

void ReaderApplication::userStyleSheetChanged() {
  const UserStyleSheet sheet = readUserStyleSheet(userStyleSheetPath());
  styleSheetProblem_ = sheet.problem;
  if (!sheet.applied) {
    noticeStyleSheetProblem();
    return;
  }
  if (sheet.css == currentUserStyleSheet()) return;
  setCurrentUserStyleSheet(sheet.css);
  // Each page again, where it was, as when its document changes.
  forEachReaderWindow([](ReaderWindow& window) { window.reload(false); });
}

void ReaderApplication::noticeStyleSheetProblem() {
  if (styleSheetProblem_.empty()) return;
  const std::string text = "Your style sheet was not applied: " + styleSheetProblem_ + ".";
  forEachReaderWindow([&text](ReaderWindow& window) { window.showNotice(text); });
}

void ReaderApplication::openStyleSheetFolder() {
  const std::string folder = userStyleSheetFolder();
  GtkWindow* parent = gtk_application_get_active_window(application_.get());
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
    if (ReaderWindow* window = activeReaderWindow()) {
      window->showNotice("The style sheet folder could not be made: " + std::string(std::strerror(errno)) + ".");
    }
    return;
  }
  const std::string path = userStyleSheetPath();
  if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) {
    // A failure to write it leaves the folder to open all the same.
    std::string error;
    if (!writeFileAtomically(path, kNewStyleSheet, error)) {
      if (ReaderWindow* window = activeReaderWindow()) window->showNotice("The style sheet could not be made: " + error + ".");
    }
  }
  g_autofree char* uri = g_filename_to_uri(folder.c_str(), nullptr, nullptr);
  if (uri != nullptr) services_.launcher.openURI(parent, uri);
}

}  // namespace wren
