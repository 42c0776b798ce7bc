#pragma once
// `wrenfold-markdown --to docx|rtf [FILE|-] -o OUT`: the same Word and Rich Text files the
// window's exports write, written atomically.

#include <iosfwd>
#include <optional>
#include <string>

#include "app/core/Settings.h"

namespace wren {

// Converts `input` (a path, or "-" for standard input) to a Word document at `output`.
// Returns the exit status: 0 on success; on failure prints a message to `err`, returns
// non-zero and leaves no partial file behind.
// Remote pictures are downloaded as `remote` says, or without it as the settings file does.
int runDocxCommand(const std::string& input, const std::string& output, std::ostream& err,
                   std::optional<RemotePicturesChoice> remote = std::nullopt);

// The same for a Rich Text file.
int runRtfCommand(const std::string& input, const std::string& output, std::ostream& err);

// The choice a module entry's WrenRemotePictures names (nothing: as the settings say).
std::optional<RemotePicturesChoice> remotePicturesChosen(int remotePictures);

}  // namespace wren
