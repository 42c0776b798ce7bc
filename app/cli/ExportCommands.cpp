#include "app/cli/ExportCommands.h"

#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>

#include "app/core/AtomicFile.h"
#include "app/core/DiagramPictures.h"
#include "app/core/FileReading.h"
#include "app/core/LocalFileRules.h"
#include "app/core/ModuleEntries.h"
#include "app/core/RemotePictures.h"
#include "app/core/TextDecoding.h"
#include "export/RtfExport.h"
#include "export/Url.h"
#include "export/WordExport.h"
#include "markdown/Slugs.h"

namespace wren {

namespace {

namespace fs = std::filesystem;

// The parsed input, with what the exports take from its file name.
struct Input {
  md::Markdown document;
  std::string baseName = "Untitled";  // standard input has no file name, as in --to page
  std::string displayName = "Untitled";
  std::optional<std::string> folder;
  // Local pictures come only from the document's project (for standard input, the one of
  // the current folder).
  LocalPictureRule mayEmbedFile;
  // The document's absolute path (for standard input, Untitled.md in the current folder).
  std::string documentPath;
};

std::optional<Input> readInput(const std::string& input, std::ostream& err) {
  std::string error;
  std::optional<std::string> bytes = readInputBounded(input, kCommandLineInputLimit, &error);
  if (!bytes) {
    err << "wrenfold-markdown: cannot open \"" << input << "\": " << error << "\n";
    return std::nullopt;
  }
  Input read;
  read.document = md::Markdown::parse(decodeTextAs(std::move(*bytes)).text);
  if (input != "-") {
    std::error_code ec;
    const fs::path absolute = fs::absolute(input, ec);
    if (!ec) read.folder = absolute.parent_path().string();
    if (const std::string stem = fs::path(input).stem().string(); !stem.empty()) read.baseName = stem;
    read.displayName = fs::path(input).filename().string();
  }
  std::error_code ec;
  const fs::path document = input == "-" ? fs::current_path(ec) / "Untitled.md" : fs::absolute(input, ec);
  read.documentPath = document.string();
  read.mayEmbedFile = [folders = readableFoldersFor(document.string())](const std::string& path) {
    return mayReadFile(path, folders);
  };
  return read;
}

// Opens the destination before the work, so that one that cannot take the file is said at
// once; then writes what `make` returns. Nothing is left behind on failure.
int convertInto(const std::string& output, const char* what, const std::function<std::string()>& make,
                std::ostream& err) {
  std::string error;
  std::optional<OutputFile> file = OutputFile::open(output, error);
  if (file) {
    const std::string bytes = make();
    if (file->write(bytes, error) && file->commit(error)) return 0;
  }
  err << "wrenfold-markdown: cannot write the " << what << " \"" << output << "\": " << error << "\n";
  return 1;
}

}  // namespace

std::optional<RemotePicturesChoice> remotePicturesChosen(int remotePictures) {
  if (remotePictures == kWrenRemoteLoad) return RemotePicturesChoice::Load;
  if (remotePictures == kWrenRemoteNever) return RemotePicturesChoice::Never;
  return std::nullopt;
}

int runDocxCommand(const std::string& input, const std::string& output, std::ostream& err,
                   std::optional<RemotePicturesChoice> remote) {
  std::optional<Input> read = readInput(input, err);
  if (!read) return 2;
  WordExport::Options options;
  if (read->folder) options.baseURL = url::fileURLForDirectory(*read->folder);
  options.title = md::documentTitle(read->document).value_or(read->baseName);
  options.mayEmbedFile = read->mayEmbedFile;
  options.fencePicture = diagramPictures();
  WordExport::FetchSettings fetch;
  fetch.loopbackPortForTests = loopbackPortForTests();
  if (!exportLoadsRemotePictures(remote, read->documentPath)) fetch.maxSources = 0;
  return convertInto(output, "Word document", [&] { return WordExport::makeDocx(read->document, options, fetch); },
                     err);
}

int runRtfCommand(const std::string& input, const std::string& output, std::ostream& err) {
  std::optional<Input> read = readInput(input, err);
  if (!read) return 2;
  return convertInto(output, "Rich Text file", [&] {
    return RtfExport::makeRtf(read->document, read->displayName, read->folder, read->mayEmbedFile, diagramPictures());
  }, err);
}

}  // namespace wren
