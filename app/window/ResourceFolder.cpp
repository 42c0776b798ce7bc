/*
 * Tries the folder named in the environment, then the installed one, then the source tree, and
 * takes either of the last two only if the welcome document is in it.
 */
#include "app/window/ResourceFolder.h"

#include <glib.h>

#include "app/core/DocumentRules.h"

namespace wren {

namespace {

bool hasWelcome(const std::string& folder) {
  std::string welcome = folder + "/Welcome to Wrenfold Markdown.md";
  return g_file_test(welcome.c_str(), G_FILE_TEST_IS_REGULAR);
}

// Read from /proc, so neither the working directory nor the command line matters; empty when the
// link cannot be read.
std::string programFolder() {
  char* target = g_file_read_link("/proc/self/exe", nullptr);
  if (target == nullptr) return {};
  char* folder = g_path_get_dirname(target);
  std::string result = folder;
  g_free(folder);
  g_free(target);
  return result;
}

}  // namespace

std::optional<std::string> findResourceFolder() {
  // An empty value counts as unset; a set one is taken without looking for the welcome document.
  if (const char* forced = g_getenv("WREN_RESOURCE_DIR"); forced != nullptr && *forced != '\0') {
    return standardizePath(forced);
  }
  std::string installed = programFolder() + "/../" + WREN_INSTALLED_RESOURCES;
  if (hasWelcome(installed)) return standardizePath(installed);
  if (hasWelcome(WREN_SOURCE_RESOURCES)) return standardizePath(WREN_SOURCE_RESOURCES);
  return std::nullopt;
}

}  // namespace wren
