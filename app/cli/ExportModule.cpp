// The entry points of export.so: the Word export for the command line and the self-test.

#include <iostream>
#include <type_traits>

#include "app/cli/DocxCommand.h"
#include "app/core/ModuleEntries.h"
#include "export/WordExport.h"

extern "C" __attribute__((visibility("default"))) int wren_export_docx(const char* input, const char* output) {
  return wren::runDocxCommand(input, output, std::cerr);
}

extern "C" __attribute__((visibility("default"))) int wren_export_self_check() {
  const int failures = wren::WordExport::selfCheck(std::cout);
  std::cout.flush();
  return failures;
}

static_assert(std::is_same_v<decltype(&wren_export_docx), WrenExportDocx>);
static_assert(std::is_same_v<decltype(&wren_export_self_check), WrenExportSelfCheck>);
