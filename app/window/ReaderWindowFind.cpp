// Find in the reader window: the source pane's find bar while the source has the focus,
// the toolbar's Find field and the page otherwise.

#include "app/window/ReaderWindow.h"

namespace wren {

bool ReaderWindow::sourceHasFocus() const { return isMarkdownVisible() && source_.hasFocus(); }

void ReaderWindow::find() {
  if (sourceHasFocus()) {
    source_.findBar().show();
    return;
  }
  if (!gtk_widget_get_visible(toolbar_.bar)) toggleToolbar();
  previewFind_.focusField();
}

void ReaderWindow::findNext() {
  if (sourceHasFocus()) {
    source_.findBar().findNext();
  } else {
    previewFind_.findNext();
  }
}

void ReaderWindow::findPrevious() {
  if (sourceHasFocus()) {
    source_.findBar().findPrevious();
  } else {
    previewFind_.findPrevious();
  }
}

void ReaderWindow::useSelectionForFind() {
  if (sourceHasFocus()) {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(source_.textView());
    GtkTextIter start;
    GtkTextIter end;
    if (!gtk_text_buffer_get_selection_bounds(buffer, &start, &end)) return;
    char* selected = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
    source_.findBar().setQuery(selected);
    g_free(selected);
    return;
  }
  preview_.evaluate("window.getSelection().toString()",
                    [weak = std::weak_ptr<ReaderWindow*>(self_)](bool ok, const std::string& text, std::optional<double>) {
                      auto window = weak.lock();
                      if (ok && !text.empty() && window && *window) (*window)->previewFind_.setQuery(text);
                    });
}

}  // namespace wren
