#include <unordered_set>

#include "markdown/BlockConverter.h"
#include "markdown/BlockParser.h"
#include "markdown/InlineParser.h"
#include "markdown/Model.h"

namespace wren::md {

Markdown Markdown::parse(std::string_view text) {
  BlockParser blockParser;
  BlockNode* doc = blockParser.parse(text);

  std::unordered_set<std::string> footnoteLabels;
  footnoteLabels.reserve(blockParser.footnotes.size());
  for (const auto& entry : blockParser.footnotes) footnoteLabels.insert(entry.first);

  InlineParser inlineParser(blockParser.references, std::move(footnoteLabels));
  BlockConverter converter(inlineParser);

  Markdown result;
  result.blocks = converter.convert(doc->children);

  // Converting a footnote can reference further footnotes, which the inline parser
  // appends to the same order list: re-read its length at every step.
  for (std::size_t i = 0; i < inlineParser.footnoteOrder().size(); ++i) {
    const std::string label = inlineParser.footnoteOrder()[i];
    const auto definition = blockParser.footnotes.find(label);
    if (definition == blockParser.footnotes.end()) continue;
    result.footnotes.push_back({static_cast<int>(i + 1), converter.convert(definition->second->children)});
  }
  return result;
}

}  // namespace wren::md
