/*
 * Builds the preferences window when it is asked for, from a table of functions that each add one
 * group of rows to a single page. The controls start from the current preferences, and a change
 * takes effect at once, either through the shared services or straight in the settings; there is
 * no step to apply or cancel. Handlers are connected after the starting values are set, so
 * building the window changes nothing. Once it is open, the zoom row alone is refreshed from
 * outside, through zoomChanged().
 */
#include "app/window/PreferencesWindow.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include "app/window/Appearance.h"

namespace wren {

// What the handlers and zoomChanged() need once the page is built. It is attached to the window as
// object data and freed with it; the header bar handlers hold it by reference, so it must stay in
// place while the window lives.
struct PreferencesWindow::Rows {
  ReaderServices& services;
  AdwActionRow* zoom = nullptr;
  GtkWidget* resetZoom = nullptr;
  std::vector<GtkSwitch*> headerBarSwitches;  // in the order of kHeaderBarItems
  // True only while the restore handler runs its loop, so that the switches' own handlers stay
  // quiet.
  bool restoring = false;                     // switches moved by Restore Defaults
};

namespace {

using Rows = PreferencesWindow::Rows;

// Calls `changed` on the signal, for as long as `object` lives.
void onSignal(gpointer object, const char* signal, std::function<void()> changed) {
  // Swapped: the function comes first, whatever else the signal passes.
  g_signal_connect_data(object, signal, G_CALLBACK(+[](std::function<void()>* f) { (*f)(); }),
                        new std::function<void()>(std::move(changed)),
                        [](gpointer data, GClosure*) { delete static_cast<std::function<void()>*>(data); },
                        G_CONNECT_SWAPPED);
}

// A null `description` leaves the group with its title alone.
AdwPreferencesGroup* addGroup(AdwPreferencesPage* page, const char* title, const char* description) {
  auto* group = ADW_PREFERENCES_GROUP(adw_preferences_group_new());
  adw_preferences_group_set_title(group, title);
  if (description != nullptr) adw_preferences_group_set_description(group, description);
  adw_preferences_page_add(page, group);
  return group;
}

// The group owns the row once it is added; the pointer returned is for adding controls to it, and
// for the zoom row to change its subtitle later.
AdwActionRow* addRow(AdwPreferencesGroup* group, const char* title, const char* subtitle) {
  auto* row = ADW_ACTION_ROW(adw_action_row_new());
  adw_preferences_row_set_title(ADW_PREFERENCES_ROW(row), title);
  if (subtitle != nullptr) adw_action_row_set_subtitle(row, subtitle);
  adw_preferences_group_add(group, GTK_WIDGET(row));
  return row;
}

// A row with a switch at its end; the whole row flips it.
GtkSwitch* addSwitchRow(AdwPreferencesGroup* group, const char* title, const char* subtitle, bool active) {
  AdwActionRow* row = addRow(group, title, subtitle);
  GtkWidget* toggle = gtk_switch_new();
  // Set before the caller connects its handler, so the starting state is not taken for a change by
  // the user.
  gtk_switch_set_active(GTK_SWITCH(toggle), active);
  gtk_widget_set_valign(toggle, GTK_ALIGN_CENTER);
  adw_action_row_add_suffix(row, toggle);
  adw_action_row_set_activatable_widget(row, toggle);
  return GTK_SWITCH(toggle);
}

// A row with a radio button at its start, in the group of `first` (the first row's button
// becomes it); `chosen` runs when the user picks the row.
void addChoiceRow(AdwPreferencesGroup* group, const char* title, const char* subtitle, GtkCheckButton*& first,
                  bool active, std::function<void()> chosen) {
  AdwActionRow* row = addRow(group, title, subtitle);
  GtkWidget* radio = gtk_check_button_new();
  gtk_widget_set_valign(radio, GTK_ALIGN_CENTER);
  // Joining the group is what makes the buttons exclusive: turning one on turns the others off.
  if (first != nullptr) gtk_check_button_set_group(GTK_CHECK_BUTTON(radio), first);
  if (first == nullptr) first = GTK_CHECK_BUTTON(radio);
  // Done before this button's handler is connected, so the starting choice does not run `chosen`.
  // The rows added earlier were off already, so their handlers are not set off either.
  gtk_check_button_set_active(GTK_CHECK_BUTTON(radio), active);
  adw_action_row_add_prefix(row, radio);
  adw_action_row_set_activatable_widget(row, radio);
  // Picking a row notifies twice, once for the button that goes off and once for the one that goes
  // on; the check lets only the second through, so `chosen` runs once for each pick.
  onSignal(radio, "notify::active", [radio, chosen = std::move(chosen)] {
    if (gtk_check_button_get_active(GTK_CHECK_BUTTON(radio))) chosen();
  });
}

// The starting row comes from Appearance rather than from the settings object that the other
// groups read.
void styleGroup(AdwPreferencesPage* page, Rows& rows) {
  AdwPreferencesGroup* group = addGroup(page, "Appearance", nullptr);
  struct Choice {
    StylePreference style;
    const char* title;
    const char* subtitle;
  };
  static constexpr Choice kChoices[] = {
      {StylePreference::FollowSystem, "Follow System Style", "Light or dark as the desktop is set"},
      {StylePreference::Light, "Light Style", nullptr},
      {StylePreference::Dark, "Dark Style", nullptr},
  };
  // Lives across the loop: null for the first row, whose button then fills it in for the rest to
  // join.
  GtkCheckButton* first = nullptr;
  for (const Choice& choice : kChoices) {
    // The handler refers to the services themselves and holds its own copy of the style, so it
    // needs neither Rows nor the loop variable later.
    addChoiceRow(group, choice.title, choice.subtitle, first, Appearance::instance().preference() == choice.style,
                 [&services = rows.services, style = choice.style] { services.setStyle(style); });
  }
}

// Leaves the subtitle empty and the button enabled; show() sets both through zoomChanged() once
// the groups are built. That is why the row and button are kept in Rows, unlike the controls of
// most other groups.
void zoomGroup(AdwPreferencesPage* page, Rows& rows) {
  AdwPreferencesGroup* group = addGroup(page, "Zoom", nullptr);
  rows.zoom = addRow(group, "Zoom of Pages and the Markdown Source", nullptr);
  rows.resetZoom = gtk_button_new_with_label("Reset");
  gtk_widget_set_tooltip_text(rows.resetZoom, "Show every window at 100%");
  gtk_widget_set_valign(rows.resetZoom, GTK_ALIGN_CENTER);
  adw_action_row_add_suffix(rows.zoom, rows.resetZoom);
  onSignal(rows.resetZoom, "clicked", [&services = rows.services] { services.setZoom(1.0, true); });
}

void outlineGroup(AdwPreferencesPage* page, Rows& rows) {
  AdwPreferencesGroup* group = addGroup(page, "Outline", nullptr);
  GtkSwitch* shown = addSwitchRow(group, "Show the Outline", "Beside every document with two headings or more",
                                  rows.services.settings->outlineShown());
  // The change goes through the services, whereas the groups for links, source and printing write
  // to the settings directly.
  onSignal(shown, "notify::active", [&services = rows.services, shown] {
    services.setOutlineShown(gtk_switch_get_active(shown));
  });
}

void linksGroup(AdwPreferencesPage* page, Rows& rows) {
  AdwPreferencesGroup* group = addGroup(page, "Links", nullptr);
  GtkSwitch* inWindow = addSwitchRow(group, "Open linked documents in this window",
                                     "Back returns to the document the link was in; a middle click or "
                                     "Ctrl+click still opens a new window",
                                     rows.services.settings->openLinksInWindow());
  // Only the setting is written; no window is told from here.
  onSignal(inWindow, "notify::active", [&services = rows.services, inWindow] {
    services.settings->setOpenLinksInWindow(gtk_switch_get_active(inWindow));
  });
}

// Remote pictures: three choices, as radio rows.
void remotePicturesGroup(AdwPreferencesPage* page, Rows& rows) {
  AdwPreferencesGroup* group =
      addGroup(page, "Remote Pictures", "A picture from a web server tells that server who opened the document, and when");
  struct Choice {
    RemotePicturesChoice choice;
    const char* title;
    const char* subtitle;
  };
  static constexpr Choice kChoices[] = {
      {RemotePicturesChoice::Load, "Load Remote Pictures", nullptr},
      {RemotePicturesChoice::Ask, "Ask for Each Document", "A bar offers to load them, or to always load them in its folder"},
      {RemotePicturesChoice::Never, "Never Load Remote Pictures", "Not in the page, print or exports"},
  };
  GtkCheckButton* first = nullptr;
  for (const Choice& choice : kChoices) {
    // The three values differ, so the stored choice turns on one row at most.
    addChoiceRow(group, choice.title, choice.subtitle, first, rows.services.settings->remotePictures() == choice.choice,
                 [&services = rows.services, chosen = choice.choice] { services.setRemotePictures(chosen); });
  }
}

void sourceGroup(AdwPreferencesPage* page, Rows& rows) {
  AdwPreferencesGroup* group = addGroup(page, "Markdown Source", nullptr);
  // Every window reads the setting as it scrolls: it holds for all of them at once.
  GtkSwitch* together = addSwitchRow(group, "Scroll source and page together",
                                     "While the source is shown, scrolling either brings the other to the same place",
                                     rows.services.settings->scrollTogether());
  // Connected after addSwitchRow() has set the stored state, so opening the window does not write
  // the setting back.
  onSignal(together, "notify::active", [&services = rows.services, together] {
    services.settings->setScrollTogether(gtk_switch_get_active(together));
  });
}

void printGroup(AdwPreferencesPage* page, Rows& rows) {
  AdwPreferencesGroup* group = addGroup(page, "Printing and PDF", nullptr);
  GtkSwitch* numbers = addSwitchRow(group, "Page Numbers and Title", "In the margins of printed pages and PDF exports",
                                    rows.services.settings->pageNumbersInPrint());
  // Reads the switch when the signal comes rather than carrying a value along, so the setting gets
  // the state the user sees.
  onSignal(numbers, "notify::active", [&services = rows.services, numbers] {
    services.settings->setPageNumbersInPrint(gtk_switch_get_active(numbers));
  });
}

void styleSheetGroup(AdwPreferencesPage* page, Rows& rows) {
  AdwPreferencesGroup* group =
      addGroup(page, "Style Sheet", "style.css in this folder styles every page after the reader's own style");
  AdwActionRow* row = addRow(group, "Open Style Sheet Folder", nullptr);
  GtkWidget* open = gtk_button_new_from_icon_name("folder-open-symbolic");
  gtk_widget_set_tooltip_text(open, "Open Style Sheet Folder");
  gtk_widget_set_valign(open, GTK_ALIGN_CENTER);
  gtk_widget_add_css_class(open, "flat");
  adw_action_row_add_suffix(row, open);
  // Activating the row activates the button, so a click on either ends in the one handler below.
  adw_action_row_set_activatable_widget(row, open);
  onSignal(open, "clicked", [&services = rows.services] {
    // The function may be unset, and calling an empty std::function throws; the button then does
    // nothing.
    if (services.openStyleSheetFolder) services.openStyleSheetFolder();
  });
}

void headerBarGroup(AdwPreferencesPage* page, Rows& rows) {
  AdwPreferencesGroup* group = addGroup(page, "Header Bar", "The buttons every window shows");
  // The defaults stand in only when no choice is stored. A stored empty list is a choice too, and
  // turns every switch off.
  const std::vector<std::string> shown = rows.services.settings->toolbarItems().value_or(defaultHeaderBarItems());
  for (const HeaderBarItem& item : kHeaderBarItems) {
    GtkSwitch* toggle = addSwitchRow(group, item.name, nullptr,
                                     std::find(shown.begin(), shown.end(), item.identifier) != shown.end());
    // One switch is added for each item, in table order, so switch i belongs to
    // kHeaderBarItems[i]; the handler below finds the identifiers that way. Skipping an item in
    // this loop would shift all that follow.
    rows.headerBarSwitches.push_back(toggle);
    onSignal(toggle, "notify::active", [&rows] {
      // Restoring moves the switches one at a time; without this, each move would send out a
      // half-restored list as the user's choice.
      if (rows.restoring) return;
      std::vector<std::string> chosen;
      // One flip rebuilds the whole list from all the switches, in table order whatever order they
      // were flipped in: with only the first and third on, it holds those two identifiers, first
      // then third.
      for (std::size_t i = 0; i < rows.headerBarSwitches.size(); ++i) {
        if (gtk_switch_get_active(rows.headerBarSwitches[i])) chosen.emplace_back(kHeaderBarItems[i].identifier);
      }
      rows.services.setHeaderBarItems(chosen);
    });
  }
  GtkWidget* restore = gtk_button_new_with_label("Restore Defaults");
  gtk_widget_add_css_class(restore, "flat");
  gtk_widget_set_valign(restore, GTK_ALIGN_CENTER);
  adw_preferences_group_set_header_suffix(group, restore);
  onSignal(restore, "clicked", [&rows] {
    rows.restoring = true;
    // Every switch goes on, which agrees with the defaults as long as these hold every item in
    // kHeaderBarItems.
    for (GtkSwitch* toggle : rows.headerBarSwitches) gtk_switch_set_active(toggle, TRUE);
    rows.restoring = false;
    // Sent once, after the loop, and as no list at all rather than a full one, which keeps
    // "nothing chosen" distinct from a choice that happens to name every item.
    rows.services.setHeaderBarItems(std::nullopt);
  });
}

// The page, group by group.
constexpr void (*kGroups[])(AdwPreferencesPage*, Rows&) = {styleGroup,          zoomGroup,   outlineGroup,  linksGroup,
                                                           remotePicturesGroup, sourceGroup, printGroup,    styleSheetGroup,
                                                           headerBarGroup};

}  // namespace

// A window left open would keep its weak reference to this object and write into it on closing,
// after it is gone.
PreferencesWindow::~PreferencesWindow() {
  if (window_ != nullptr) gtk_window_destroy(window_);
}

// There is one window at a time: while it is open, another call brings it forward, and `parent` is
// not used.
void PreferencesWindow::show(GtkWindow* parent) {
  if (window_ != nullptr) {
    gtk_window_present(window_);
    return;
  }
  window_ = GTK_WINDOW(adw_preferences_window_new());
  gtk_window_set_title(window_, "Preferences");
  gtk_window_set_transient_for(window_, parent);
  gtk_window_set_modal(window_, TRUE);
  gtk_window_set_destroy_with_parent(window_, TRUE);
  adw_preferences_window_set_search_enabled(ADW_PREFERENCES_WINDOW(window_), FALSE);
  // Made before the groups, which fill it in and whose handlers refer to it. The window owns it
  // from the next call on; `rows_` only borrows it and must not be deleted here.
  rows_ = new Rows{services_};
  g_object_set_data_full(G_OBJECT(window_), "wren-preferences-rows", rows_,
                         [](gpointer data) { delete static_cast<Rows*>(data); });
  // Closing destroys the window; the next show makes it again from the settings.
  g_object_weak_ref(G_OBJECT(window_), [](gpointer self, GObject*) {
    auto* preferences = static_cast<PreferencesWindow*>(self);
    preferences->window_ = nullptr;
    preferences->rows_ = nullptr;
  }, this);

  auto* page = ADW_PREFERENCES_PAGE(adw_preferences_page_new());
  // The order of kGroups is the order on the page.
  for (const auto addGroupTo : kGroups) addGroupTo(page, *rows_);
  adw_preferences_window_add(ADW_PREFERENCES_WINDOW(window_), page);
  // Has to follow the groups, as it writes to the row and button that zoomGroup() made.
  zoomChanged(services_.settings->storedZoom());
  gtk_window_present(window_);
}

void PreferencesWindow::zoomChanged(double zoom) {
  // Callers need not know whether the window is open; a window made later reads the stored zoom
  // itself.
  if (rows_ == nullptr) return;
  adw_action_row_set_subtitle(rows_->zoom, zoomText(zoom).c_str());
  // Compares the texts rather than the numbers, so Reset is off whenever the row already reads the
  // same as it would at 1.0, even if a rounded-off difference remains.
  gtk_widget_set_sensitive(rows_->resetZoom, zoomText(zoom) != zoomText(1.0));
}

}  // namespace wren
