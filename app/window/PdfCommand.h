#pragma once
// `wrenfold-markdown --to pdf [FILE|-] -o OUT.pdf`: the page the window shows, printed into
// a PDF as the window's PDF export does, pictures included, with page numbers unless told
// not to. Needs a display: without one it starts Xvfb for the run when that is installed.

#include <optional>
#include <string>

#include "app/core/Settings.h"

namespace wren {

// The exit status: 0, 1 when the PDF cannot be written, 2 when there is no display or the
// input cannot be read; messages go to standard error.
// Remote pictures load as `remote` says, or without it as the settings file does.
int runPdfCommand(const std::string& input, const std::string& destination, bool pageNumbers,
                  std::optional<RemotePicturesChoice> remote = std::nullopt);

}  // namespace wren
