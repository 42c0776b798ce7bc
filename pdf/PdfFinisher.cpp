/*
 * Takes the printed PDF through a fixed series of steps in memory and returns the rewritten bytes.
 * Page scans come first and yield the glyphs shown and the places where marks landed; links and
 * bookmarks are built from those places. Margin text is then set in the document's own fonts,
 * which are rewritten only afterwards because setting text adds glyphs to them. Page selection
 * comes before the font and image rewriting, and writing comes last. An exception from a step ends
 * the work and reaches the caller as an error text.
 */
#include "pdf/PdfFinisher.h"

#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <exception>
#include <set>

#include "pdf/ContentScan.h"
#include "pdf/PdfFonts.h"
#include "pdf/PdfImages.h"
#include "pdf/PdfNavigation.h"
#include "pdf/PdfOverlay.h"

namespace wren::pdf {

namespace {

std::set<Mark> allMarks(const PageMarks& marks) {
  std::set<Mark> all;
  for (const MarkedLink& link : marks.links) {
    all.insert(link.mark);
    // A link with an address carries 0 as its target, and 0 is also a readable mark, so the target
    // counts only for links inside the document.
    if (link.uri.empty()) all.insert(link.target);
  }
  for (const MarkedHeading& heading : marks.headings) all.insert(heading.mark);
  return all;
}

void setInfo(QPDF& pdf, const DocumentInfo& info) {
  QPDFObjectHandle trailer = pdf.getTrailer();
  QPDFObjectHandle dictionary = trailer.getKey("/Info");
  if (!dictionary.isDictionary()) {
    // PDF requires the trailer's /Info to be an indirect reference, so a direct dictionary would
    // not do here.
    dictionary = pdf.makeIndirectObject(QPDFObjectHandle::newDictionary());
    trailer.replaceKey("/Info", dictionary);
  }
  auto set = [&](const char* key, const std::string& value) {
    // An empty value leaves an entry that is already there untouched.
    if (!value.empty()) dictionary.replaceKey(key, QPDFObjectHandle::newUnicodeString(value));
  };
  set("/Title", info.title);
  set("/Author", info.author);
  set("/Keywords", info.keywords);
  set("/Creator", info.creator);
  QPDFObjectHandle root = pdf.getRoot();
  if (!info.language.empty()) root.replaceKey("/Lang", QPDFObjectHandle::newUnicodeString(info.language));
  // Viewers show the title, not the file name, in their window.
  QPDFObjectHandle preferences = root.getKey("/ViewerPreferences");
  if (!preferences.isDictionary()) {
    preferences = QPDFObjectHandle::newDictionary();
    root.replaceKey("/ViewerPreferences", preferences);
  }
  if (!info.title.empty()) preferences.replaceKey("/DisplayDocTitle", QPDFObjectHandle::newBool(true));
}

// Leaves out the pages not asked for; all of them when none of the ranges names a page.
void keepPages(QPDF& pdf, const std::vector<QPDFObjectHandle>& pages, const std::vector<std::pair<int, int>>& ranges) {
  if (ranges.empty()) return;
  std::vector<bool> keep(pages.size(), false);
  bool any = false;
  for (const auto& [first, last] : ranges) {
    // Ranges are clamped to the document: of 10 pages, {-2, 3} keeps 0 to 3 and {8, 20} keeps 8
    // and 9. A range whose first page lies after its last names no page.
    for (int i = std::max(first, 0); i <= last && i < static_cast<int>(pages.size()); ++i) keep[i] = any = true;
  }
  if (!any) return;
  QPDFPageDocumentHelper document(pdf);
  for (std::size_t i = 0; i < pages.size(); ++i) {
    if (!keep[i]) document.removePage(QPDFPageObjectHelper(pages[i]));
  }
}

std::string written(QPDF& pdf) {
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  // Streams stay as WebKit compressed them; new ones are compressed; small objects go
  // together into compressed object streams.
  writer.setDecodeLevel(qpdf_dl_none);
  writer.setCompressStreams(true);
  writer.setObjectStreamMode(qpdf_o_generate);
  writer.write();
  // The buffer exists only once write() has run, and it belongs to the caller, hence the
  // unique_ptr.
  std::unique_ptr<Buffer> buffer(writer.getBuffer());
  return {reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize()};
}

Finished finish(std::string_view printed, const FinishOptions& options) {
  QPDF pdf;
  pdf.setSuppressWarnings(true);
  const std::string bytes(printed);  // qpdf reads from memory that stays while it works
  pdf.processMemoryFile("printed page", bytes.data(), bytes.size());
  // Resources and page boxes may sit on a parent node of the page tree; afterwards they can be
  // read from the page itself.
  pdf.pushInheritedAttributesToPage();
  std::vector<QPDFObjectHandle> pages;
  for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(pdf).getAllPages()) pages.push_back(page.getObjectHandle());

  // Where the marks landed; the pages without them.
  const std::set<Mark> marks = allMarks(options.marks);
  std::set<QPDFObjGen> rewrittenForms;
  GlyphUse glyphs;
  Landings landings;
  // Each page's own content in a saved graphics state, so that the margins start from a
  // clean one; rewritten only where marks came out.
  QPDFObjectHandle save = pdf.newStream("q\n");
  // Both vectors run parallel to `pages`: the new content parts, and the operators that close the
  // graphics states left open by that page.
  std::vector<QPDFObjectHandle> contents(pages.size());
  std::vector<std::string> restores(pages.size());
  for (std::size_t i = 0; i < pages.size(); ++i) {
    PageScan scan = scanPage(pages[i], marks, rewrittenForms, glyphs);
    for (const MarkBox& found : scan.marks) landings[found.mark].push_back({static_cast<int>(i), found.box});
    contents[i] = QPDFObjectHandle::newArray({save});
    if (scan.changed) {
      contents[i].appendItem(pdf.newStream(scan.content));
    } else if (QPDFObjectHandle own = pages[i].getKey("/Contents"); own.isArray()) {
      for (QPDFObjectHandle part : own.getArrayAsVector()) contents[i].appendItem(part);
    } else if (own.isStream()) {
      contents[i].appendItem(own);
    }
    // One Q answers the q put in front and one more goes to each state the page left open: with
    // openSaves at 2 this writes three.
    for (int k = 0; k <= scan.openSaves; ++k) restores[i] += "Q\n";
  }

  Finished finished;
  finished.linkPieces = addLinks(pdf, pages, options.marks, landings);
  finished.bookmarks = addOutline(pdf, pages, options.marks, landings);

  FontSet fonts(pdf, glyphs);
  // Sized even without page numbers, so that the loop below can append an empty overlay.
  std::vector<std::string> overlays(pages.size());
  if (options.pageNumbers) {
    const OverlayText text{options.info.title, options.topMargin, options.bottomMargin};
    overlays = pageOverlays(pages, fonts, text);
  }
  for (std::size_t i = 0; i < pages.size(); ++i) {
    // The leading newline keeps the first Q apart from the last token of the page's own content.
    contents[i].appendItem(pdf.newStream("\n" + restores[i] + overlays[i]));
    pages[i].replaceKey("/Contents", contents[i]);
  }
  // Pages go only now because landings, links and page numbers all use indexes into the whole
  // document.
  keepPages(pdf, pages, options.pageRanges);
  finished.fontsKeptWhole = fonts.finish();
  finished.imagesShared = shareIdenticalImages(pdf);
  setInfo(pdf, options.info);
  finished.pdf = written(pdf);
  return finished;
}

}  // namespace

std::optional<Finished> finishPdf(std::string_view printed, const FinishOptions& options, std::string& error) {
  try {
    return finish(printed, options);
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "unknown failure";
  }
  return std::nullopt;
}

}  // namespace wren::pdf
