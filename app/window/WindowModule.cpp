// The entry points of window.so: the reader application, and printing a document to PDF.

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "app/core/ModuleEntries.h"
#include "app/core/Settings.h"
#include "app/window/Application.h"
#include "app/window/DiagramCommand.h"
#include "app/window/PdfCommand.h"

// Unmangled and exported, so the function can be found by its plain name. The strings are copied
// from argv, program name included.
extern "C" __attribute__((visibility("default"))) int wren_window_main(int argc, char** argv) {
  return wren::runReaderApplication(std::vector<std::string>(argv, argv + argc));
}

extern "C" __attribute__((visibility("default"))) int wren_window_pdf(const char* input, const char* output,
                                                                      int pageNumbers, int remotePictures) {
  // Stays empty for any value but the two constants, so the command can tell "no choice given"
  // from load and never.
  std::optional<wren::RemotePicturesChoice> chosen;
  if (remotePictures == kWrenRemoteLoad) chosen = wren::RemotePicturesChoice::Load;
  if (remotePictures == kWrenRemoteNever) chosen = wren::RemotePicturesChoice::Never;
  return wren::runPdfCommand(input, output, pageNumbers != 0, chosen);
}

// The text is taken by its length and needs no closing null. The view copies nothing, so the
// caller's buffer must last for the call.
extern "C" __attribute__((visibility("default"))) int wren_window_draw_diagrams(const char* text,
                                                                                unsigned long length) {
  return wren::drawDiagramsCommand(std::string_view(text, length));
}

// A C symbol carries no parameter types, so a changed signature would still link; these checks
// stop the build instead.
static_assert(std::is_same_v<decltype(&wren_window_draw_diagrams), WrenDiagramDrawer>);
static_assert(std::is_same_v<decltype(&wren_window_main), WrenWindowMain>);
static_assert(std::is_same_v<decltype(&wren_window_pdf), WrenPdfWriter>);
