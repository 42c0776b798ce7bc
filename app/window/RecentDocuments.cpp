/*
 * Keeps a GMenu section in step with GTK's process-wide recent-files list. add() and clear()
 * change only that list; its "changed" signal then leads to rebuild(), which reads the list afresh
 * and refills the same GMenu. forgetRecentFile needs no instance: it works on the same default
 * manager, so its removals reach the menu by the same signal.
 */
#include "app/window/RecentDocuments.h"

#include <string>
#include <vector>

#include "app/core/DocumentRules.h"
#include "app/core/DocumentTitle.h"

namespace wren {

namespace {

// Entries are found by URI, so the path is converted first; a path without a URI form, such as a
// relative one, is passed over.
void removeFromRecent(const std::string& path) {
  char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (uri == nullptr) return;
  // Not listed is fine too (asking first warns when the list has never been written).
  gtk_recent_manager_remove_item(gtk_recent_manager_get_default(), uri, nullptr);
  g_free(uri);
}

}  // namespace

RecentDocuments::RecentDocuments(std::string applicationName, std::optional<std::string> resourceFolder)
    : applicationName_(std::move(applicationName)),
      resourceFolder_(std::move(resourceFolder)),
      manager_(gtk_recent_manager_get_default()),
      section_(GObjectPtr<GMenu>::adopt(g_menu_new())) {
  // The manager outlives this object and the handler holds a bare `this`, so the connection must
  // end with the object.
  changed_.set(manager_, g_signal_connect_swapped(manager_, "changed",
                                                  G_CALLBACK(+[](RecentDocuments* self) { self->rebuild(); }),
                                                  this));
  // The signal tells only of later changes, so the first filling is done here.
  rebuild();
}

RecentDocuments::~RecentDocuments() { changed_.reset(); }

void RecentDocuments::add(const std::string& path) {
  char* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
  if (uri == nullptr) return;
  GtkRecentData data{};
  data.display_name = nullptr;
  data.mime_type = const_cast<char*>("text/markdown");
  // The mark by which clear() and rebuild() find our entries again.
  data.app_name = const_cast<char*>(applicationName_.c_str());
  data.app_exec = const_cast<char*>("wrenfold-markdown %f");
  gtk_recent_manager_add_full(manager_, uri, &data);
  g_free(uri);
}

void RecentDocuments::clear() {
  // A list of our own, holding a reference to each entry, so removing entries does not disturb the
  // walk.
  GList* items = gtk_recent_manager_get_items(manager_);
  for (GList* item = items; item != nullptr; item = item->next) {
    auto* info = static_cast<GtkRecentInfo*>(item->data);
    if (gtk_recent_info_has_application(info, applicationName_.c_str())) {
      gtk_recent_manager_remove_item(manager_, gtk_recent_info_get_uri(info), nullptr);
    }
  }
  g_list_free_full(items, reinterpret_cast<GDestroyNotify>(gtk_recent_info_unref));
}

void RecentDocuments::rebuild() {
  // Entries of other applications and files that are gone are gathered too, with flags saying so;
  // recentMenuItems gets them all to choose from.
  std::vector<RecentItem> candidates;
  GList* items = gtk_recent_manager_get_items(manager_);
  for (GList* item = items; item != nullptr; item = item->next) {
    auto* info = static_cast<GtkRecentInfo*>(item->data);
    char* path = g_filename_from_uri(gtk_recent_info_get_uri(info), nullptr, nullptr);
    if (path == nullptr) continue;  // not a local file
    GDateTime* modified = gtk_recent_info_get_modified(info);
    const char* mimeType = gtk_recent_info_get_mime_type(info);
    candidates.push_back({path, gtk_recent_info_has_application(info, applicationName_.c_str()) != FALSE,
                          gtk_recent_info_exists(info) != FALSE,
                          modified != nullptr ? g_date_time_to_unix(modified) : 0, mimeType != nullptr ? mimeType : ""});
    g_free(path);
  }
  g_list_free_full(items, reinterpret_cast<GDestroyNotify>(gtk_recent_info_unref));

  // Emptied and refilled, not replaced, because section() has handed out this very object.
  g_menu_remove_all(section_.get());
  for (const RecentItem& item : recentMenuItems(std::move(candidates), resourceFolder_, kMenuLimit)) {
    // Two files of one name are told apart by their folder.
    GMenuItem* entry = g_menu_item_new(nameWithFolder(item.path).c_str(), nullptr);
    // The path travels as a target value, not inside a detailed action string, so no character in
    // it needs quoting.
    g_menu_item_set_action_and_target_value(entry, "app.open-recent", g_variant_new_string(item.path.c_str()));
    g_menu_append_item(section_.get(), entry);
    g_object_unref(entry);
  }
}

void forgetRecentFile(const std::string& path) {
  removeFromRecent(path);
  // GTK adds a file it was given after looking up its type, a moment later.
  g_timeout_add_full(G_PRIORITY_DEFAULT, 1000, [](gpointer file) {
    removeFromRecent(*static_cast<std::string*>(file));
    // The timer runs once. Its string is a copy of its own, since the caller's path may be gone by
    // then, and is deleted as the source is removed.
    return G_SOURCE_REMOVE;
  }, new std::string(path), [](gpointer file) { delete static_cast<std::string*>(file); });
}

}  // namespace wren
