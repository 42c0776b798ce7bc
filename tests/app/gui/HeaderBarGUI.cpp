// The header bar, the main menu, Preferences and Keyboard Shortcuts in real windows under
// Xvfb: the title and subtitle, every command of the main menu with its keys (pressed for
// real with xdotool), the find bar, a preference changing every window at once, the
// Keyboard Shortcuts window listing exactly the table of keys, the accessible names of the
// icon buttons. With WREN_SCREENSHOT_DIR set, pictures of the window, the main menu,
// Preferences and Keyboard Shortcuts, light and dark.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ReaderFixture.h"
#include "app/core/DocumentTitle.h"
#include "app/window/Appearance.h"
#include "app/window/Focus.h"
#include "app/window/ReadingKeys.h"
#include "app/window/Shortcuts.h"
#include "app/window/WindowPicture.h"

namespace wren {
namespace {

using HeaderBarGUI = ReaderFixture;

// Two headings, so that the outline and Go to Heading are there.
constexpr const char* kTwoHeadings = "# First\n\nText to find: needle.\n\n## Second\n\nMore needle.\n";

struct MenuEntry {
  std::string label;   // a submenu's items as "Submenu ▸ Item"; the custom zoom row as "(zoom)"
  std::string action;
  friend bool operator==(const MenuEntry&, const MenuEntry&) = default;
};

std::ostream& operator<<(std::ostream& out, const MenuEntry& entry) {
  return out << entry.label << " -> " << entry.action;
}

// The items of a menu, sections flattened, submenus entered; recent files left out (they
// are whatever the user opened).
void collectEntries(GMenuModel* menu, std::vector<MenuEntry>& entries, const std::string& prefix = "") {
  for (int i = 0; i < g_menu_model_get_n_items(menu); ++i) {
    if (GMenuModel* section = g_menu_model_get_item_link(menu, i, G_MENU_LINK_SECTION)) {
      collectEntries(section, entries, prefix);
      g_object_unref(section);
      continue;
    }
    char* label = nullptr;
    char* action = nullptr;
    char* custom = nullptr;
    g_menu_model_get_item_attribute(menu, i, G_MENU_ATTRIBUTE_LABEL, "s", &label);
    g_menu_model_get_item_attribute(menu, i, G_MENU_ATTRIBUTE_ACTION, "s", &action);
    g_menu_model_get_item_attribute(menu, i, "custom", "s", &custom);
    const std::string name = custom != nullptr ? "(" + std::string(custom) + ")" : label != nullptr ? label : "";
    if (GMenuModel* submenu = g_menu_model_get_item_link(menu, i, G_MENU_LINK_SUBMENU)) {
      collectEntries(submenu, entries, prefix + name + " \u25B8 ");
      g_object_unref(submenu);
    } else if (g_strcmp0(action, "app.open-recent") != 0) {
      entries.push_back({prefix + name, action != nullptr ? action : ""});
    }
    g_free(label);
    g_free(action);
    g_free(custom);
  }
}

// The keys the application has for an action.
std::vector<std::string> keysOf(GtkApplication* app, const char* action) {
  std::vector<std::string> keys;
  char** accels = gtk_application_get_accels_for_action(app, action);
  for (char** key = accels; *key != nullptr; ++key) keys.emplace_back(*key);
  g_strfreev(accels);
  return keys;
}

// The keys of the table for an action, as GTK writes them.
std::vector<std::string> tableKeysOf(const std::string& action) {
  std::vector<std::string> keys;
  for (const Shortcut& shortcut : shortcutTable()) {
    if (action != shortcut.action) continue;
    for (const char* key : shortcut.keys) {
      if (key == nullptr) continue;
      guint keyval = 0;
      GdkModifierType modifiers{};
      gtk_accelerator_parse(key, &keyval, &modifiers);
      char* name = gtk_accelerator_name(keyval, modifiers);
      keys.emplace_back(name);
      g_free(name);
    }
  }
  return keys;
}

bool actionEnabled(ReaderApplication& app, ReaderWindow& window, const std::string& detailed) {
  const std::string name = detailed.substr(4);
  GActionGroup* group = detailed.starts_with("app.") ? G_ACTION_GROUP(app.gtk()) : G_ACTION_GROUP(window.window());
  return g_action_group_has_action(group, name.c_str()) && g_action_group_get_action_enabled(group, name.c_str());
}

// Every widget of a type below `root`, in order.
std::vector<GtkWidget*> widgetsOfType(GtkWidget* root, GType type) {
  std::vector<GtkWidget*> found;
  if (G_TYPE_CHECK_INSTANCE_TYPE(root, type)) found.push_back(root);
  for (GtkWidget* child = gtk_widget_get_first_child(root); child; child = gtk_widget_get_next_sibling(child)) {
    for (GtkWidget* widget : widgetsOfType(child, type)) found.push_back(widget);
  }
  return found;
}

bool toggleState(ReaderWindow& window, const char* action) {
  GVariant* state = g_action_group_get_action_state(G_ACTION_GROUP(window.window()), action);
  const bool on = state != nullptr && g_variant_get_boolean(state);
  if (state != nullptr) g_variant_unref(state);
  return on;
}

TEST_F(HeaderBarGUI, TheMainMenuHoldsEveryCommandWithItsKeys) {
  ScratchFolder::write(document, kTwoHeadings);
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  GMenuModel* model = gtk_popover_menu_get_menu_model(
      GTK_POPOVER_MENU(gtk_menu_button_get_popover(window->header().menuButton)));
  ASSERT_EQ(model, G_MENU_MODEL(app.menu().model.get()));
  std::vector<MenuEntry> entries;
  collectEntries(model, entries);
  const std::vector<MenuEntry> expected = {
      {"Open\u2026", "app.open"},
      {"Open Recent \u25B8 Clear List", "app.clear-recent"},
      {"Export as PDF\u2026", "win.export-pdf"},
      {"Export as Word Document\u2026", "win.export-word"},
      {"Export as Rich Text\u2026", "win.export-rtf"},
      {"Page Setup\u2026", "win.page-setup"},
      {"Print\u2026", "win.print"},
      {"(zoom)", ""},
      {"Markdown Source", "win.toggle-markdown"},
      {"Files", "win.toggle-files"},
      {"Outline", "win.toggle-outline"},
      {"Go to Heading\u2026", "win.go-to-heading"},
      {"Back", "win.go-back"},
      {"Forward", "win.go-forward"},
      {"Search in Folder\u2026", "win.search-folder"},
      {"Preferences", "app.preferences"},
      {"Open Style Sheet Folder", "app.open-style-folder"},
      {"Keyboard Shortcuts", "app.shortcuts"},
      {"Help", "app.show-welcome"},
      {"About Wrenfold Markdown", "app.about"},
  };
  EXPECT_EQ(entries, expected);
  // Each command is there to be chosen, with the keys of the table.
  for (const MenuEntry& entry : entries) {
    if (entry.action.empty()) continue;
    // A new window has no document to go back or forward to.
    const bool history = entry.action == "win.go-back" || entry.action == "win.go-forward";
    EXPECT_EQ(actionEnabled(app, *window, entry.action), !history) << entry;
    EXPECT_EQ(keysOf(app.gtk(), entry.action.c_str()), tableKeysOf(entry.action)) << entry;
  }
  // The zoom row's buttons: Zoom Out, the zoom (which resets it), Zoom In.
  std::vector<std::string> zoomActions;
  GtkWidget* menu = GTK_WIDGET(gtk_menu_button_get_popover(window->header().menuButton));
  for (GtkWidget* button : widgetsOfType(menu, GTK_TYPE_BUTTON)) {
    if (const char* action = gtk_actionable_get_action_name(GTK_ACTIONABLE(button))) zoomActions.emplace_back(action);
  }
  EXPECT_EQ(zoomActions, (std::vector<std::string>{"win.zoom-out", "win.actual-size", "win.zoom-in"}));
  // The File commands the UI self-test reads are the menu's first three sections.
  std::vector<MenuEntry> file;
  collectEntries(G_MENU_MODEL(app.menu().fileSection.get()), file);
  EXPECT_EQ(file, std::vector<MenuEntry>(expected.begin(), expected.begin() + 7));
}

TEST_F(HeaderBarGUI, KeysPressedForRealReachTheirCommands) {
  ScratchFolder::write(document, kTwoHeadings);
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  const unsigned long id = presentForInput(*window);
  if (id == 0) GTEST_SKIP() << "needs an X11 display";
  // A key sent in the same breath as the focus can be lost on the way.
  const auto press = [&](const char* keys) {
    xdotool("windowfocus " + std::to_string(id));
    runFor(150);
    xdotool(std::string("key --clearmodifiers ") + keys);
  };
  GtkWidget* menu = GTK_WIDGET(gtk_menu_button_get_popover(window->header().menuButton));

  press("F10");
  EXPECT_TRUE(runUntil([&] { return gtk_widget_get_visible(menu); }, 3000)) << "F10 opens the main menu";
  press("Escape");
  EXPECT_TRUE(runUntil([&] { return !gtk_widget_get_visible(menu); }, 3000));

  press("ctrl+shift+m");
  EXPECT_TRUE(runUntil([&] { return window->isMarkdownVisible(); }, 3000)) << "Shift+Ctrl+M";
  press("ctrl+shift+o");
  EXPECT_TRUE(runUntil([&] { return window->isOutlineVisible(); }, 3000)) << "Shift+Ctrl+O";
  press("ctrl+shift+o");
  EXPECT_TRUE(runUntil([&] { return !window->isOutlineVisible(); }, 3000));
  gtk_widget_grab_focus(window->preview().widget());

  press("ctrl+plus");
  EXPECT_TRUE(runUntil([&] { return app.settings().storedZoom() > 1.05; }, 3000)) << "Ctrl++";
  press("ctrl+0");
  EXPECT_TRUE(runUntil([&] { return app.settings().storedZoom() == 1.0; }, 3000)) << "Ctrl+0";

  press("ctrl+f");
  EXPECT_TRUE(runUntil([&] { return window->isFindBarShown() && holdsFocus(window->header().searchEntry); }, 3000))
      << "Ctrl+F";
  press("Escape");
  EXPECT_TRUE(runUntil([&] { return !window->isFindBarShown(); }, 3000)) << "Escape closes the find bar";

  press("ctrl+comma");
  EXPECT_TRUE(runUntil([&] { return app.preferences().window() != nullptr; }, 3000)) << "Ctrl+,";
  if (GtkWindow* preferences = app.preferences().window()) gtk_window_close(preferences);
  runUntil([&] { return app.preferences().window() == nullptr; }, 3000);

  GtkWindow* shortcuts = nullptr;
  press("ctrl+question");
  EXPECT_TRUE(runUntil([&] {
    GListModel* toplevels = gtk_window_get_toplevels();
    for (guint i = 0; i < g_list_model_get_n_items(toplevels) && shortcuts == nullptr; ++i) {
      auto* candidate = static_cast<GtkWindow*>(g_list_model_get_item(toplevels, i));
      if (GTK_IS_SHORTCUTS_WINDOW(candidate) && gtk_widget_get_visible(GTK_WIDGET(candidate))) shortcuts = candidate;
      g_object_unref(candidate);
    }
    return shortcuts != nullptr;
  }, 3000)) << "Ctrl+?";
  if (shortcuts != nullptr) gtk_window_destroy(shortcuts);

  press("F1");
  EXPECT_TRUE(runUntil([&] {
    const auto& documents = app.controller().documents();
    return std::any_of(documents.begin(), documents.end(), [](const auto& d) { return d->isResourceDocument(); });
  }, 5000)) << "F1 opens the welcome document";
  g_unlink(app.settings().path().c_str());
}

TEST_F(HeaderBarGUI, TheTitleIsTheNameAndTheSubtitleItsFolder) {
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  EXPECT_STREQ(adw_window_title_get_title(window->header().title), "Sample.md");
  EXPECT_EQ(adw_window_title_get_subtitle(window->header().title), folderLabel(document));
  // The desktop's window list has the title alone: the folder follows the name there.
  EXPECT_EQ(gtk_window_get_title(window->window()), "Sample.md \u2014 " + folderLabel(document));

  // Inside the home folder, the folder starts with ~.
  std::string inHome = std::string(g_get_home_dir()) + "/.wren-test-XXXXXX";
  ASSERT_NE(g_mkdtemp(inHome.data()), nullptr);
  const std::string notes = inHome + "/Notes.md";
  ScratchFolder::write(notes, "# Notes\n");
  ReaderWindow* home = open(notes);
  ASSERT_NE(home, nullptr);
  EXPECT_EQ(adw_window_title_get_subtitle(home->header().title), "~/" + inHome.substr(inHome.rfind('/') + 1));
  EXPECT_EQ(gtk_window_get_title(home->window()), "Notes.md \u2014 ~/" + inHome.substr(inHome.rfind('/') + 1));
  app.controller().closeAll();
  g_unlink(notes.c_str());
  g_rmdir(inHome.c_str());

  // The welcome document's folder is the program's own, not the user's: no subtitle.
  ReaderDocument* welcome = app.controller().openWelcome();
  ASSERT_NE(welcome, nullptr);
  ReaderWindow* welcomeWindow = ReaderApplication::readerWindowOf(*welcome);
  EXPECT_STREQ(adw_window_title_get_title(welcomeWindow->header().title), "Welcome to Wrenfold Markdown.md");
  EXPECT_STREQ(adw_window_title_get_subtitle(welcomeWindow->header().title), "");
  EXPECT_STREQ(gtk_window_get_title(welcomeWindow->window()), "Welcome to Wrenfold Markdown.md");
}

// The labels of Open Recent's files, in order.
std::vector<std::string> recentLabels(GMenuModel* section) {
  std::vector<std::string> labels;
  for (int i = 0; i < g_menu_model_get_n_items(section); ++i) {
    char* label = nullptr;
    g_menu_model_get_item_attribute(section, i, G_MENU_ATTRIBUTE_LABEL, "s", &label);
    labels.emplace_back(label != nullptr ? label : "");
    g_free(label);
  }
  return labels;
}

TEST_F(HeaderBarGUI, TwoDocumentsOfOneNameAreToldApartByTheirFolders) {
  const std::string first = folder.file("first/README.md");
  const std::string second = folder.file("second/README.md");
  for (const char* sub : {"first", "second"}) g_mkdir_with_parents(folder.file(sub).c_str(), 0755);
  ScratchFolder::write(first, "# One\n");
  ScratchFolder::write(second, "# Two\n");
  ReaderWindow* one = open(first);
  ReaderWindow* two = open(second);
  ASSERT_TRUE(one != nullptr && two != nullptr);
  // The header bars: the same name over different folders.
  for (ReaderWindow* window : {one, two}) EXPECT_STREQ(adw_window_title_get_title(window->header().title), "README.md");
  EXPECT_NE(std::string(adw_window_title_get_subtitle(one->header().title)),
            adw_window_title_get_subtitle(two->header().title));
  // The desktop's window list shows titles: each says where it is, and keeps saying it
  // whatever other windows come and go.
  EXPECT_EQ(gtk_window_get_title(one->window()), "README.md \u2014 " + folderLabel(first));
  EXPECT_EQ(gtk_window_get_title(two->window()), "README.md \u2014 " + folderLabel(second));
  EXPECT_TRUE(std::string(gtk_window_get_title(two->window())).ends_with("/second"));

  // Open Recent lists both, each with its folder (opened in one second, in either order).
  const std::multiset<std::string> expected = {nameWithFolder(second), nameWithFolder(first)};
  const auto listed = [&] {
    const std::vector<std::string> labels = recentLabels(app.recentSection());
    return std::multiset<std::string>(labels.begin(), labels.end());
  };
  EXPECT_TRUE(runUntil([&] { return listed() == expected; }, 5000)) << testing::PrintToString(listed());

  app.controller().close(&two->document());
  EXPECT_EQ(gtk_window_get_title(one->window()), "README.md \u2014 " + folderLabel(first));
}

TEST_F(HeaderBarGUI, FindOpensBelowTheHeaderBarAndTakesItsHighlightAlongWhenItCloses) {
  ScratchFolder::write(document, kTwoHeadings);
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  gtk_window_present(window->window());
  GtkWidget* findButton = window->header().items.at("WrenMarkdown.Search");
  EXPECT_FALSE(window->isFindBarShown());
  g_action_group_activate_action(G_ACTION_GROUP(window->window()), "find", nullptr);
  EXPECT_TRUE(window->isFindBarShown());
  EXPECT_TRUE(gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(findButton)));
  EXPECT_TRUE(runUntil([&] { return holdsFocus(window->header().searchEntry); }, 2000));
  // The bar sits between the header bar and the page.
  graphene_rect_t header;
  graphene_rect_t bar;
  graphene_rect_t page;
  ASSERT_TRUE(gtk_widget_compute_bounds(window->header().bar, GTK_WIDGET(window->window()), &header));
  ASSERT_TRUE(gtk_widget_compute_bounds(GTK_WIDGET(window->header().findBar), GTK_WIDGET(window->window()), &bar));
  ASSERT_TRUE(gtk_widget_compute_bounds(window->preview().widget(), GTK_WIDGET(window->window()), &page));
  EXPECT_LE(header.origin.y + header.size.height, bar.origin.y + 0.5f);
  EXPECT_LE(bar.origin.y, page.origin.y);

  PreviewFind& find = window->previewFind();
  const unsigned before = find.searchesFinished();
  gtk_editable_set_text(GTK_EDITABLE(window->header().searchEntry), "needle");
  ASSERT_TRUE(runUntil([&] { return find.searchesFinished() > before; }, 5000));
  EXPECT_EQ(find.matchCount(), 2u);
  maybeSaveWindowPicture(window->window(), "find-bar.png");

  // The header bar's Find button closes it again, and the highlight goes with it.
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(findButton), FALSE);
  EXPECT_FALSE(window->isFindBarShown());
  EXPECT_EQ(find.matchCount(), 0u);
}

// The control of the Preferences row titled `title`: its switch, radio or button.
GtkWidget* rowControl(GtkWindow* preferences, const char* title) {
  for (GtkWidget* row : widgetsOfType(GTK_WIDGET(preferences), ADW_TYPE_ACTION_ROW)) {
    if (g_strcmp0(adw_preferences_row_get_title(ADW_PREFERENCES_ROW(row)), title) != 0) continue;
    if (GtkWidget* control = adw_action_row_get_activatable_widget(ADW_ACTION_ROW(row))) return control;
    const std::vector<GtkWidget*> buttons = widgetsOfType(row, GTK_TYPE_BUTTON);
    return buttons.empty() ? nullptr : buttons.front();
  }
  return nullptr;
}

TEST_F(HeaderBarGUI, APreferenceChangesEveryWindowAtOnceAndIsRemembered) {
  const auto pageScheme = [](ReaderWindow& window) {
    return evaluate(window, "window.matchMedia('(prefers-color-scheme: dark)').matches ? 'dark' : 'light'");
  };
  ScratchFolder::write(document, kTwoHeadings);
  ScratchFolder::write(folder.file("Other.md"), kTwoHeadings);
  ReaderWindow* first = open(document);
  ReaderWindow* second = open(folder.file("Other.md"));
  ASSERT_TRUE(first != nullptr && second != nullptr);
  const std::vector<ReaderWindow*> both = {first, second};
  app.showPreferences();
  GtkWindow* preferences = app.preferences().window();
  ASSERT_NE(preferences, nullptr);
  EXPECT_EQ(gtk_window_get_transient_for(preferences), second->window());

  // Header bar items.
  GtkWidget* print = rowControl(preferences, "Print");
  ASSERT_TRUE(print != nullptr && GTK_IS_SWITCH(print));
  gtk_switch_set_active(GTK_SWITCH(print), FALSE);
  for (ReaderWindow* window : both) EXPECT_FALSE(gtk_widget_get_visible(window->header().items.at("WrenMarkdown.Print")));
  const auto remembered = Settings(app.settings().path()).toolbarItems();
  ASSERT_TRUE(remembered.has_value());
  EXPECT_EQ(std::count(remembered->begin(), remembered->end(), "WrenMarkdown.Print"), 0);
  for (GtkWidget* button : widgetsOfType(GTK_WIDGET(preferences), GTK_TYPE_BUTTON)) {
    if (g_strcmp0(gtk_button_get_label(GTK_BUTTON(button)), "Restore Defaults") == 0) {
      g_signal_emit_by_name(button, "clicked");
    }
  }
  EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(print)));
  for (ReaderWindow* window : both) EXPECT_TRUE(gtk_widget_get_visible(window->header().items.at("WrenMarkdown.Print")));
  EXPECT_EQ(Settings(app.settings().path()).toolbarItems(), std::nullopt);

  // The outline, in these windows and in the next one.
  GtkWidget* outline = rowControl(preferences, "Show the Outline");
  ASSERT_TRUE(outline != nullptr && GTK_IS_SWITCH(outline));
  gtk_switch_set_active(GTK_SWITCH(outline), TRUE);
  for (ReaderWindow* window : both) {
    EXPECT_TRUE(window->isOutlineVisible());
    EXPECT_TRUE(toggleState(*window, "toggle-outline"));
  }
  ScratchFolder::write(folder.file("Third.md"), kTwoHeadings);
  ReaderWindow* third = open(folder.file("Third.md"));
  ASSERT_NE(third, nullptr);
  EXPECT_TRUE(third->isOutlineVisible());
  gtk_switch_set_active(GTK_SWITCH(outline), FALSE);
  for (ReaderWindow* window : {first, second, third}) EXPECT_FALSE(window->isOutlineVisible());

  // Page numbers in print and PDF: what the next print or export starts from.
  GtkWidget* numbers = rowControl(preferences, "Page Numbers and Title");
  ASSERT_TRUE(numbers != nullptr && GTK_IS_SWITCH(numbers));
  EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(numbers)));
  gtk_switch_set_active(GTK_SWITCH(numbers), FALSE);
  EXPECT_FALSE(app.settings().pageNumbersInPrint());
  EXPECT_FALSE(Settings(app.settings().path()).pageNumbersInPrint());
  gtk_switch_set_active(GTK_SWITCH(numbers), TRUE);
  EXPECT_TRUE(Settings(app.settings().path()).pageNumbersInPrint());

  // The style: the windows, their pages, and the next start.
  GtkWidget* dark = rowControl(preferences, "Dark Style");
  ASSERT_TRUE(dark != nullptr && GTK_IS_CHECK_BUTTON(dark));
  gtk_check_button_set_active(GTK_CHECK_BUTTON(dark), TRUE);
  EXPECT_TRUE(adw_style_manager_get_dark(adw_style_manager_get_default()));
  for (ReaderWindow* window : both) EXPECT_TRUE(runUntil([&] { return pageScheme(*window) == "dark"; }, 3000));
  EXPECT_EQ(Settings(app.settings().path()).style(), StylePreference::Dark);
  maybeSaveWindowPicture(preferences, "preferences-dark.png");
  gtk_check_button_set_active(GTK_CHECK_BUTTON(rowControl(preferences, "Light Style")), TRUE);
  EXPECT_FALSE(adw_style_manager_get_dark(adw_style_manager_get_default()));
  for (ReaderWindow* window : both) EXPECT_TRUE(runUntil([&] { return pageScheme(*window) == "light"; }, 3000));
  gtk_check_button_set_active(GTK_CHECK_BUTTON(rowControl(preferences, "Follow System Style")), TRUE);
  EXPECT_EQ(Settings(app.settings().path()).style(), StylePreference::FollowSystem);

  // The zoom: shown as it changes, and reset for every window.
  g_action_group_activate_action(G_ACTION_GROUP(first->window()), "zoom-in", nullptr);
  for (ReaderWindow* window : both) EXPECT_STREQ(gtk_label_get_text(window->header().zoomLabel), "110%");
  GtkWidget* reset = rowControl(preferences, "Zoom of Pages and the Markdown Source");
  ASSERT_TRUE(reset != nullptr && gtk_widget_get_sensitive(reset));
  g_signal_emit_by_name(reset, "clicked");
  for (ReaderWindow* window : both) {
    EXPECT_DOUBLE_EQ(webkit_web_view_get_zoom_level(window->preview().view()), 1.0);
    EXPECT_STREQ(gtk_label_get_text(window->header().zoomLabel), "100%");
  }
  EXPECT_FALSE(gtk_widget_get_sensitive(reset));
  gtk_window_close(preferences);
  g_unlink(app.settings().path().c_str());
}

TEST_F(HeaderBarGUI, TheShortcutsWindowListsExactlyTheTableOfKeys) {
  // What the window lists, group by group.
  std::vector<std::string> listed;
  GtkWindow* window = app.showShortcuts();
  ASSERT_NE(window, nullptr);
  for (GtkWidget* widget : widgetsOfType(GTK_WIDGET(window), GTK_TYPE_SHORTCUTS_GROUP)) {
    char* group = nullptr;
    g_object_get(widget, "title", &group, nullptr);
    for (GtkWidget* item : widgetsOfType(widget, GTK_TYPE_SHORTCUTS_SHORTCUT)) {
      char* title = nullptr;
      char* accelerator = nullptr;
      g_object_get(item, "title", &title, "accelerator", &accelerator, nullptr);
      listed.push_back(std::string(group) + ": " + title + " = " + accelerator);
      g_free(title);
      g_free(accelerator);
    }
    g_free(group);
  }
  std::vector<std::string> table;
  for (const Shortcut& shortcut : shortcutTable()) {
    std::string keys = shortcut.keys[0];
    if (shortcut.keys[1] != nullptr) keys += std::string(" ") + shortcut.keys[1];
    table.push_back(std::string(shortcut.group) + ": " + shortcut.title + " = " + keys);
  }
  // Then the page's own reading keys.
  for (const ReadingKey& key : readingKeyTable()) {
    std::string keys = key.keys[0];
    if (key.keys[1] != nullptr) keys += std::string(" ") + key.keys[1];
    table.push_back(std::string("Reading: ") + key.title + " = " + keys);
  }
  // The window lays its groups out in columns of its own choosing: what it lists counts.
  std::sort(listed.begin(), listed.end());
  std::sort(table.begin(), table.end());
  EXPECT_EQ(listed, table);
  maybeSaveWindowPicture(window, "shortcuts.png");
  gtk_window_destroy(window);

  // And the table is every key the application has: nothing more, nothing less.
  std::set<std::string> withKeys;
  char** actions = gtk_application_list_action_descriptions(app.gtk());
  for (char** action = actions; *action != nullptr; ++action) {
    if (!keysOf(app.gtk(), *action).empty()) withKeys.insert(*action);
  }
  g_strfreev(actions);
  std::set<std::string> tableActions;
  for (const Shortcut& shortcut : shortcutTable()) {
    tableActions.insert(shortcut.action);
    EXPECT_EQ(keysOf(app.gtk(), shortcut.action), tableKeysOf(shortcut.action)) << shortcut.action;
  }
  EXPECT_EQ(withKeys, tableActions);
}

TEST_F(HeaderBarGUI, EveryIconButtonHasAnAccessibleName) {
  ReaderWindow* window = open(document);
  ASSERT_NE(window, nullptr);
  gtk_window_present(window->window());
  gtk_search_bar_set_search_mode(window->header().findBar, TRUE);
  runFor(200);
  std::vector<GtkWidget*> buttons;
  for (GtkWidget* root : {window->header().bar, GTK_WIDGET(window->header().findBar),
                          GTK_WIDGET(gtk_menu_button_get_popover(window->header().menuButton))}) {
    for (GtkWidget* button : widgetsOfType(root, GTK_TYPE_BUTTON)) buttons.push_back(button);
    for (GtkWidget* button : widgetsOfType(root, GTK_TYPE_MENU_BUTTON)) buttons.push_back(button);
  }
  int iconOnly = 0;
  for (GtkWidget* button : buttons) {
    // A button with words on it is named by them; one with an icon only needs a name.
    if (!widgetsOfType(button, GTK_TYPE_LABEL).empty()) continue;
    if (GTK_IS_BUTTON(button) && gtk_widget_get_parent(button) != nullptr &&
        GTK_IS_MENU_BUTTON(gtk_widget_get_parent(button))) {
      continue;  // the menu button's inner button; the menu button itself is named
    }
    if (GTK_IS_WINDOW_CONTROLS(gtk_widget_get_parent(button))) continue;  // GTK names its own
    if (!gtk_widget_get_visible(button)) continue;  // the search bar's close button, not shown
    ++iconOnly;
    EXPECT_TRUE(gtk_test_accessible_has_property(GTK_ACCESSIBLE(button), GTK_ACCESSIBLE_PROPERTY_LABEL))
        << G_OBJECT_TYPE_NAME(button) << " with tool tip "
        << (gtk_widget_get_tooltip_text(button) != nullptr ? gtk_widget_get_tooltip_text(button) : "(none)");
  }
  EXPECT_GE(iconOnly, 11);  // Outline, Markdown, Print, PDF, Word, Find, menu, up, down, zoom out, zoom in
  EXPECT_EQ(gtk_test_accessible_check_property(GTK_ACCESSIBLE(window->header().menuButton),
                                               GTK_ACCESSIBLE_PROPERTY_LABEL, "Main Menu"),
            nullptr);
}

TEST_F(HeaderBarGUI, Pictures) {
  const char* folderForPictures = g_getenv("WREN_SCREENSHOT_DIR");
  if (folderForPictures == nullptr) GTEST_SKIP() << "set WREN_SCREENSHOT_DIR to save pictures";
  ReaderWindow* window = activateOnWelcome();
  ASSERT_NE(window, nullptr);
  const auto picture = [&](GtkWindow* shown, WebKitWebView* page, const std::string& name,
                           GtkPopover* popover = nullptr) {
    runFor(800);
    bool done = false;
    bool written = false;
    saveWindowPicture(shown, page, std::string(folderForPictures) + "/" + name, [&](bool ok) {
      written = ok;
      done = true;
    }, popover);
    runUntil([&] { return done; }, 5000);
    EXPECT_TRUE(written) << name;
  };
  // A document of the user's: its folder under the name, the outline, the find bar open.
  // Opened as a link opens it: the user's own open would close the welcome document.
  ScratchFolder::write(document, kTwoHeadings);
  ReaderDocument* opened = app.controller().open(document, OpenOrigin::Document);
  ASSERT_NE(opened, nullptr);
  ReaderWindow* reading = ReaderApplication::readerWindowOf(*opened);
  bool loaded = false;
  reading->whenPageLoaded([&] { loaded = true; });
  ASSERT_TRUE(runUntil([&] { return loaded; }, 20000));
  reading->showOutline(true);
  g_action_group_activate_action(G_ACTION_GROUP(reading->window()), "find", nullptr);
  gtk_editable_set_text(GTK_EDITABLE(reading->header().searchEntry), "needle");
  for (bool dark : {false, true}) {
    const std::string style = dark ? "dark" : "light";
    Appearance::instance().force(dark);
    picture(reading->window(), reading->preview().view(), "document-" + style + ".png");
    picture(window->window(), window->preview().view(), "window-" + style + ".png");
    gtk_menu_button_popup(window->header().menuButton);
    picture(window->window(), window->preview().view(), "primary-menu-" + style + ".png",
            gtk_menu_button_get_popover(window->header().menuButton));
    gtk_menu_button_popdown(window->header().menuButton);
    app.showPreferences();
    picture(app.preferences().window(), nullptr, "preferences-" + style + ".png");
    gtk_window_close(app.preferences().window());
    GtkWindow* shortcuts = app.showShortcuts();
    picture(shortcuts, nullptr, "shortcuts-" + style + ".png");
    gtk_window_destroy(shortcuts);
  }
  Appearance::instance().force(std::nullopt);
}

}  // namespace
}  // namespace wren
