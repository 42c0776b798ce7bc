// Find in the reader window: the source pane's find bar while the source has the focus,
// the find bar below the header bar and the page otherwise.

#include "app/window/Focus.h"
#include "app/window/ReaderWindow.h"

namespace wren {

bool ReaderWindow::sourceHasFocus() const { return isMarkdownVisible() && source_.hasFocus(); }

void ReaderWindow::find() {
  if (sourceHasFocus()) {
    source_.findBar().show();
    return;
  }
  gtk_search_bar_set_search_mode(header_.findBar, TRUE);
  previewFind_.focusField();
}

void ReaderWindow::findBarClosed() {
  // The page's highlight goes with the bar, and the keys go back to the page.
  const bool hadFocus = holdsFocus(GTK_WIDGET(header_.findBar));
  previewFind_.clear();
  if (hadFocus) gtk_widget_grab_focus(preview_.widget());
}

void ReaderWindow::findNext() {
  if (sourceHasFocus()) {
    source_.findBar().findNext();
  } else if (previewFind_.query().empty()) {
    find();  // nothing to find yet: the field, to type it
  } else {
    previewFind_.findNext();
  }
}

void ReaderWindow::findPrevious() {
  if (sourceHasFocus()) {
    source_.findBar().findPrevious();
  } else if (previewFind_.query().empty()) {
    find();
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
                      if (!ok || text.empty() || !window || !*window) return;
                      // The field shows what will be found, without finding it yet.
                      gtk_search_bar_set_search_mode((*window)->header_.findBar, TRUE);
                      (*window)->previewFind_.setQuery(text);
                    });
}

}  // namespace wren
