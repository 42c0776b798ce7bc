// Reading keys on the page (ReadingKeys.h): scrolling, headings, find and the outline;
// the address of a heading for its context menu.

#include <cstdlib>

#include "app/core/PageScripts.h"
#include "app/window/PreviewPieces.h"
#include "app/window/ReaderWindow.h"

namespace wren {

void ReaderWindow::installReadingKeys() {
  wren::installReadingKeys(preview_.widget(), [weak = std::weak_ptr<ReaderWindow*>(self_)](ReadingCommand command) {
    auto window = weak.lock();
    return window && *window && (*window)->runReadingCommand(command);
  });
}

void ReaderWindow::installHeadingLinks() {
  // A file's address and the heading's anchor; a stream (standard input, a pipe) has none.
  preview_.headingLink = [this](const std::string& id) -> std::optional<std::string> {
    const std::string& path = document_->path();
    if (!g_file_test(path.c_str(), G_FILE_TEST_IS_REGULAR)) return std::nullopt;
    char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
    if (uri == nullptr) return std::nullopt;
    char* fragment = g_uri_escape_string(id.c_str(), G_URI_RESERVED_CHARS_SUBCOMPONENT_DELIMITERS ":@/?", FALSE);
    std::string link = std::string(uri) + "#" + fragment;
    g_free(fragment);
    g_free(uri);
    return link;
  };
}

bool ReaderWindow::runReadingCommand(ReadingCommand command) {
  switch (command) {
    case ReadingCommand::LineDown: preview_.evaluate(scrollStepScript(1, 0)); return true;
    case ReadingCommand::LineUp: preview_.evaluate(scrollStepScript(-1, 0)); return true;
    case ReadingCommand::ScreenDown: preview_.evaluate(scrollStepScript(0, 1)); return true;
    case ReadingCommand::ScreenUp: preview_.evaluate(scrollStepScript(0, -1)); return true;
    case ReadingCommand::Start: preview_.evaluate(scrollToEndScript(false)); return true;
    case ReadingCommand::End: preview_.evaluate(scrollToEndScript(true)); return true;
    case ReadingCommand::PreviousHeading: goToNeighbourHeading(false); return true;
    case ReadingCommand::NextHeading: goToNeighbourHeading(true); return true;
    case ReadingCommand::Find: find(); return true;
    case ReadingCommand::NextMatch:
    case ReadingCommand::PreviousMatch:
      // Without a text to find, the letter is only a letter.
      if (previewFind_.query().empty()) return false;
      if (command == ReadingCommand::NextMatch) findNext();
      else findPrevious();
      return true;
    case ReadingCommand::ToggleOutline:
      if (!outlineAvailable()) return false;
      toggleOutline();
      return true;
  }
  return false;
}

void ReaderWindow::goToNeighbourHeading(bool next) {
  // The heading at the top of the view, as the page holds it; in a page of pieces whose
  // filled pieces hold none above the view, the section the page last told of.
  preview_.evaluate(kHeadingAtTopScript, [weak = std::weak_ptr<ReaderWindow*>(self_), next](
                                             bool ok, const std::string& answer, std::optional<double>) {
    auto alive = weak.lock();
    if (!alive || !*alive) return;
    ReaderWindow& self = **alive;
    std::string id = self.headingInView_;
    double top = 0;
    if (ok && !answer.empty()) {
      const std::size_t tab = answer.find('\t');
      id = answer.substr(0, tab);
      if (tab != std::string::npos) top = std::strtod(answer.c_str() + tab + 1, nullptr);
    }
    const std::vector<OutlineEntry>& entries = self.outline_.entries();
    std::ptrdiff_t current = -1;  // above the first heading
    for (std::size_t i = 0; i < entries.size() && !id.empty(); ++i) {
      if (entries[i].anchor == id) {
        current = static_cast<std::ptrdiff_t>(i);
        break;
      }
    }
    // Back from inside a section goes to its own heading first.
    constexpr double kAtTheTop = -8;
    std::ptrdiff_t target = next ? current + 1 : (current >= 0 && top < kAtTheTop ? current : current - 1);
    if (target < 0 || target >= static_cast<std::ptrdiff_t>(entries.size())) return;
    self.goTo(entries[static_cast<std::size_t>(target)]);
  });
}

}  // namespace wren
