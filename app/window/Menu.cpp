#include "app/window/Menu.h"

#include <string>

namespace wren {

namespace {

struct Item {
  const char* title;  // nullptr starts a new section
  const char* action;
};

void appendSections(GMenu* menu, std::initializer_list<Item> items) {
  GMenu* section = g_menu_new();
  for (const Item& item : items) {
    if (item.title == nullptr) {
      g_menu_append_section(menu, nullptr, G_MENU_MODEL(section));
      g_object_unref(section);
      section = g_menu_new();
      continue;
    }
    g_menu_append(section, item.title, item.action);
  }
  g_menu_append_section(menu, nullptr, G_MENU_MODEL(section));
  g_object_unref(section);
}

void appendSubmenu(GMenu* bar, const char* title, GMenu* submenu) {
  g_menu_append_submenu(bar, title, G_MENU_MODEL(submenu));
  g_object_unref(submenu);
}

constexpr Item kSeparator{nullptr, nullptr};

}  // namespace

MenuBar buildMenuBar(GMenuModel* recentSection) {
  MenuBar menu{GObjectPtr<GMenu>::adopt(g_menu_new()), GObjectPtr<GMenu>::adopt(g_menu_new())};
  GMenu* bar = menu.model.get();

  // The application menu. Services, Hide, Hide Others and Show All have no meaning here.
  GMenu* application = g_menu_new();
  appendSections(application, {{"About Wrenfold Markdown", "app.about"}, kSeparator,
                               {"Quit Wrenfold Markdown", "app.quit"}});
  appendSubmenu(bar, kApplicationName, application);

  GMenu* file = g_menu_new();
  g_menu_append(file, "Open\u2026", "app.open");
  GMenu* recent = g_menu_new();
  g_menu_append_section(recent, nullptr, recentSection);
  GMenu* clear = g_menu_new();
  g_menu_append(clear, "Clear Menu", "app.clear-recent");
  g_menu_append_section(recent, nullptr, G_MENU_MODEL(clear));
  g_object_unref(clear);
  g_menu_append_submenu(file, "Open Recent", G_MENU_MODEL(recent));
  g_object_unref(recent);
  GMenu* fileRest = g_menu_new();
  appendSections(fileRest, {{"Close", "win.close"}, kSeparator,
                            {"Export as PDF\u2026", "win.export-pdf"},
                            {"Export as Word Document\u2026", "win.export-word"},
                            {"Export as Rich Text\u2026", "win.export-rtf"}, kSeparator,
                            {"Page Setup\u2026", "win.page-setup"}, {"Print\u2026", "win.print"}});
  // Sections of the second part follow the Open items as sections of their own.
  g_menu_append_section(file, nullptr, G_MENU_MODEL(fileRest));
  g_object_unref(fileRest);
  appendSubmenu(bar, "File", file);

  GMenu* edit = g_menu_new();
  GMenu* find = g_menu_new();
  g_menu_append(find, "Find\u2026", "win.find");
  g_menu_append(find, "Find Next", "win.find-next");
  g_menu_append(find, "Find Previous", "win.find-previous");
  g_menu_append(find, "Use Selection for Find", "win.use-selection-for-find");
  appendSections(edit, {{"Copy", "win.copy"}, {"Select All", "win.select-all"}});
  GMenu* findSection = g_menu_new();
  g_menu_append_submenu(findSection, "Find", G_MENU_MODEL(find));
  g_object_unref(find);
  g_menu_append_section(edit, nullptr, G_MENU_MODEL(findSection));
  g_object_unref(findSection);
  appendSubmenu(bar, "Edit", edit);

  GMenu* view = g_menu_new();
  g_menu_append(menu.viewMarkdownSection.get(), "View Markdown", "win.toggle-markdown");
  g_menu_append_section(view, nullptr, G_MENU_MODEL(menu.viewMarkdownSection.get()));
  GMenu* viewRest = g_menu_new();
  appendSections(viewRest, {{"Show Outline", "win.toggle-outline"}, {"Go to Heading\u2026", "win.go-to-heading"},
                            kSeparator, {"Actual Size", "win.actual-size"}, {"Zoom In", "win.zoom-in"},
                            {"Zoom Out", "win.zoom-out"}, kSeparator,
                            {"Show Toolbar", "win.toggle-toolbar"},
                            {"Customize Toolbar\u2026", "win.customize-toolbar"}});
  g_menu_append_section(view, nullptr, G_MENU_MODEL(viewRest));
  g_object_unref(viewRest);
  appendSubmenu(bar, "View", view);

  GMenu* window = g_menu_new();
  appendSections(window, {{"Minimize", "app.minimize"}, {"Zoom", "app.zoom"}, kSeparator,
                          {"Bring All to Front", "app.bring-all-to-front"}});
  appendSubmenu(bar, "Window", window);

  GMenu* help = g_menu_new();
  appendSections(help, {{"Welcome to Wrenfold Markdown", "app.show-welcome"},
                        {kWebsiteHost, "app.website"}});
  appendSubmenu(bar, "Help", help);
  return menu;
}

void setViewMarkdownTitle(const MenuBar& menu, bool markdownVisible) {
  GMenu* section = menu.viewMarkdownSection.get();
  const char* title = markdownVisible ? "Hide Markdown" : "View Markdown";
  // Replace the item only when its title changes, so open menus do not flicker.
  GVariant* current = g_menu_model_get_item_attribute_value(G_MENU_MODEL(section), 0, G_MENU_ATTRIBUTE_LABEL,
                                                            G_VARIANT_TYPE_STRING);
  bool same = current != nullptr && std::string(g_variant_get_string(current, nullptr)) == title;
  if (current != nullptr) g_variant_unref(current);
  if (same) return;
  g_menu_remove_all(section);
  g_menu_append(section, title, "win.toggle-markdown");
}

void installAccelerators(GtkApplication* application) {
  struct Accelerator {
    const char* action;
    std::initializer_list<const char*> keys;
  };
  const Accelerator kAccelerators[] = {
      {"app.quit", {"<Control>q"}},
      {"app.open", {"<Control>o"}},
      {"win.close", {"<Control>w"}},
      {"win.export-pdf", {"<Shift><Control>e"}},
      {"win.page-setup", {"<Shift><Control>p"}},
      {"win.print", {"<Control>p"}},
      {"win.copy", {"<Control>c"}},
      {"win.select-all", {"<Control>a"}},
      {"win.find", {"<Control>f"}},
      {"win.find-next", {"<Control>g"}},
      {"win.find-previous", {"<Shift><Control>g"}},
      {"win.use-selection-for-find", {"<Control>e"}},
      {"win.toggle-markdown", {"<Shift><Control>m"}},
      {"win.actual-size", {"<Control>0"}},
      {"win.zoom-in", {"<Control>plus", "<Control>equal"}},
      {"win.zoom-out", {"<Control>minus"}},
      {"win.toggle-toolbar", {"<Alt><Control>t"}},
      {"win.toggle-outline", {"<Shift><Control>o"}},
      {"win.go-to-heading", {"<Control>l"}},
      {"app.minimize", {"<Control>m"}},
  };
  for (const Accelerator& accelerator : kAccelerators) {
    const char* keys[4] = {};
    std::size_t n = 0;
    for (const char* key : accelerator.keys) keys[n++] = key;
    gtk_application_set_accels_for_action(application, accelerator.action, keys);
  }
}

}  // namespace wren
