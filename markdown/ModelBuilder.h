#pragma once
// Document values made by hand, for tests and tools: each call stores what it is given in
// the builder's storage and returns a value that refers to it. The values stay valid while
// the builder or any Markdown made by `document` lives.

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "markdown/Model.h"

namespace wren::md {

class ModelBuilder {
 public:
  ModelBuilder();
  ~ModelBuilder();
  ModelBuilder(const ModelBuilder&) = delete;
  ModelBuilder& operator=(const ModelBuilder&) = delete;

  Inline text(std::string_view text);
  Inline code(std::string_view text);
  Inline html(std::string_view html);
  Inline math(std::string_view latex, bool display = false);
  // emphasis, strong or strikethrough
  Inline container(Inline::Kind kind, const std::vector<Inline>& children);
  Inline link(std::string_view destination, std::string_view title, const std::vector<Inline>& content);
  Inline image(std::string_view source, std::string_view title, const std::vector<Inline>& alt);
  static Inline footnoteReference(int number);
  static Inline softBreak();
  static Inline hardBreak();

  Block paragraph(const std::vector<Inline>& inlines);
  Block heading(int level, const std::vector<Inline>& inlines);
  Block blockQuote(const std::vector<Block>& children);
  Block codeBlock(std::string_view language, std::string_view text);
  Block htmlBlock(std::string_view html);
  Block mathBlock(std::string_view latex);
  static Block thematicBreak();
  MarkdownListItem item(const std::vector<Block>& blocks, std::optional<bool> checked = std::nullopt);
  Block list(bool ordered, long start, bool tight, const std::vector<MarkdownListItem>& items);
  Block table(const std::vector<TableAlignment>& alignments, const std::vector<std::vector<Inline>>& header,
              const std::vector<std::vector<std::vector<Inline>>>& rows);
  Footnote footnote(int number, const std::vector<Block>& blocks);

  // A document of these blocks and footnotes, sharing the builder's storage.
  Markdown document(const std::vector<Block>& blocks, const std::vector<Footnote>& footnotes = {});

 private:
  std::shared_ptr<struct DocumentStorage> storage_;
};

}  // namespace wren::md
