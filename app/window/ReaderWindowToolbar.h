#pragma once
// The reader window's toolbar: a row of icon-and-label buttons and the Find field.

#include <gtk/gtk.h>

namespace wren {

struct ReaderToolbar {
  GtkWidget* bar = nullptr;            // the row to pack above the split pane
  GtkWidget* markdownButton = nullptr; // "View Markdown" / "Hide Markdown"
  GtkLabel* markdownLabel = nullptr;
  GtkWidget* searchEntry = nullptr;    // "Find"
};

// Flexible space, View Markdown, space, Print, PDF, Word, space, Find. The buttons fire the
// window actions "win.toggle-markdown", "win.print", "win.export-pdf", "win.export-word".
ReaderToolbar buildReaderToolbar();

// Keeps the View Markdown button's label and tool tip in step with the source pane.
void updateMarkdownButton(const ReaderToolbar& toolbar, bool markdownVisible);

}  // namespace wren
