#pragma once
// Finds and loads syntax.so, the Qt side of fenced-code highlighting, the first time a
// document needs it. The program never links Qt: headless runs of documents without named
// code load nothing.

#include "highlight/SyntaxModuleEntries.h"

#include <string>

namespace wren {

struct SyntaxModule {
  WrenSyntaxHighlight highlight = nullptr;
  WrenSyntaxResolve resolve = nullptr;
};

// The module's entry points, loaded on the first call (once, whichever thread comes first)
// and kept for the rest of the process; nullptr when the module cannot be loaded.
const SyntaxModule* syntaxModule();

// Why the module could not be loaded (trying it first if no call has); empty once loaded.
std::string syntaxModuleError();

// Tests and tools do not sit beside the program: they name the module's file. Takes effect
// only before the first use. Without it, the path in the environment variable
// WREN_SYNTAX_MODULE, and without that, <program folder>/WREN_MODULE_RELATIVE_DIR/syntax.so,
// where the program finds its other modules (app/cli/ModuleLoader.cpp).
void setSyntaxModulePath(std::string path);

}  // namespace wren
