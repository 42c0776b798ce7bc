#include "app/cli/DocxCommand.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>

#include "app/core/FileReading.h"
#include "app/core/TextDecoding.h"
#include "export/Url.h"
#include "export/WordExport.h"
#include "markdown/Slugs.h"

namespace wren {

namespace {

namespace fs = std::filesystem;

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

mode_t newFileMode() {
  const mode_t mask = umask(0);
  umask(mask);
  return 0666 & ~mask;
}

}  // namespace

bool writeFileAtomically(const std::string& path, std::string_view bytes, std::string& error) {
  const fs::path target(path);
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = mkstemp(temp.data());
  if (fd < 0) {
    error = std::strerror(errno);
    return false;
  }
  bool ok = fchmod(fd, newFileMode()) == 0 && writeAll(fd, bytes) && fsync(fd) == 0;
  int saved = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  if (!ok) {
    unlink(temp.c_str());
    error = std::strerror(saved);
    return false;
  }
  // Make the rename itself durable.
  if (const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY); dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

int runDocxCommand(const std::string& input, const std::string& output, std::ostream& err) {
  std::string error;
  const std::optional<std::string> bytes = readInputBounded(input, kCommandLineInputLimit, &error);
  if (!bytes) {
    err << "wrenfold-markdown: cannot open \"" << input << "\": " << error << "\n";
    return 2;
  }
  const md::Markdown document = md::Markdown::parse(decodeText(*bytes));

  WordExport::Options options;
  // Standard input has no file name; it shows as "Untitled", as in --to page.
  std::string baseName = "Untitled";
  if (input != "-") {
    std::error_code ec;
    const fs::path absolute = fs::absolute(input, ec);
    if (!ec) options.baseURL = url::fileURLForDirectory(absolute.parent_path().string());
    if (const std::string stem = fs::path(input).stem().string(); !stem.empty()) baseName = stem;
  }
  options.title = md::documentTitle(document).value_or(baseName);

  const Bytes docx = WordExport::makeDocx(document, options);
  if (!writeFileAtomically(output, docx, error)) {
    err << "wrenfold-markdown: cannot write the Word document \"" << output << "\": " << error << "\n";
    return 1;
  }
  return 0;
}

}  // namespace wren
