#pragma once
// File ▸ Open Recent over the freedesktop recent-files list (GtkRecentManager): our files
// are added there, and the menu shows those of them that still exist and can be read.

#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "app/core/GObjectPtr.h"

namespace wren {

class RecentDocuments {
 public:
  static constexpr std::size_t kMenuLimit = 10;

  // `applicationName` marks the entries this application registers.
  RecentDocuments(std::string applicationName, std::optional<std::string> resourceFolder);
  ~RecentDocuments();
  RecentDocuments(const RecentDocuments&) = delete;
  RecentDocuments& operator=(const RecentDocuments&) = delete;

  void add(const std::string& path);
  // Removes this application's files from the list (other applications' stay).
  void clear();
  // The menu section of recent files; each item fires "app.open-recent" with the path.
  GMenuModel* section() const { return G_MENU_MODEL(section_.get()); }

 private:
  void rebuild();

  const std::string applicationName_;
  const std::optional<std::string> resourceFolder_;
  GtkRecentManager* manager_;  // process-wide, owned by GTK
  GObjectPtr<GMenu> section_;
  SignalGuard changed_;
};

// Takes a file the reader wrote (an export) out of the recent-files list, where GTK's file
// dialog puts the files it saves; now, and again once GTK has added it.
void forgetRecentFile(const std::string& path);

}  // namespace wren
