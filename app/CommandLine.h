#pragma once
// The headless command line: --self-test, --to html|page, --help, --version.

#include <string>
#include <vector>

namespace wren {

inline constexpr const char* kVersionText = "15.02 (12)";

// True when any argument, the program path included, is exactly "--self-test".
bool wantsSelfTest(const std::vector<std::string>& args);

// True when the arguments ask for headless work (self-test, conversion, help, version).
bool isHeadlessRequest(const std::vector<std::string>& args);

// Runs a headless request and returns the process exit status.
int runCommandLine(const std::vector<std::string>& args);

}  // namespace wren
