#pragma once
// The Word export: a parsed document to the bytes of a .docx package.

#include <atomic>
#include <iosfwd>
#include <optional>
#include <string>

#include "export/PictureRule.h"
#include "export/ZipWriter.h"
#include "markdown/Model.h"

namespace wren::WordExport {

struct PaperSize {
  double width = 612;  // points
  double height = 792;
};

struct Options {
  // Absolute URL (normally the file URL of the document's folder, ending in "/") against
  // which relative picture sources and link targets are resolved.
  std::optional<std::string> baseURL;
  PaperSize paperSize;
  std::string title;
  // Off: every picture becomes its text fallback, and nothing is read from disk or
  // downloaded (the fuzz target must touch neither).
  bool embedPictures = true;
  // The local files that may be embedded; others become their text fallback.
  LocalPictureRule mayEmbedFile;
  // Fenced blocks written as pictures (drawn diagrams) rather than code.
  FencePictureRule fencePicture;
};

// Limits of the picture downloads; tests shorten the timeouts.
struct FetchSettings {
  long requestTimeoutMs = 8000;    // longest silence while connecting or receiving
  long resourceTimeoutMs = 12000;  // longest whole transfer
  std::size_t maxSources = 40;     // sources beyond these are never requested (0: none is)
  std::size_t maxBytes = 64 * 1024 * 1024;        // a larger body is abandoned
  std::size_t maxTotalBytes = 128 * 1024 * 1024;  // bodies of one call together
  // Once set, every transfer stops (the preview's page that wanted them has gone).
  const std::atomic<bool>* cancelled = nullptr;
  // Loopback, link-local and private addresses are refused (FetchAddresses.h). Tests, whose
  // server listens on 127.0.0.1, name its port here to let it through; nothing a document
  // says reaches this.
  int loopbackPortForTests = 0;
};

// Downloads the document's remote pictures on background threads, then builds the package
// on the calling thread. Blocks while downloading; never fails.
Bytes makeDocx(const md::Markdown& document, const Options& options, const FetchSettings& fetch = {});

// Exports a fixed sample, reads it back and checks it. Prints one "FAIL: " line per failure
// to `out` and returns the number of failures.
int selfCheck(std::ostream& out);

// The package selfCheck builds from its sample, and the checks it runs on it; exposed so
// tests can feed the checks damaged packages.
Bytes selfCheckPackage();
int checkPackage(const Bytes& package, std::ostream& out);

}  // namespace wren::WordExport
