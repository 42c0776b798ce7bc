#pragma once
// The reader window's header bar, its only bar. At the start the Open button and the
// Outline and View Markdown toggles; in the middle the document's name over its folder; at
// the end Print, PDF, Word, Find and the main menu. Which of the items Outline … Find show
// is the user's choice, the same for every window. Find opens the find field in a search
// bar below the header bar. The buttons show icons only; each has a tool tip and an
// accessible name.

#include <adwaita.h>
#include <gtk/gtk.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace wren {

// The items the user may hide, by identifier, with their names in Preferences.
struct HeaderBarItem {
  const char* identifier;
  const char* name;
};
inline constexpr HeaderBarItem kHeaderBarItems[] = {
    {"WrenMarkdown.Outline", "Outline"},
    {"WrenMarkdown.ViewMarkdown", "View Markdown"},
    {"WrenMarkdown.Print", "Print"},
    {"WrenMarkdown.ExportPDF", "PDF"},
    {"WrenMarkdown.ExportWord", "Word"},
    {"WrenMarkdown.Search", "Find"},
};

// Every item: what a new user sees, and what Restore Defaults brings back.
std::vector<std::string> defaultHeaderBarItems();

struct ReaderHeaderBar {
  GtkWidget* bar = nullptr;             // the AdwHeaderBar
  AdwWindowTitle* title = nullptr;      // the document's name and folder
  GtkWidget* markdownButton = nullptr;  // "View Markdown" / "Hide Markdown"
  GtkMenuButton* menuButton = nullptr;  // "Main Menu"
  GtkLabel* zoomLabel = nullptr;        // the menu's zoom row: "100%"
  GtkSearchBar* findBar = nullptr;      // to pack below the header bar
  GtkWidget* searchEntry = nullptr;     // "Find"
  GtkLabel* searchCount = nullptr;      // beside it: "2 of 6", "No matches"
  std::map<std::string, GtkWidget*> items;  // by identifier
};

// The buttons fire "app.open", "win.toggle-outline", "win.toggle-markdown", "win.print",
// "win.export-pdf", "win.export-word"; Find shows and hides the find bar. `primaryMenu`
// is the main menu's model, with the custom item kZoomRowName.
ReaderHeaderBar buildReaderHeaderBar(GMenuModel* primaryMenu);

// Shows the items named in `shown` and hides the others.
void showHeaderBarItems(const ReaderHeaderBar& header, const std::vector<std::string>& shown);

// The items shown, in order, with their names: an item's name, "View Markdown" or "Hide
// Markdown" for the Markdown toggle as it stands.
std::vector<std::pair<std::string, std::string>> shownHeaderBarLabels(const ReaderHeaderBar& header);

// Keeps the View Markdown toggle's name and tool tip in step with the source pane.
void updateMarkdownButton(const ReaderHeaderBar& header, bool markdownVisible);

// The zoom as the menu's zoom row shows it: "100%", "110%".
std::string zoomText(double zoom);
void showZoom(const ReaderHeaderBar& header, double zoom);

}  // namespace wren
