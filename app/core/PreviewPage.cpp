#include "app/core/PreviewPage.h"

#include <cstdlib>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include "diagram/DiagramFences.h"
#include "highlight/CodeHighlightTheme.h"
#include "highlight/PageCodeHighlighter.h"
#include "markdown/PreviewStyle.h"

namespace wren {

namespace {

// The reader's own marks in its pages: the match find selected, and the edges of a page
// shown a piece at a time (app/core/PagePieces.h), where the pieces' first and last blocks
// meet the article as they would on a page of one piece, and a long table's runs of rows
// (each a table) meet without a gap.
constexpr std::string_view kReaderCSS = R"css(::highlight(wren-find) { background-color: var(--mark); color: inherit; }
.markdown-body > .page-piece:first-child > :first-child { margin-top: 0 !important; }
.markdown-body > .page-piece:last-child > :last-child { margin-bottom: 0 !important; }
.markdown-body .table-wrap.table-continued { margin-top: -1em; }
)css";

}  // namespace

std::string previewCSS() {
  std::string css(md::PreviewStyle::css());
  css += '\n';
  css += codeHighlightCSS();
  css += kReaderCSS;
  return css;
}

namespace {

std::mutex userSheetMutex;
std::string& userSheet() {
  static std::string sheet;
  return sheet;
}

}  // namespace

void setCurrentUserStyleSheet(std::string css) {
  const std::lock_guard lock(userSheetMutex);
  userSheet() = std::move(css);
}

std::string currentUserStyleSheet() {
  const std::lock_guard lock(userSheetMutex);
  return userSheet();
}

std::string readerPageCSS() {
  std::string css = previewCSS();
  const std::string user = currentUserStyleSheet();
  if (!user.empty()) {
    css += "\n/* style.css */\n";
    css += user;
  }
  return css;
}

md::HTMLRenderer previewRenderer(md::HTMLRenderer::ImageSource imageSource, bool drawDiagrams) {
  return md::HTMLRenderer(std::move(imageSource), pageCodeHighlighter(),
                          drawDiagrams ? diagramFenceWriter(pageDiagramCache()) : md::HTMLRenderer::FenceWriter());
}

md::HTMLRenderer previewRendererWith(md::HTMLRenderer::FenceWriter fences) {
  return md::HTMLRenderer({}, pageCodeHighlighter(), std::move(fences));
}

namespace {

constexpr std::uintmax_t kDiagramFolderLimit = 50 * 1024 * 1024;

std::string diagramFolderUnder(const std::string& cacheHome) { return cacheHome + "/wrenfold-markdown/diagrams"; }

}  // namespace

DiagramCache& pageDiagramCache() {
  static DiagramCache& cache = []() -> DiagramCache& {
    DiagramCache& shared = DiagramCache::shared();
    // As GLib finds the user's cache folder; without GLib, which the headless program does
    // not load.
    std::string folder;
    if (const char* cache = std::getenv("XDG_CACHE_HOME"); cache != nullptr && cache[0] == '/') {
      folder = cache;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
      folder = std::string(home) + "/.cache";
    }
    if (!folder.empty()) shared.setFolder(diagramFolderUnder(folder), kDiagramFolderLimit);
    return shared;
  }();
  return cache;
}

void movePageDiagramCache(const std::string& cacheHome) {
  // Each module has a cache of its own, which takes its folder from the environment.
  setenv("XDG_CACHE_HOME", cacheHome.c_str(), 1);
  pageDiagramCache().setFolder(diagramFolderUnder(cacheHome), kDiagramFolderLimit);
}

bool pageMayTakeLong(const md::Markdown& document, std::size_t textBytes) {
  constexpr std::size_t kLargeText = 256 * 1024;
  if (textBytes >= kLargeText) return true;
  std::vector<md::Blocks> pending = {document.blocks()};
  for (const md::Footnote& note : document.footnotes()) pending.push_back(note.blocks);
  while (!pending.empty()) {
    const md::Blocks blocks = pending.back();
    pending.pop_back();
    for (const md::Block& block : blocks) {
      if (block.kind == md::Block::Kind::code && !block.language().empty()) return true;
      if (!block.children().empty()) pending.push_back(block.children());
      for (const md::MarkdownListItem& item : block.list().items) pending.push_back(item.blocks());
    }
  }
  return false;
}

}  // namespace wren
