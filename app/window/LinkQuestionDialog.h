#pragma once
// The question asked before a link leaves the reader: what it is, which application takes
// it, and the whole name or address, wrapped and scrollable, never cut.

#include <adwaita.h>
#include <gtk/gtk.h>

#include <functional>
#include <string>

namespace wren {

struct LinkQuestion {
  std::string title;        // "Open “report.pdf”?"
  std::string explanation;  // which application takes it, and the advice
  std::string details;      // the whole address, path or message fields, as shown
  std::string accept = "_Open";
  bool offerShowInFolder = false;
};

// The answers of the question (an AdwMessageDialog): Cancel, the default and what Escape
// gives; Show in Folder when offered; the accept button.
inline constexpr const char* kCancel = "cancel";
inline constexpr const char* kShowInFolder = "show-in-folder";
inline constexpr const char* kAccept = "accept";

// Shows the question on `parent`; `accept` or `showInFolder` runs when the user chooses it.
void askAboutLink(GtkWindow* parent, const LinkQuestion& question, std::function<void(GtkWindow*)> accept,
                  std::function<void(GtkWindow*)> showInFolder = {});

}  // namespace wren
