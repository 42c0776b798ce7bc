// The entry points of export.so: the Word and Rich Text exports for the command line, and the
// self-test's check of the Word export.

#include <iostream>
#include <type_traits>

#include "app/cli/ExportCommands.h"
#include "app/core/ModuleEntries.h"
#include "export/WordExport.h"

extern "C" __attribute__((visibility("default"))) int wren_export_docx(const char* input, const char* output,
                                                                     int remotePictures) {
  return wren::runDocxCommand(input, output, std::cerr, wren::remotePicturesChosen(remotePictures));
}

extern "C" __attribute__((visibility("default"))) int wren_export_rtf(const char* input, const char* output, int) {
  // The Rich Text file never holds remote pictures: nothing to fetch.
  return wren::runRtfCommand(input, output, std::cerr);
}

extern "C" __attribute__((visibility("default"))) int wren_export_self_check() {
  const int failures = wren::WordExport::selfCheck(std::cout);
  std::cout.flush();
  return failures;
}

static_assert(std::is_same_v<decltype(&wren_export_docx), WrenDocumentWriter>);
static_assert(std::is_same_v<decltype(&wren_export_rtf), WrenDocumentWriter>);
static_assert(std::is_same_v<decltype(&wren_export_self_check), WrenExportSelfCheck>);
