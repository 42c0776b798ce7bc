#pragma once
// Programs and files from outside the project that some tests read their results with
// (LibreOffice, poppler's tools, xdotool, fonts). A missing one fails the test with the
// Debian package that brings it, rather than with a wrong count further on; the packages
// come from scripts/install-deps.sh.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace wren::testing_support {

inline testing::AssertionResult missingPackage(const std::string& what, const char* package) {
  return testing::AssertionFailure() << what << " is missing: install the Debian package " << package
                                     << " (scripts/install-deps.sh names it)";
}

// Passes when `command` is on the PATH.
inline testing::AssertionResult programInstalled(const char* command, const char* package) {
  const std::string probe = std::string("command -v '") + command + "' >/dev/null 2>&1";
  if (std::system(probe.c_str()) == 0) return testing::AssertionSuccess();
  return missingPackage(std::string("the program ") + command, package);
}

// Passes when `path` exists: a component of a program, a font file.
inline testing::AssertionResult fileInstalled(const std::filesystem::path& path, const char* package) {
  std::error_code error;
  if (std::filesystem::exists(path, error)) return testing::AssertionSuccess();
  return missingPackage(path.string(), package);
}

// LibreOffice, able to open Word and Rich Text documents.
inline testing::AssertionResult libreOfficeWriterInstalled() {
  return programInstalled("soffice", "libreoffice-writer-nogui");
}

// LibreOffice's formula editor: without it, Office Math in a Word document is read as plain
// text instead of formula objects.
inline testing::AssertionResult libreOfficeMathInstalled() {
  return fileInstalled("/usr/lib/libreoffice/program/libsmlo.so", "libreoffice-math-nogui");
}

}  // namespace wren::testing_support
