#pragma once
// The body of a Rich Text document as a flat stream: paragraphs, runs of formatted text,
// hyperlink fields and table rows. However deeply the page nests, groups nest at most three
// deep (field, run, picture), and vertical margins collapse as in CSS.

#include <cstdint>
#include <string>
#include <string_view>

#include "export/RtfStyle.h"

namespace wren::rtf {

struct CharFormat {
  bool bold = false;
  bool italic = false;
  bool strike = false;
  bool underline = false;
  bool mono = false;
  bool math = false;  // the formula font
  std::int8_t script = 0;  // 1 superscript, -1 subscript
  int size = kBodySize;
  int colour = kAuto;
  int background = kAuto;
  std::string_view link;  // the enclosing link's target; empty outside links

  bool operator==(const CharFormat&) const = default;
};

enum class Border : std::uint8_t { none, quote, heading, code, rule };

struct ParagraphFormat {
  int left = 0;
  int right = 0;
  int firstLine = 0;
  char align = 'l';  // l, c, r or j
  int size = kBodySize;
  int colour = kAuto;   // of the block; list markers take it
  int lineSpacing = 0;  // at least this many twips from line to line
  int heading = 0;      // 1-6
  bool inCell = false;
  Border border = Border::none;
  int borderColour = kRule;  // quote: the left border's
  int shading = kAuto;       // quote: the background's
  bool tabStops = false;  // code: stops every four characters
  int list = 0;           // \ls of a list item's first paragraph
  int level = 0;
  std::string_view marker;  // the item's marker as RTF text, for readers without lists
};

class RtfFlow {
 public:
  explicit RtfFlow(std::size_t capacity);

  bool paragraphOpen() const { return open_; }
  void openParagraph(const ParagraphFormat& format);
  // A block starts or ends: the open paragraph is complete, and the space before the next
  // one is at least `margin`.
  void boundary(int margin);

  // Text with white space collapsed, as in HTML.
  void text(const CharFormat& format, std::string_view utf8);
  // Text kept as it is: line feeds become line breaks, tabs tabs. The final line feed of a
  // block never shows; endPreformatted drops it.
  void preformatted(const CharFormat& format, std::string_view utf8);
  void endPreformatted() { pendingLines_ = 0; }
  void lineBreak(const CharFormat& format);
  // A tab, after which white space is dropped as at the start of a line.
  void tab(const CharFormat& format);
  // RTF written as it is inside the run of `format` (a picture, a symbol).
  void raw(const CharFormat& format, std::string_view rtf);
  void bookmark(std::string_view id);

  // A table row: its \trowd definition, then cells (each ended by endCell), then endRow.
  void beginRow(std::string_view definition);
  void endCell();
  void endRow() { out_ += "\\row\n"; }
  void endTable(int margin);

  // The body; no group is left open.
  std::string finish();

 private:
  void enter(const CharFormat& format);
  void closeRun();
  void closeField();
  void endPending();
  void flushSpace();

  std::string out_;
  bool started_ = false;  // a paragraph was written
  bool open_ = false;     // a paragraph takes content
  bool ending_ = false;   // a paragraph's content is complete, its \par not yet written
  int margin_ = 0;
  int paragraphSize_ = kBodySize;
  std::size_t propertiesEnd_ = 0;  // where the open or ending paragraph's properties end

  bool haveFormat_ = false;  // the text written now has currentFormat_
  bool runGroup_ = false;
  CharFormat currentFormat_;
  bool field_ = false;
  std::string_view fieldLink_;

  bool lineStart_ = true;
  bool pendingSpace_ = false;
  CharFormat spaceFormat_;
  std::size_t pendingLines_ = 0;
};

}  // namespace wren::rtf
