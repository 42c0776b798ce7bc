#pragma once
// Finds and loads the program's modules: <program folder>/WREN_MODULE_RELATIVE_DIR/<name>.so,
// the same relative place in the build tree as where they are installed.

#include <string>

namespace wren {

// The entry point `symbol` of module `name` (for example "window"), loaded once and kept
// for the rest of the process; nullptr, with the reason in `error`, when the module is
// missing or cannot be loaded.
void* loadModuleEntry(const std::string& name, const char* symbol, std::string& error);

// Where the module `name` is looked for.
std::string modulePath(const std::string& name);

}  // namespace wren
