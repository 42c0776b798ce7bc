// The PDF finishing step on PDFs printed the way WebKit prints: links over every piece,
// bookmarks nested by level, marks taken out, page numbers, fonts once and subset, ligatures
// as letters, the document information, and failure on what is no PDF.

#include <gtest/gtest.h>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <map>

#include "pdf/ContentScan.h"
#include "pdf/FontTables.h"
#include "pdf/PdfFinisher.h"
#include "tests/pdf/PrintedPdf.h"

namespace wren::pdf {
namespace {

using testing::markRect;
using testing::printedPdf;

// Prints small PDFs with printedPdf, passes them through finishPdf and opens the result again with
// qpdf to see what a reader would find. A mark's colour ties the two inputs together: markRect
// paints it on the page and a tab-separated record, parsed by readPageMarks, says what it means,
// so the constants here must agree with the hex digits in linkMarks. Most tests go through
// finished() and ReadBack, while those that need the counts or the error text call finishPdf
// directly. The last two tests feed the record, CMap and width readers by hand.
constexpr Mark kWebLink = 0x0a0a0b, kInternalLink = 0x0a0a0c, kTarget = 0x0a0a0d, kTitle = 0x0a0a0e;

// Keeps the finished bytes and the QPDF reading them in one object, because qpdf reads objects
// from the caller's buffer on demand and does not copy it.
struct ReadBack {
  explicit ReadBack(const std::string& bytes) : bytes(bytes) {
    // The parameter hides the member of the same name. this->bytes picks the member, which lives
    // as long as pdf, where the parameter may be a temporary.
    pdf.processMemoryFile("finished", this->bytes.data(), this->bytes.size());
    for (auto& page : QPDFPageDocumentHelper(pdf).getAllPages()) pages.push_back(page.getObjectHandle());
  }
  // Declared before pdf so that it is built first and destroyed last; pdf points into it.
  std::string bytes;
  QPDF pdf;
  std::vector<QPDFObjectHandle> pages;

  // Takes a page index from 0. A page with no /Annots gives an empty list, so callers can loop
  // without a check.
  std::vector<QPDFObjectHandle> annotations(int page) {
    QPDFObjectHandle list = pages[page].getKey("/Annots");
    return list.isArray() ? list.getArrayAsVector() : std::vector<QPDFObjectHandle>{};
  }
  // Compares object and generation numbers, since two handles to one page are separate C++
  // objects. Returns -1 when the destination is no page of this file.
  int pageOf(QPDFObjectHandle page) {
    for (std::size_t i = 0; i < pages.size(); ++i)
      if (pages[i].getObjGen() == page.getObjGen()) return static_cast<int>(i);
    return -1;
  }
};

// getStreamData undoes the stream's filters, so callers compare plain content whether or not the
// finisher compressed it.
std::string streamText(QPDFObjectHandle stream) {
  std::shared_ptr<Buffer> data = stream.getStreamData();
  return {reinterpret_cast<const char*>(data->getBuffer()), data->getSize()};
}

// A failure is recorded with finishPdf's reason and the test goes on with a default Finished;
// ASSERT_TRUE cannot be used in a function that returns a value.
Finished finished(const std::string& printed, const FinishOptions& options) {
  std::string error;
  std::optional<Finished> result = finishPdf(printed, options, error);
  EXPECT_TRUE(result) << error;
  return result.value_or(Finished{});
}

// A web link broken over two lines and a page, a link to a heading on the next page.
std::string twoPagesOfLinks() {
  return printedPdf({markRect(kTitle, 54, 40, 480, 30) + markRect(kWebLink, 300, 100, 200, 14) +
                         markRect(kWebLink, 54, 118, 80, 14) + markRect(kInternalLink, 100, 200, 60, 14) +
                         markRect(kWebLink, 54, 800, 40, 14),
                     markRect(kWebLink, 54, 60, 50, 14) + markRect(kTarget, 54, 400, 480, 20)});
}

PageMarks linkMarks() {
  return readPageMarks("L\t0a0a0b\thttps://example.com/a?b=c\nI\t0a0a0c\t0a0a0d\nH\t0a0a0e\t1\tTitle\n"
                       "H\t0a0a0d\t2\tResults\n");
}

TEST(PdfFinisher, EveryPieceOfALinkIsClickable) {
  FinishOptions options;
  options.marks = linkMarks();
  options.pageNumbers = false;
  ReadBack back(finished(twoPagesOfLinks(), options).pdf);
  // Page 1: three pieces of the web link and the internal one; page 2: the last piece.
  std::vector<std::vector<double>> webPieces;
  std::vector<QPDFObjectHandle> internal;
  for (int page = 0; page < 2; ++page) {
    for (QPDFObjectHandle a : back.annotations(page)) {
      EXPECT_TRUE(a.getKey("/Subtype").isNameAndEquals("/Link"));
      const QPDFObjectHandle::Rectangle r = a.getKey("/Rect").getArrayAsRectangle();
      // Web links carry a URI action in /A. Internal ones have no /A and are checked by their
      // /Dest below.
      if (a.getKey("/A").isDictionary()) {
        EXPECT_EQ(a.getKey("/A").getKey("/S").getName(), "/URI");
        EXPECT_EQ(a.getKey("/A").getKey("/URI").getStringValue(), "https://example.com/a?b=c");
        webPieces.push_back({double(page), r.llx, r.lly, r.urx, r.ury});
      } else {
        internal.push_back(a);
      }
    }
  }
  // Each row is page, left, bottom, right, top. PDF measures up from the page's foot, so the piece
  // painted at top 100 with height 14 runs from 842 - 114 = 728 to 842 - 100 = 742. Rows are
  // compared by index, so the annotations must come in the order the marks were painted.
  const std::vector<std::vector<double>> expected = {
      {0, 300, 842 - 114, 500, 842 - 100}, {0, 54, 842 - 132, 134, 842 - 118}, {0, 54, 842 - 814, 94, 842 - 800},
      {1, 54, 842 - 74, 104, 842 - 60}};
  // Has to stop the test on a mismatch, as the loop below indexes webPieces by the expected count.
  ASSERT_EQ(webPieces.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    for (std::size_t k = 0; k < 5; ++k) EXPECT_NEAR(webPieces[i][k], expected[i][k], 0.01) << "piece " << i;
  }
  // The link to the heading lands on page 2, just above the heading's top.
  ASSERT_EQ(internal.size(), 1u);
  // An /XYZ destination is an array of page, /XYZ, left, top and zoom, so item 3 is the height the
  // view scrolls to.
  QPDFObjectHandle dest = internal[0].getKey("/Dest");
  ASSERT_TRUE(dest.isArray());
  EXPECT_EQ(back.pageOf(dest.getArrayItem(0)), 1);
  EXPECT_EQ(dest.getArrayItem(1).getName(), "/XYZ");
  // The target was painted at top 400, which is 442 from the foot; 8 points of room above it give
  // 450.
  EXPECT_NEAR(dest.getArrayItem(3).getNumericValue(), 842 - 400 + 8, 0.01);
}

TEST(PdfFinisher, MarksAreTakenOutAndOtherPaintStays) {
  // No record in linkMarks names this colour, so the finisher must treat it as ordinary paint.
  constexpr Mark kGrey = 0xeeeeee;
  FinishOptions options;
  options.marks = linkMarks();
  options.pageNumbers = false;
  ReadBack back(finished(printedPdf({markRect(kGrey, 10, 10, 20, 20) + markRect(kWebLink, 30, 30, 40, 10)}), options).pdf);
  std::set<QPDFObjGen> forms;
  GlyphUse glyphs;
  // scanPage serves as the probe here: scanning the finished page for a colour reports the
  // rectangles still painted in it. The forms and glyphs it fills in are not looked at.
  EXPECT_TRUE(scanPage(back.pages[0], {kWebLink}, forms, glyphs).marks.empty());
  EXPECT_EQ(scanPage(back.pages[0], {kGrey}, forms, glyphs).marks.size(), 1u);
}

TEST(PdfFinisher, BookmarksNestByLevel) {
  // h1 A, h2 B, h2 C, h3 D, h1 E, and h3 F right under E.
  const std::vector<std::pair<int, std::string>> headings = {{1, "A"}, {2, "B"}, {2, "C"}, {3, "D"}, {1, "E <x> & y"}, {3, "F"}};
  std::string content, marks;
  for (std::size_t i = 0; i < headings.size(); ++i) {
    // Every heading needs a colour of its own, because the colour is the only thing linking the
    // painted rectangle to its H record.
    const Mark mark = 0x101010 + static_cast<Mark>(i);
    content += markRect(mark, 54, 50 + 100.0 * i, 400, 20);
    char line[80];
    std::snprintf(line, sizeof line, "H\t%06x\t%d\t%s\n", mark, headings[i].first, headings[i].second.c_str());
    marks += line;
  }
  FinishOptions options;
  options.marks = readPageMarks(marks);
  ReadBack back(finished(printedPdf({content}), options).pdf);
  EXPECT_EQ(back.pdf.getRoot().getKey("/PageMode").getName(), "/UseOutlines");
  QPDFOutlineDocumentHelper outline(back.pdf);
  // A std::function rather than auto, so that the lambda can call itself. Writes each title, its
  // children in braces if it has some, then a semicolon.
  std::function<std::string(std::vector<QPDFOutlineObjectHelper>)> shape = [&](std::vector<QPDFOutlineObjectHelper> items) {
    std::string text;
    for (QPDFOutlineObjectHelper& item : items) {
      text += item.getTitle();
      std::vector<QPDFOutlineObjectHelper> kids = item.getKids();
      if (!kids.empty()) text += "{" + shape(kids) + "}";
      text += ";";
    }
    return text;
  };
  // D at level 3 goes under C, the last level 2 heading. F skips a level and still goes straight
  // under E, with no empty entry between. The title with < and & comes back exactly as written in
  // the record.
  EXPECT_EQ(shape(outline.getTopLevelOutlines()), "A{B;C{D;};};E <x> & y{F;};");
  // Each goes to its heading.
  QPDFOutlineObjectHelper d = outline.getTopLevelOutlines()[0].getKids()[1].getKids()[0];
  // D is heading number 3, painted at top 50 + 300 = 350, so its destination is 842 - 350 + 8 =
  // 500.
  EXPECT_NEAR(d.getDest().getArrayItem(3).getNumericValue(), 842 - 350 + 8, 0.01);
}

TEST(PdfFinisher, TwoThousandPagesOfLinksAndHeadings) {
  constexpr int kPages = 2000;
  std::vector<std::string> contents;
  std::string marks;
  char line[80];
  for (int i = 0; i < kPages; ++i) {
    // Headings take even offsets and links the odd ones after them, so no colour is used for two
    // things. The highest offset is 3999, which still fits the six hex digits of a record.
    const Mark heading = 0x100000 + 2 * i, link = heading + 1;
    contents.push_back(markRect(heading, 54, 60, 400, 20) + markRect(link, 300, 500, 200, 14) +
                       markRect(link, 54, 518, 80, 14));
    std::snprintf(line, sizeof line, "H\t%06x\t%d\tPart %d\nI\t%06x\t%06x\n", heading, 1 + i % 3, i, link,
                  0x100000 + 2 * ((i + 1000) % kPages));
    marks += line;
  }
  testing::PrintedFont font;
  // printedPdf embeds the font once for each page, so the real one would make an input of over a
  // gigabyte.
  font.program = "x";
  FinishOptions options;
  options.marks = readPageMarks(marks);
  std::string error;
  const std::optional<Finished> result = finishPdf(printedPdf(contents, font), options, error);
  ASSERT_TRUE(result) << error;
  // Each page paints its link in two pieces, which makes 4000 annotations from 2000 records.
  EXPECT_EQ(result->linkPieces, 2 * kPages);
  EXPECT_EQ(result->bookmarks, kPages);
  ReadBack back(result->pdf);
  ASSERT_EQ(back.pages.size(), std::size_t(kPages));
  // The link on page index 1500 targets heading (1500 + 1000) % 2000 = 500.
  QPDFObjectHandle dest = back.annotations(1500)[0].getKey("/Dest");
  EXPECT_EQ(back.pageOf(dest.getArrayItem(0)), 500);
}

// The text of the page-number line of each page, read through the font's ToUnicode.
std::vector<std::string> pageNumberTexts(ReadBack& back) {
  std::vector<std::string> texts;
  for (QPDFObjectHandle page : back.pages) {
    std::string content;
    Pl_String sink("content", nullptr, content);
    QPDFPageObjectHelper(page).pipeContents(&sink);
    QPDFObjectHandle font = page.getKey("/Resources").getKey("/Font").getKey("/WrenNumberFont");
    GlyphTexts map;
    readToUnicode(streamText(font.getKey("/ToUnicode")), map);
    std::string text;
    // Starts at the place where the number font is selected, so text shown earlier on the page is
    // not read. If the name is missing, the searches give npos and the text stays empty.
    std::size_t at = content.find("/WrenNumberFont");
    const std::size_t end = content.find("TJ", at);
    // Reads the first four hex digits after each <, one two-byte glyph id, so it counts on the
    // finisher writing one glyph per string in the TJ array.
    for (at = content.find('<', at); at < end; at = content.find('<', at + 1)) {
      const auto glyph = static_cast<std::uint16_t>(std::stoul(content.substr(at + 1, 4), nullptr, 16));
      // Narrowing to char is enough for the digits, spaces and slash of a page number.
      for (char16_t c : map[glyph]) text.push_back(static_cast<char>(c));
    }
    texts.push_back(text);
  }
  return texts;
}

TEST(PdfFinisher, PageNumbersOnEveryPage) {
  const std::string text = testing::showGlyphs(testing::shapedGlyphs("Some text"), 54, 80);
  FinishOptions options;
  options.info.title = "Field notes";
  ReadBack back(finished(printedPdf({text, text, text}), options).pdf);
  EXPECT_EQ(pageNumberTexts(back), (std::vector<std::string>{"1 / 3", "2 / 3", "3 / 3"}));
  // Printing only some pages keeps their numbers in the whole document.
  options.pageRanges = {{1, 1}};
  ReadBack second(finished(printedPdf({text, text, text}), options).pdf);
  // The range counts from 0 and includes both ends, so {1, 1} keeps just the second page, and the
  // total still says 3.
  EXPECT_EQ(pageNumberTexts(second), (std::vector<std::string>{"2 / 3"}));
  options.pageRanges = {};
  options.pageNumbers = false;
  ReadBack without(finished(printedPdf({text}), options).pdf);
  EXPECT_FALSE(without.pages[0].getKey("/Resources").getKey("/Font").hasKey("/WrenNumberFont"));
}

TEST(PdfFinisher, WidthsWebKitGaveGlyphsItDidNotShowAreNotKept) {
  // WebKit's /W runs of one width span glyphs it did not use, with that width.
  testing::PrintedFont font;
  // One run giving glyphs 0 to 3000 the width 633, far more glyphs than the page shows.
  font.widths = "[0 3000 633]";
  FinishOptions options;
  // Page numbers stay on here: they bring in the slash, a glyph that the page's own text "Some"
  // does not use.
  ReadBack back(finished(printedPdf({testing::showGlyphs(testing::shapedGlyphs("Some"), 54, 80)}, font), options).pdf);
  QPDFObjectHandle type0 = back.pages[0].getKey("/Resources").getKey("/Font").getKey("/WrenNumberFont");
  GlyphWidths widths;
  readWidths(type0.getKey("/DescendantFonts").getArrayItem(0).getKey("/W"), widths);
  EXPECT_EQ(widths[static_cast<std::uint16_t>(testing::shapedGlyphs("S")[0])], 633);  // shown: WebKit's
  // A glyph with no entry would read as 0 through operator[] and fail the check below.
  const double slash = widths[static_cast<std::uint16_t>(testing::shapedGlyphs("/")[0])];
  EXPECT_NEAR(slash, 336.9, 0.5) << "the page number's slash: the font's own advance";
}

// Every font program object of the file.
std::vector<QPDFObjectHandle> fontPrograms(ReadBack& back) {
  std::vector<QPDFObjectHandle> programs;
  for (QPDFObjectHandle o : back.pdf.getAllObjects()) {
    // Adds one entry per font descriptor, so a count of 1 shows that the descriptors were merged
    // as well as the programs.
    if (o.isDictionary() && o.getKey("/Type").isNameAndEquals("/FontDescriptor")) programs.push_back(o.getKey("/FontFile2"));
  }
  return programs;
}

TEST(PdfFinisher, EachFontOnceAndSubset) {
  const std::string text = testing::showGlyphs(testing::shapedGlyphs("Some text"), 54, 80);
  // Both pages carry a full copy of the font, so the input holds two whole programs.
  const std::string printed = printedPdf({text, text});
  FinishOptions options;
  options.pageNumbers = false;
  ReadBack back(finished(printed, options).pdf);
  std::vector<QPDFObjectHandle> programs = fontPrograms(back);
  ASSERT_EQ(programs.size(), 1u);
  EXPECT_LT(programs[0].getStreamData()->getSize(), 60000u);  // the whole font is about 750 kB
  // The same object number on both pages means the entire font dictionary is shared, not only the
  // program inside it.
  EXPECT_EQ(back.pages[0].getKey("/Resources").getKey("/Font").getKey("/F1").getObjGen(),
            back.pages[1].getKey("/Resources").getKey("/Font").getKey("/F1").getObjGen());
  EXPECT_LT(back.bytes.size(), printed.size() / 20);
}

TEST(PdfFinisher, AFontTheSubsetterRefusesIsKeptWholeAndOnce) {
  testing::PrintedFont font;
  // These bytes are no font, so they cannot be subset, but they are equal on both pages and can
  // still be merged. That is why the count of fonts kept whole is 1 and not 2.
  font.program = std::string(5000, 'x');
  FinishOptions options;
  std::string error;
  std::optional<Finished> result = finishPdf(printedPdf({"", ""}, font), options, error);
  ASSERT_TRUE(result) << error;
  EXPECT_EQ(result->fontsKeptWhole, 1);
  ReadBack back(result->pdf);
  std::vector<QPDFObjectHandle> programs = fontPrograms(back);
  ASSERT_EQ(programs.size(), 1u);
  EXPECT_EQ(programs[0].getStreamData()->getSize(), 5000u);
}

TEST(PdfFinisher, LigaturesReadAsTheirLetters) {
  const std::vector<unsigned> glyphs = testing::shapedGlyphs("field");
  // Also guards the indexing below, which needs exactly four glyphs: the ligature, e, l and d.
  ASSERT_EQ(glyphs.size(), 4u) << "DejaVu Sans draws fi with one glyph";
  char cmap[400];
  // As WebKit writes it: the ligature glyph stands for U+FB01.
  std::snprintf(cmap, sizeof cmap, "begincmap\n4 beginbfchar\n<%04X> <FB01>\n<%04X> <0065>\n<%04X> <006C>\n<%04X> <0064>\nendbfchar\nendcmap\n",
                glyphs[0], glyphs[1], glyphs[2], glyphs[3]);
  // With the empty string printedPdf leaves /ToUnicode out, so the second round checks that the
  // finisher works out the letters without a CMap to start from.
  for (const std::string& toUnicode : {std::string(cmap), std::string()}) {
    testing::PrintedFont font;
    font.toUnicode = toUnicode;
    FinishOptions options;
    options.pageNumbers = false;
    ReadBack back(finished(printedPdf({testing::showGlyphs(glyphs, 54, 80)}, font), options).pdf);
    QPDFObjectHandle type0 = back.pages[0].getKey("/Resources").getKey("/Font").getKey("/F1");
    GlyphTexts texts;
    readToUnicode(streamText(type0.getKey("/ToUnicode")), texts);
    EXPECT_EQ(texts[static_cast<std::uint16_t>(glyphs[0])], u"fi") << (toUnicode.empty() ? "without a CMap" : "from U+FB01");
  }
}

TEST(PdfFinisher, DocumentInformation) {
  FinishOptions options;
  // Filled by position: title, author, keywords, creator, language. The first four are looked up
  // in the trailer's /Info, the language in the document catalog as /Lang.
  options.info = {"Field notes", "Ada Lovelace, Charles Babbage", "survey, field", "Wrenfold Markdown 15.02", "en-GB"};
  ReadBack back(finished(printedPdf({""}), options).pdf);
  QPDFObjectHandle info = back.pdf.getTrailer().getKey("/Info");
  EXPECT_EQ(info.getKey("/Title").getUTF8Value(), "Field notes");
  EXPECT_EQ(info.getKey("/Author").getUTF8Value(), "Ada Lovelace, Charles Babbage");
  EXPECT_EQ(info.getKey("/Keywords").getUTF8Value(), "survey, field");
  EXPECT_EQ(info.getKey("/Creator").getUTF8Value(), "Wrenfold Markdown 15.02");
  EXPECT_EQ(back.pdf.getRoot().getKey("/Lang").getUTF8Value(), "en-GB");
}

TEST(PdfFinisher, WhatIsNoPdfFailsWithAReason) {
  testing::PrintedFont font;
  // Keeps the file short, since the loop below runs the finisher once for every seven bytes of it.
  font.program = "not a font";
  const std::string whole = printedPdf({markRect(kWebLink, 1, 1, 5, 5)}, font);
  // An empty input, plain text, and a header and end marker with no objects between them.
  for (const std::string& bad : {std::string(), std::string("not a pdf"), std::string("%PDF-1.4\n%%EOF")}) {
    std::string error;
    EXPECT_FALSE(finishPdf(bad, {}, error)) << bad;
    EXPECT_FALSE(error.empty());
  }
  // Cut anywhere: finished (qpdf recovers what it can) or refused, never a crash.
  for (std::size_t length = 0; length < whole.size(); length += 7) {
    std::string error;
    // The result is ignored on purpose. An exception that escaped finishPdf would fail the test.
    finishPdf(whole.substr(0, length), {}, error);
  }
}

TEST(PageMarks, ReadsRecordsAndSkipsTheRest) {
  const PageMarks marks = readPageMarks(
      "L\t0a0b0c\tmailto:a@b.c\nI\t000001\tffffff\nH\t123456\t3\tA\ttab\nL\tzzzzzz\thttp://x\nH\t123456\t7\tNo\n"
      "L\t0a0b0c\t\nI\t000001\nX\t000001\t2\n\nL\t0a0b0c0\thttp://x");
  ASSERT_EQ(marks.links.size(), 2u);
  EXPECT_EQ(marks.links[0].mark, 0x0a0b0cu);
  EXPECT_EQ(marks.links[0].uri, "mailto:a@b.c");
  EXPECT_EQ(marks.links[1].target, 0xffffffu);
  ASSERT_EQ(marks.headings.size(), 1u);
  EXPECT_EQ(marks.headings[0].level, 3);
  // The title is all that follows the third tab, so a tab inside it is kept.
  EXPECT_EQ(marks.headings[0].title, "A\ttab");
}

TEST(FontTables, ToUnicodeSectionsAndLigatures) {
  GlyphTexts texts;
  // A bfrange with one text counts up from it, so 0x20 to 0x22 become A, B, C. With an array each
  // glyph has its own text, and <0066006C> is two UTF-16 units, "fl".
  readToUnicode("2 beginbfchar <0003> <0020> <0010> <FB03> endbfchar\n"
                "2 beginbfrange <0020> <0022> <0041> <0030> <0031> [<0066006C> <00E9>] endbfrange",
                texts);
  const GlyphTexts expected = {{3, u" "}, {0x10, u"\uFB03"}, {0x20, u"A"}, {0x21, u"B"}, {0x22, u"C"}, {0x30, u"fl"}, {0x31, u"\u00E9"}};
  EXPECT_EQ(texts, expected);
  GlyphTexts again;
  // Writing the map and reading it again must lose nothing, including texts of more than one
  // letter.
  readToUnicode(toUnicodeCMap(texts), again);
  EXPECT_EQ(again, expected);
  EXPECT_EQ(spellLigatures(u"\uFB00\uFB01\uFB02\uFB03\uFB04x"), u"fffiflffifflx");
  GlyphWidths widths;
  // Covers both forms of /W: a first glyph with a list of widths, and a first and last glyph
  // sharing one width.
  readWidths(QPDFObjectHandle::parse("[1 [500 600] 10 12 250 20 [1.5]]"), widths);
  EXPECT_EQ(widths, (GlyphWidths{{1, 500}, {2, 600}, {10, 250}, {11, 250}, {12, 250}, {20, 1.5}}));
  GlyphWidths back;
  readWidths(widthsArray(widths), back);
  EXPECT_EQ(back, widths);
  // Another copy of the font that did not use glyph 2 gives it zero.
  readWidths(QPDFObjectHandle::parse("[1 [500 0 0]]"), back);
  // Glyph 2 keeps its 600, because a zero does not replace a width already known. Glyph 3 had
  // none, so its zero is stored.
  EXPECT_EQ(back, (GlyphWidths{{1, 500}, {2, 600}, {3, 0}, {10, 250}, {11, 250}, {12, 250}, {20, 1.5}}));
}

}  // namespace
}  // namespace wren::pdf
