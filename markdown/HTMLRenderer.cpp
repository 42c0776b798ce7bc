#include "markdown/HTMLRenderer.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <span>
#include <vector>

#include "markdown/HelperThread.h"
#include "markdown/HTMLWriter.h"

namespace wren::md {

namespace {

// From this many top-level blocks on, a document is rendered by two threads.
constexpr std::size_t kParallelFromBlocks = 2048;

// Lower-cased text of `address` with all white space removed, up to `limit` bytes: enough
// to test for the dangerous scheme prefixes however much white space hides them.
std::string strippedLowerPrefix(std::string_view address, std::size_t limit) {
  std::string out;
  const auto* bytes = reinterpret_cast<const uint8_t*>(address.data());
  const auto length = static_cast<int32_t>(address.size());
  int32_t i = 0;
  while (i < length && out.size() < limit) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) c = 0xFFFD;
    if (c < 0x80) {
      if (c == ' ' || (c >= 0x09 && c <= 0x0D)) continue;
      out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      continue;
    }
    if (u_isUWhiteSpace(c) || c == 0x85) continue;
    icu::UnicodeString(c).toLower(icu::Locale::getRoot()).toUTF8String(out);
  }
  return out;
}

}  // namespace
}  // namespace wren::md

namespace wren::md {

HTMLRenderer::HTMLRenderer(ImageSource imageSource, CodeHighlighter codeHighlighter, FenceWriter fenceWriter)
    : imageSource_(std::move(imageSource)),
      codeHighlighter_(std::move(codeHighlighter)),
      fenceWriter_(std::move(fenceWriter)) {}

namespace {

bool rendersInParallel(const Markdown& document) {
  return document.blocks().size() >= kParallelFromBlocks && HelperThread::allowed();
}

// Pieces of the top-level blocks for two threads, as the indexes where each begins: small
// enough that the few waiting for their turn take little memory, and enough of them to keep
// both threads busy to the end.
std::vector<std::size_t> pieceStarts(std::size_t blocks) {
  constexpr std::size_t kLeastPieces = 64;
  constexpr std::size_t kLargestPiece = 256;
  const std::size_t size = std::max<std::size_t>(1, std::min(kLargestPiece, (blocks + kLeastPieces - 1) / kLeastPieces));
  std::vector<std::size_t> starts;
  for (std::size_t at = 0; at < blocks; at += size) starts.push_back(at);
  return starts;
}

}  // namespace

std::string HTMLRenderer::render(const Markdown& document) {
  DocumentIds ids;
  Writer page(*this, document.blocks().size() * 128, &ids);
  writeFragment(document, page, false);
  return page.take();
}

void HTMLRenderer::render(const Markdown& document, const HTMLOutput& output) {
  DocumentIds ids;
  Writer page(*this, output, &ids);
  writeFragment(document, page, false);
  page.flush();
}

std::string HTMLRenderer::renderPage(const Markdown& document, std::string_view title, std::string_view css) {
  DocumentIds ids;
  Writer page(*this, document.blocks().size() * 128 + css.size() + 1024, &ids);
  page.append(pageStart(title, css));
  writeFragment(document, page, true);
  page.append(pageEnd());
  return page.take();
}

void HTMLRenderer::renderPage(const Markdown& document, std::string_view title, std::string_view css,
                              const HTMLOutput& output) {
  DocumentIds ids;
  Writer page(*this, output, &ids);
  page.append(pageStart(title, css));
  writeFragment(document, page, true);
  page.append(pageEnd());
  page.flush();
}

void HTMLRenderer::writeFragment(const Markdown& document, Writer& page, bool inParts) {
  const Blocks all = document.blocks();
  const std::vector<std::size_t> parts = inParts ? pagePartStarts(all) : std::vector<std::size_t>{0};
  const bool parallel = rendersInParallel(document);
  if (const FrontMatter* front = document.frontMatter()) page.frontMatter(*front);
  if (parts.size() > 1) writePieces(all, parts, true, parallel, page);
  else if (parallel) writePieces(all, pieceStarts(all.size()), false, true, page);
  else page.blocks(all);
  page.footnotes(document.footnotes());
}

// The top-level blocks are cut into pieces, which both threads (or this one alone) take in
// order. A piece whose turn has come (every piece before it is on the page) is rendered
// straight into the page, unless it becomes a part, whose opening tag carries its size; any
// other into a buffer of its own, leaving out the ids, which depend on what comes before.
// Finished pieces join the page in order with their ids written, as soon as they can: a
// page handed on as it is made holds only the pieces in between.
void HTMLRenderer::writePieces(Blocks all, const std::vector<std::size_t>& starts, bool parts, bool parallel,
                               Writer& page) {
  const std::span<const Block> blocks(all.data(), all.size());
  const std::size_t pieceCount = starts.size();
  const auto piece = [&](std::size_t k) {
    const std::size_t end = k + 1 < pieceCount ? starts[k + 1] : blocks.size();
    return blocks.subspan(starts[k], end - starts[k]);
  };
  struct Rendered {
    std::unique_ptr<Writer> writer;  // null for a piece rendered into the page
    std::atomic<bool> done = false;
  };
  std::vector<Rendered> rendered(pieceCount);
  HTMLChunkPool& pool = page.piecePool();
  std::atomic<std::size_t> next = 0;
  std::atomic<std::size_t> onPage = 0;  // pieces on the page so far
  const auto renderApart = [&](std::size_t k) {
    rendered[k].writer = std::make_unique<Writer>(*this, pool, nullptr);
    rendered[k].writer->blocks(piece(k));
    rendered[k].done.store(true, std::memory_order_release);
    rendered[k].done.notify_one();
  };
  const auto joinFinished = [&] {
    std::size_t k = onPage.load(std::memory_order_relaxed);
    for (; k < pieceCount && rendered[k].done.load(std::memory_order_acquire); ++k) {
      std::unique_ptr<Writer> writer = std::move(rendered[k].writer);
      if (!writer) continue;  // rendered into the page
      if (parts) page.append(pagePartOpening(writer->size()));
      page.appendDeferred(TextByOffset(writer->views()), 0, writer->size(), writer->deferred());
      if (parts) page.append(kPagePartClosing);
      page.keepUntilTaken(std::move(writer));
    }
    onPage.store(k, std::memory_order_release);
  };
  std::future<void> helperDone;
  if (parallel) {
    helperDone = HelperThread::instance().run([&] {
      for (std::size_t k; (k = next.fetch_add(1)) < pieceCount;) renderApart(k);
    });
  }
  // A page handed on as it is made waits for a slow piece rather than gather many behind it.
  constexpr std::size_t kMostWaiting = 8;
  try {
    for (std::size_t k; (k = next.fetch_add(1)) < pieceCount;) {
      joinFinished();
      while (page.streams() && k - onPage.load(std::memory_order_relaxed) > kMostWaiting) {
        rendered[onPage.load(std::memory_order_relaxed)].done.wait(false, std::memory_order_acquire);
        joinFinished();
      }
      if (!parts && onPage.load(std::memory_order_acquire) == k) {
        page.blocks(piece(k));
        rendered[k].done.store(true, std::memory_order_release);
      } else {
        renderApart(k);
      }
      joinFinished();
    }
  } catch (...) {
    next.store(pieceCount);
    if (helperDone.valid()) helperDone.wait();  // the job refers to this frame
    throw;
  }
  if (helperDone.valid()) helperDone.get();  // rethrows what the job threw
  joinFinished();
}

void HTMLRenderer::appendEscaped(std::string& out, std::string_view s) { appendEscapedText(out, s); }

std::string HTMLRenderer::escape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  appendEscaped(out, s);
  return out;
}

std::string_view HTMLRenderer::safeURL(std::string_view address) {
  // Fast path: every unsafe prefix starts with j, v or d once white space is dropped, and
  // no other ASCII letter lower-cases to those.
  std::size_t first = 0;
  while (first < address.size() && (address[first] == ' ' || (address[first] >= 0x09 && address[first] <= 0x0D)))
    ++first;
  if (first == address.size()) return address;
  const auto c = static_cast<unsigned char>(address[first]);
  if (c < 0x80 && c != 'j' && c != 'J' && c != 'v' && c != 'V' && c != 'd' && c != 'D') return address;
  static constexpr std::string_view kUnsafe[] = {"javascript:", "vbscript:", "data:text/html"};
  const std::string prefix = strippedLowerPrefix(address, 14);
  for (const std::string_view scheme : kUnsafe)
    if (std::string_view(prefix).starts_with(scheme)) return "#";
  return address;
}

std::string HTMLRenderer::pageStart(std::string_view title, std::string_view css) {
  std::string out;
  out.reserve(css.size() + title.size() + 400);
  out +=
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"color-scheme\" content=\"light dark\">\n<title>";
  appendEscaped(out, title);
  out += "</title>\n<style>\n";
  out += css;
  out += "\n</style>\n</head>\n<body>\n<article class=\"markdown-body\">\n";
  return out;
}

std::string_view HTMLRenderer::pageEnd() { return "\n</article>\n</body>\n</html>"; }

std::string HTMLRenderer::page(std::string_view body, std::string_view title, std::string_view css) {
  std::string out = pageStart(title, css);
  out.reserve(out.size() + body.size() + pageEnd().size());
  out += body;
  out += pageEnd();
  return out;
}

}  // namespace wren::md
