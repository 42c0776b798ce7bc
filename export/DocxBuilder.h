#pragma once
// The state of one Word export and the operations that turn the document model into
// WordprocessingML. One builder per export; never shared between threads.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "export/WordExport.h"
#include "markdown/Slugs.h"

namespace wren {

// Downloaded picture bytes keyed by the source text exactly as written in the document.
using RemoteImageMap = std::map<std::string, Bytes>;

// Character formatting carried down through nested inlines.
struct RunStyle {
  bool bold = false;
  bool italic = false;
  bool strikethrough = false;
  bool link = false;
};

struct MediaFile {
  std::string name;
  Bytes data;
};

class DocxBuilder {
 public:
  // What every item of one list shares: its number properties, indents and spacing.
  struct ListLayout {
    std::string numberProperties;
    std::string hanging;
    std::string spacing;
    std::string contextual;
    const char* firstStyle = "ListParagraph";
    bool ordered = false;  // a task item keeps its number beside its box
  };

  DocxBuilder(WordExport::Options options, RemoteImageMap remoteImages);

  // Builds every part and the ZIP archive. Call once.
  Bytes buildPackage(const md::Markdown& document);

  // Body (blocks to paragraphs and tables). Q = quote depth, L = list level.
  void appendBlock(const md::Block& block, int Q, int L, std::string& out);
  std::string paragraphProperties(int Q, int L, const char* style, std::string_view extra) const;

  // Runs, hyperlinks and footnotes.
  std::string runsXML(md::Inlines inlines, RunStyle style);
  // One run holding `text` (tabs and line feeds as their own elements); empty for empty text.
  static std::string textRun(std::string_view text, std::string_view runProperties);
  static void appendTextRun(std::string& out, std::string_view text, std::string_view runProperties);
  std::optional<std::string> linkTarget(const std::string& destination) const;
  std::string hyperlinkRelationship(const std::string& target);
  std::string footnoteRun(int number);

  // Pictures: a drawing run, or an italic text fallback.
  std::string imageRun(const std::string& source, const std::string& alt, const std::string& title);

  // Results of the last build, for tests.
  const std::vector<std::string>& relationships() const { return relationships_; }
  const std::vector<MediaFile>& media() const { return media_; }
  const std::vector<std::string>& numInstances() const { return numInstances_; }
  const std::vector<std::string>& footnoteXML() const { return footnoteXML_; }

 private:
  // Writes a block that has no block children; containers are walked by appendBlock.
  void appendLeafBlock(const md::Block& block, int Q, int L, std::string& out);
  ListLayout startList(const md::MarkdownList& list, int Q, int L);
  // Writes the paragraph that carries an item's number or box; returns how many of the
  // item's blocks that used up (0 or 1).
  std::size_t appendItemHead(const md::MarkdownListItem& item, int Q, int L, const ListLayout& layout,
                             std::string& out);
  void appendTable(const md::MarkdownTable& table, int Q, int L, std::string& out);
  void appendParagraph(md::Inlines inlines, int Q, int L, std::string& out);
  void appendCodeBlock(std::string_view language, std::string_view text, int Q, int L, std::string& out);
  void appendCodeRuns(std::string_view language, std::string_view code, std::string& out);
  void appendFrontMatter(const md::FrontMatter& front, std::string& out);
  // Writes the alert's title; its paragraphs take alertBorder_ until it ends.
  void startAlert(md::AlertKind kind, std::string& out);
  void appendHTMLBlock(std::string_view html, int Q, int L, std::string& out);
  void appendRuns(md::Inlines inlines, RunStyle style, std::string& out);
  void appendInline(const md::Inline& inline_, RunStyle style, std::string& out);
  void closeLink(const md::Inline& link, std::size_t contentStart, std::string& out);
  void appendInlineHTML(std::string_view html, RunStyle style, std::string& out);
  std::optional<Bytes> imageBytes(const std::string& source) const;
  // Page width in twentieths of a point, truncated.
  std::int64_t pageWidthTwips() const;

  WordExport::Options options_;
  RemoteImageMap remoteImages_;
  std::vector<std::string> relationships_;
  std::int64_t nextRelationship_ = 10;
  std::vector<MediaFile> media_;
  std::vector<std::string> numInstances_;
  std::vector<std::string> footnoteXML_;
  std::set<std::int64_t> footnotesWritten_;
  std::unordered_map<std::int64_t, md::Blocks> footnoteBodies_;
  std::int64_t drawingID_ = 1;
  std::int64_t bookmarkID_ = 0;
  md::HeadingSlugger slugger_;
  std::unordered_map<std::string, std::string> hyperlinkIDs_;
  bool insideFootnote_ = false;
  std::string alertBorder_;  // the borders and shading of the alert being written, if any
  // Where the last code block ended: a code block that follows it at once is kept apart.
  const std::string* lastCodeOut_ = nullptr;
  std::size_t lastCodeEnd_ = 0;
};

}  // namespace wren
