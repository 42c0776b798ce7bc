/*
 * Holds the accelerator table and makes two things from it: the key bindings of the GtkApplication
 * and the GtkBuilder XML of the Keyboard Shortcuts window. installAccelerators and
 * shortcutsWindowDefinition both walk kShortcuts in order; the definition then adds the page's own
 * keys from readingKeyTable(), which are listed but not installed here. Rows of one group must
 * stand together in the table, because each change of group name starts a new heading.
 */
#include "app/window/Shortcuts.h"

#include <string_view>

#include "app/window/ReadingKeys.h"

namespace wren {

namespace {

// Groups in the order the Keyboard Shortcuts window lists them.
constexpr Shortcut kShortcuts[] = {
    {"Documents", "Open a document", "app.open", {"<Control>o", nullptr}},
    {"Documents", "Close the window", "win.close", {"<Control>w", nullptr}},
    {"Documents", "Quit", "app.quit", {"<Control>q", nullptr}},
    {"Export and Print", "Export as PDF", "win.export-pdf", {"<Shift><Control>e", nullptr}},
    {"Export and Print", "Page setup", "win.page-setup", {"<Shift><Control>p", nullptr}},
    {"Export and Print", "Print", "win.print", {"<Control>p", nullptr}},
    {"View", "Show or hide the Markdown source", "win.toggle-markdown", {"<Shift><Control>m", nullptr}},
    {"View", "Show or hide the outline", "win.toggle-outline", {"<Shift><Control>o", nullptr}},
    {"View", "Show or hide the files panel", "win.toggle-files", {"F9", nullptr}},
    {"View", "Go to a heading", "win.go-to-heading", {"<Control>l", nullptr}},
    {"View", "Zoom in", "win.zoom-in", {"<Control>plus", "<Control>equal"}},
    {"View", "Zoom out", "win.zoom-out", {"<Control>minus", nullptr}},
    {"View", "Reset the zoom", "win.actual-size", {"<Control>0", nullptr}},
    {"Go", "Back to the previous document", "win.go-back", {"<Alt>Left", nullptr}},
    {"Go", "Forward to the next document", "win.go-forward", {"<Alt>Right", nullptr}},
    {"Go", "Search in the folder's documents", "win.search-folder", {"<Shift><Control>f", nullptr}},
    {"Find", "Find", "win.find", {"<Control>f", nullptr}},
    {"Find", "Find the next match", "win.find-next", {"<Control>g", nullptr}},
    {"Find", "Find the previous match", "win.find-previous", {"<Shift><Control>g", nullptr}},
    {"Find", "Find the selected text", "win.use-selection-for-find", {"<Control>e", nullptr}},
    {"Copy and Select", "Copy", "win.copy", {"<Control>c", nullptr}},
    {"Copy and Select", "Select all", "win.select-all", {"<Control>a", nullptr}},
    {"General", "Show the main menu", "win.show-primary-menu", {"F10", nullptr}},
    {"General", "Preferences", "app.preferences", {"<Control>comma", nullptr}},
    {"General", "Keyboard shortcuts", "app.shortcuts", {"<Control>question", nullptr}},
    {"General", "Help", "app.show-welcome", {"F1", nullptr}},
};

// Accelerators are written with angle brackets, which would break the XML if they went in as they
// are. The length is passed because a string_view need not end in a null.
std::string escaped(std::string_view text) {
  char* escapedText = g_markup_escape_text(text.data(), static_cast<gssize>(text.size()));
  std::string result = escapedText;
  g_free(escapedText);
  return result;
}

// Only the value is escaped; the name goes in as it stands and must be plain.
std::string property(const char* name, std::string_view value) {
  return std::string("<property name=\"") + name + "\">" + escaped(value) + "</property>";
}

// The first key must not be null, since a std::string is made from it. Alternatives are separated
// by a space, so "Zoom in" lists Control with plus and Control with equal in one row.
std::string shortcutItem(std::string_view title, const std::array<const char*, 2>& keys) {
  std::string accelerators = keys[0];
  if (keys[1] != nullptr) accelerators += std::string(" ") + keys[1];
  return "<child><object class=\"GtkShortcutsShortcut\">" + property("title", title) +
         property("accelerator", accelerators) + "</object></child>";
}

// The keys of the page itself (ReadingKeys.h), last, in a group of their own.
std::string readingGroup() {
  // Returns a complete child element, so the caller must have closed its own last group before
  // adding it.
  std::string xml = "<child><object class=\"GtkShortcutsGroup\">" + property("title", "Reading");
  for (const ReadingKey& key : readingKeyTable()) xml += shortcutItem(key.title, key.keys);
  return xml + "</object></child>";
}

}  // namespace

// The table is static, so the span stays good for the life of the program.
std::span<const Shortcut> shortcutTable() { return kShortcuts; }

void installAccelerators(GtkApplication* application) {
  for (const Shortcut& shortcut : kShortcuts) {
    // GTK reads up to the first null: an action with one key ends at the second slot, one with two
    // keys at the third. The call replaces whatever keys the action had.
    const char* keys[] = {shortcut.keys[0], shortcut.keys[1], nullptr};
    gtk_application_set_accels_for_action(application, shortcut.action, keys);
  }
}

std::string shortcutsWindowDefinition() {
  std::string xml = "<interface><object class=\"GtkShortcutsWindow\" id=\"window\">" +
                    property("title", "Keyboard Shortcuts") + property("modal", "1") +
                    "<child><object class=\"GtkShortcutsSection\">" + property("section-name", "shortcuts") +
                    property("max-height", "16");
  // Empty at first, so "Documents" opens a group without closing one. At "Export and Print" the
  // name differs again: the Documents group is closed and the next opened. The loop ends with the
  // last group still open.
  std::string_view group;
  for (const Shortcut& shortcut : kShortcuts) {
    if (shortcut.group != group) {
      if (!group.empty()) xml += "</object></child>";
      group = shortcut.group;
      xml += "<child><object class=\"GtkShortcutsGroup\">" + property("title", group);
    }
    xml += shortcutItem(shortcut.title, shortcut.keys);
  }
  // Closes that last group, adds the Reading group, then closes the section, the window and the
  // interface, in that order.
  xml += "</object></child>" + readingGroup() + "</object></child></object></interface>";
  return xml;
}

GtkWindow* showShortcutsWindow(GtkWindow* parent) {
  const std::string definition = shortcutsWindowDefinition();
  // GTK ends the program on a definition it cannot parse, so the XML above must stay well formed
  // whatever is added to the table.
  GtkBuilder* builder = gtk_builder_new_from_string(definition.c_str(), static_cast<gssize>(definition.size()));
  GtkWindow* window = GTK_WINDOW(gtk_builder_get_object(builder, "window"));
  // GTK keeps the toplevel until it is closed (closing destroys it).
  g_object_unref(builder);
  gtk_window_set_transient_for(window, parent);
  gtk_window_set_destroy_with_parent(window, TRUE);
  gtk_window_present(window);
  // The pointer is GTK's, not the caller's to release, and is good only until the window is
  // closed.
  return window;
}

}  // namespace wren
