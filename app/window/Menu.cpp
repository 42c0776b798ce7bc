/*
 * Builds the GMenu models for the primary menu and for the File commands it shares. Each part is
 * made as its own section, linked into its parent and then released, because a GMenu holds its own
 * reference to what is linked into it. The order of the calls is the order on screen.
 */
#include "app/window/Menu.h"

#include <initializer_list>

namespace wren {

namespace {

// Holds string literals just while a section is built; the menu stores its own copies.
struct Item {
  const char* title;
  const char* action;
};

// A section of plain items.
GMenu* section(std::initializer_list<Item> items) {
  GMenu* section = g_menu_new();
  for (const Item& item : items) g_menu_append(section, item.title, item.action);
  return section;
}

// A section without a label is set off by a separator only. The caller still has to release its
// reference to `section`.
void appendSection(GMenu* menu, GMenu* section) {
  g_menu_append_section(menu, nullptr, G_MENU_MODEL(section));
}

}  // namespace

PrimaryMenu buildPrimaryMenu(GMenuModel* recentSection) {
  PrimaryMenu menu{GObjectPtr<GMenu>::adopt(g_menu_new()), GObjectPtr<GMenu>::adopt(g_menu_new())};

  // The file commands, in three sections of the menu; the file section links the same three.
  GMenu* open = g_menu_new();
  g_menu_append(open, "Open\u2026", "app.open");
  GMenu* recent = g_menu_new();
  // Linked, not copied: when the list of recent files changes, the open submenu follows without
  // being rebuilt.
  g_menu_append_section(recent, nullptr, recentSection);
  GMenu* clear = section({{"Clear List", "app.clear-recent"}});
  appendSection(recent, clear);
  g_object_unref(clear);
  g_menu_append_submenu(open, "Open Recent", G_MENU_MODEL(recent));
  g_object_unref(recent);
  GMenu* exports = section({{"Export as PDF\u2026", "win.export-pdf"},
                            {"Export as Word Document\u2026", "win.export-word"},
                            {"Export as Rich Text\u2026", "win.export-rtf"}});
  GMenu* print = section({{"Page Setup\u2026", "win.page-setup"}, {"Print\u2026", "win.print"}});
  // The same three section objects go into both menus, so a command added to one of them shows up
  // in both. Each reference is dropped only after the second link.
  for (GMenu* part : {open, exports, print}) {
    appendSection(menu.model.get(), part);
    appendSection(menu.fileSection.get(), part);
    g_object_unref(part);
  }

  // The view: the zoom row, then the panes beside the page (check items: their actions
  // carry whether the pane is shown).
  GMenu* view = g_menu_new();
  // Has no label or action: the "custom" attribute makes the popover menu leave a place, under
  // this name, for a widget added later.
  GMenuItem* zoom = g_menu_item_new(nullptr, nullptr);
  g_menu_item_set_attribute(zoom, "custom", "s", kZoomRowName);
  g_menu_append_item(view, zoom);
  g_object_unref(zoom);
  g_menu_append(view, "Markdown Source", "win.toggle-markdown");
  g_menu_append(view, "Files", "win.toggle-files");
  g_menu_append(view, "Outline", "win.toggle-outline");
  g_menu_append(view, "Go to Heading\u2026", "win.go-to-heading");
  g_menu_append_section(menu.model.get(), nullptr, G_MENU_MODEL(view));
  g_object_unref(view);

  GMenu* go = section({{"Back", "win.go-back"}, {"Forward", "win.go-forward"},
                       {"Search in Folder\u2026", "win.search-folder"}});
  appendSection(menu.model.get(), go);
  g_object_unref(go);

  GMenu* application = section({{"Preferences", "app.preferences"},
                                {"Open Style Sheet Folder", "app.open-style-folder"},
                                {"Keyboard Shortcuts", "app.shortcuts"},
                                {"Help", "app.show-welcome"},
                                {"About Wrenfold Markdown", "app.about"}});
  appendSection(menu.model.get(), application);
  g_object_unref(application);
  return menu;
}

}  // namespace wren
