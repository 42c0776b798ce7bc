#pragma once
// Customize Toolbar: a small dialog with a switch for each toolbar item and Restore
// Defaults. Every change applies at once.

#include <gtk/gtk.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace wren {

// Shows the dialog, modal to `parent`, starting from the items `shown`; `changed` gets the
// items to show after each change, or nothing when the defaults were restored.
GtkWindow* showToolbarDialog(GtkWindow* parent, const std::vector<std::string>& shown,
                             std::function<void(const std::optional<std::vector<std::string>>&)> changed);

}  // namespace wren
