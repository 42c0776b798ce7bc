#pragma once
// The headless command line (--self-test, --to html|page|docx, --help, --version), and the
// hand-over to the window module for everything else.

#include <string>
#include <vector>

namespace wren {

// True when any argument, the program path included, is exactly "--self-test".
bool wantsSelfTest(const std::vector<std::string>& args);

// True when the arguments ask for headless work (self-test, conversion, help, version).
bool isHeadlessRequest(const std::vector<std::string>& args);

// Runs a headless request and returns the process exit status.
int runCommandLine(const std::vector<std::string>& args);

// Loads the window module and runs the reader application; 1 with a message when the module
// is missing or broken.
int runWindow(int argc, char** argv);

}  // namespace wren
