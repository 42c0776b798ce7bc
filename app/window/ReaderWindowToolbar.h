#pragma once
// The reader window's toolbar: a row of icon-and-label buttons and the Find field. Which
// items it shows is the user's choice, the same for every window.

#include <gtk/gtk.h>

#include <map>
#include <string>
#include <vector>

namespace wren {

// The items, by identifier, in the order the toolbar shows them, with their names in the
// Customize Toolbar dialog.
struct ToolbarItem {
  const char* identifier;
  const char* name;
};
inline constexpr ToolbarItem kToolbarItems[] = {
    {"WrenMarkdown.Outline", "Outline"},
    {"WrenMarkdown.ViewMarkdown", "View Markdown"},
    {"WrenMarkdown.Print", "Print"},
    {"WrenMarkdown.ExportPDF", "PDF"},
    {"WrenMarkdown.ExportWord", "Word"},
    {"WrenMarkdown.Search", "Find"},
};

// Every item: what a new user sees, and what Restore Defaults brings back.
std::vector<std::string> defaultToolbarItems();

struct ReaderToolbar {
  GtkWidget* bar = nullptr;            // the row to pack above the split pane
  GtkWidget* markdownButton = nullptr; // "View Markdown" / "Hide Markdown"
  GtkLabel* markdownLabel = nullptr;
  GtkWidget* searchEntry = nullptr;    // "Find"
  GtkLabel* searchCount = nullptr;     // beside it: "2 of 6", "No matches"
  std::map<std::string, GtkWidget*> items;  // by identifier
};

// Outline, flexible space, View Markdown, space, Print, PDF, Word, space, Find. The buttons
// fire the window actions "win.toggle-outline", "win.toggle-markdown", "win.print",
// "win.export-pdf", "win.export-word".
ReaderToolbar buildReaderToolbar();

// Shows the items named in `shown` and hides the others.
void showToolbarItems(const ReaderToolbar& toolbar, const std::vector<std::string>& shown);

// The labels of the items shown, in order: a button's label, "Find" for the search field.
std::vector<std::pair<std::string, std::string>> shownToolbarLabels(const ReaderToolbar& toolbar);

// Keeps the View Markdown button's label and tool tip in step with the source pane.
void updateMarkdownButton(const ReaderToolbar& toolbar, bool markdownVisible);

}  // namespace wren
