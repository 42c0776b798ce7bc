#include "app/cli/CommandLine.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <utility>

#include "app/cli/AllocatorSetup.h"
#include "app/cli/DescriptorOutput.h"
#include "app/cli/IcuData.h"
#include "app/cli/ModuleLoader.h"
#include "app/cli/Usage.h"
#include "app/core/AtomicFile.h"
#include "app/core/DiagramPages.h"
#include "app/core/PreviewPage.h"
#include "diagram/DiagramMarkup.h"
#include "app/core/ReaderArguments.h"
#include "app/core/FileReading.h"
#include "app/core/ModuleEntries.h"
#include "app/core/TextDecoding.h"
#include "app/core/Version.h"
#include "markdown/HTMLRenderer.h"
#include "markdown/Model.h"
#include "markdown/SelfTest.h"

namespace wren {

namespace {

// Whether `option` is among the options: the arguments before any "--".
bool has(const std::vector<std::string>& args, std::string_view option) {
  for (std::size_t i = 1; i < args.size() && args[i] != "--"; ++i)
    if (args[i] == option) return true;
  return false;
}

std::string displayName(const std::string& path) {
  if (path == "-") return "Untitled";
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A folder of the run's own, removed with everything in it when the run ends.
class RunFolder {
 public:
  static std::optional<RunFolder> make(std::string& error) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] == '/' ? base : "/tmp") + "/wrenfold-markdown-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
      error = std::strerror(errno);
      return std::nullopt;
    }
    return RunFolder(std::move(pattern));
  }
  RunFolder(RunFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  RunFolder& operator=(RunFolder&& other) noexcept {
    std::swap(path_, other.path_);
    return *this;
  }
  ~RunFolder() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  explicit RunFolder(std::string path) : path_(std::move(path)) {}
  std::string path_;
};

// Draws the document's diagrams through the window module into the cache, where the
// exports find them, unless the cache has them all; says once on standard error why they
// stay code blocks when they cannot be drawn. The cache's folder is how the drawings reach
// the export: where the user's cannot be written, the run keeps them in `handover`.
void drawDiagrams(std::string_view text, const md::Markdown& document, std::optional<RunFolder>& handover) {
  const std::vector<std::string> sources = diagramSources(document);
  bool missing = false;
  for (const std::string& source : sources) {
    missing = missing || !pageDiagramCache().find(source, DiagramTheme::light) ||
              !pageDiagramCache().find(source, DiagramTheme::dark);
  }
  if (!missing) return;
  std::string error;
  if (!pageDiagramCache().canKeepFiles()) {
    handover = RunFolder::make(error);
    if (!handover) {
      std::cerr << "wrenfold-markdown: diagrams are kept as code blocks: the diagram cache folder cannot be "
                   "written, nor a temporary folder made: "
                << error << "\n";
      return;
    }
    movePageDiagramCache(handover->path());
  }
  void* entry = loadModuleEntry("window", kWindowDrawDiagramsSymbol, error);
  if (entry == nullptr) {
    std::cerr << "wrenfold-markdown: diagrams are kept as code blocks: drawing them is not available: " << error << "\n";
    return;
  }
  std::cout.flush();
  if (reinterpret_cast<WrenDiagramDrawer>(entry)(text.data(), text.size()) != 0) {
    std::cerr << "wrenfold-markdown: diagrams are kept as code blocks: they are drawn on a display, and none can be "
                 "opened (is DISPLAY set?)\n";
  }
}

int convert(const std::vector<std::string>& args) {
  std::string format;
  std::string input = "-";
  std::string output;
  bool haveInput = false;
  bool pageNumbers = true;
  int remotePictures = kWrenRemoteAsSettings;
  bool namesOnly = false;  // after "--", a name that starts with "-" is a file's
  for (std::size_t i = 1; i < args.size(); ++i) {
    if (!namesOnly && args[i] == "--") {
      namesOnly = true;
    } else if (namesOnly) {
      if (haveInput) {
        std::cerr << "wrenfold-markdown: unexpected argument \"" << args[i] << "\"\n" << usageText();
        return 2;
      }
      input = args[i];
      haveInput = true;
    } else if (args[i] == "--to") {
      if (i + 1 >= args.size()) {
        std::cerr << "wrenfold-markdown: --to needs a format (html, page, docx, rtf or pdf)\n";
        return 2;
      }
      format = args[++i];
    } else if (args[i] == "-o" || args[i] == "--output") {
      if (i + 1 >= args.size()) {
        std::cerr << "wrenfold-markdown: " << args[i] << " needs a file name\n";
        return 2;
      }
      output = args[++i];
    } else if (args[i] == "--no-page-numbers") {
      pageNumbers = false;
    } else if (args[i].starts_with("--remote-pictures=")) {
      const std::string_view choice = std::string_view(args[i]).substr(std::string_view("--remote-pictures=").size());
      if (choice != "load" && choice != "never") {
        std::cerr << "wrenfold-markdown: --remote-pictures is load or never, not \"" << choice << "\"\n";
        return 2;
      }
      remotePictures = choice == "load" ? kWrenRemoteLoad : kWrenRemoteNever;
    } else if (!haveInput && (args[i] == "-" || !args[i].starts_with("-"))) {
      input = args[i];
      haveInput = true;
    } else {
      std::cerr << "wrenfold-markdown: unexpected argument \"" << args[i] << "\"\n" << usageText();
      return 2;
    }
  }
  // The formats whose writers live in a module: its entry point, and what to call it.
  struct ModuleFormat {
    const char* format;
    const char* module;
    const char* symbol;
    const char* what;
  };
  static constexpr ModuleFormat kModuleFormats[] = {
      {"docx", "export", kExportDocxSymbol, "the Word export"},
      {"rtf", "export", kExportRtfSymbol, "the Rich Text export"},
      {"pdf", "window", kWindowPdfSymbol, "the PDF export"},
  };
  if (!pageNumbers && format != "pdf") {
    std::cerr << "wrenfold-markdown: --no-page-numbers goes with --to pdf\n";
    return 2;
  }
  for (const ModuleFormat& m : kModuleFormats) {
    if (format != m.format) continue;
    if (output.empty()) {
      std::cerr << "wrenfold-markdown: --to " << format << " needs -o OUT." << format << "\n";
      return 2;
    }
    std::string error;
    void* entry = loadModuleEntry(m.module, m.symbol, error);
    if (entry == nullptr) {
      std::cerr << "wrenfold-markdown: " << m.what << " is not available: " << error << "\n";
      return 1;
    }
    // The document's diagrams are drawn first; standard input can be read only once, by the
    // writer, and its diagrams are drawn only when the cache has them.
    std::optional<RunFolder> handover;
    if (format != "pdf" && input != "-") {
      if (std::optional<std::string> bytes = readInputBounded(input, kCommandLineInputLimit, &error)) {
        const std::string text = decodeText(*bytes);
        drawDiagrams(text, md::Markdown::parse(text), handover);
      }
    }
    std::cout.flush();
    if (format == "pdf") return reinterpret_cast<WrenPdfWriter>(entry)(input.c_str(), output.c_str(), pageNumbers,
                                                                          remotePictures);
    return reinterpret_cast<WrenDocumentWriter>(entry)(input.c_str(), output.c_str(), remotePictures);
  }
  if (format != "html" && format != "page") {
    std::cerr << "wrenfold-markdown: unknown format \"" << format << "\" (use html, page, docx, rtf or pdf)\n";
    return 2;
  }
  std::string error;
  std::optional<std::string> bytes = readInputBounded(input, kCommandLineInputLimit, &error);
  if (!bytes) {
    std::cerr << "wrenfold-markdown: cannot open \"" << input << "\": " << error << "\n";
    return 2;
  }
  // The bytes read are the text the document refers to, unless they must be decoded.
  const auto source = std::make_shared<const std::string>(std::move(*bytes));
  std::shared_ptr<const void> owner = source;
  std::string_view text;
  if (const std::optional<std::string_view> plain = textWithoutDecoding(*source)) {
    text = *plain;
  } else {
    const auto decoded = std::make_shared<const std::string>(decodeText(*source));
    text = *decoded;
    owner = decoded;
  }
  const md::Markdown document = md::Markdown::parse(text, std::move(owner));
  std::optional<RunFolder> handover;
  drawDiagrams(text, document, handover);

  // Standard output, or the file -o names, written as the exports are.
  const std::string destination = output.empty() ? "-" : output;
  std::optional<OutputFile> file = OutputFile::open(destination, error);
  if (!file) {
    std::cerr << "wrenfold-markdown: cannot write \"" << destination << "\": " << error << "\n";
    return 1;
  }
  // Written as it is rendered: the page is never held whole.
  std::cout.flush();
  DescriptorOutput out(file->descriptor());
  const md::HTMLOutput write = [&out](std::span<const std::string_view> pieces) { out.write(pieces); };
  md::HTMLRenderer renderer = previewRendererWith(finishedDiagramWriter(format == "page"));
  if (format == "page") renderer.renderPage(document, displayName(input), previewCSS(), write);
  else renderer.render(document, write);
  if (out.failed() || !file->commit(error)) {
    if (out.failed()) error = out.error();
    std::cerr << "wrenfold-markdown: cannot write " << (output.empty() ? "to standard output" : "\"" + output + "\"")
              << ": " << error << "\n";
    return 1;
  }
  return 0;
}

int runExportSelfCheck() {
  std::string error;
  auto selfCheck = reinterpret_cast<WrenExportSelfCheck>(loadModuleEntry("export", kExportSelfCheckSymbol, error));
  if (selfCheck == nullptr) {
    std::cout << "FAIL: the Word export cannot be loaded: " << error << "\n";
    return 1;
  }
  // Both sides write to the same standard output, each through its own C++ runtime.
  std::cout.flush();
  return selfCheck();
}

}  // namespace

bool wantsSelfTest(const std::vector<std::string>& args) {
  for (const std::string& a : args)
    if (a == "--self-test") return true;
  return false;
}

bool isHeadlessRequest(const std::vector<std::string>& args) {
  return wantsSelfTest(args) || has(args, "--to") || has(args, "--help") || has(args, "-h") ||
         has(args, "--version");
}

int runCommandLine(const std::vector<std::string>& args) {
  tuneAllocator(false);  // one run, no re-reading
  if (!has(args, "--help") && !has(args, "-h") && !has(args, "--version")) loadIcuData();
  if (wantsSelfTest(args)) return md::SelfTest::run(std::cout, runExportSelfCheck);
  if (has(args, "--help") || has(args, "-h")) {
    std::cout << usageText();
    return 0;
  }
  if (has(args, "--version")) {
    std::cout << "Wrenfold Markdown " << kVersionText << "\n";
    return 0;
  }
  if (has(args, "--to")) return convert(args);
  std::cerr << usageText();
  return 2;
}

int runWindow(int argc, char** argv) {
  // A mistyped option is said here, before any window.
  std::string problem;
  if (!readerFiles(std::vector<std::string>(argv, argv + argc), problem)) {
    std::cerr << "wrenfold-markdown: " << problem << "\n" << usageText();
    return 2;
  }
  tuneAllocator(true);  // the reader parses a document again on every change
  std::string error;
  // WebKit cannot start its processes where its cache folder cannot be made (a file stands
  // there): such a run keeps its caches in a folder of its own, removed when it ends.
  std::optional<RunFolder> caches;
  if (!pageDiagramCache().canKeepFiles()) {
    caches = RunFolder::make(error);
    if (caches) movePageDiagramCache(caches->path());
  }
  auto windowMain = reinterpret_cast<WrenWindowMain>(loadModuleEntry("window", kWindowMainSymbol, error));
  if (windowMain == nullptr) {
    std::cerr << "wrenfold-markdown: the reader window is not available: " << error << "\n"
              << "Headless use still works; see --help.\n";
    return 1;
  }
  return windowMain(argc, argv);
}

}  // namespace wren
