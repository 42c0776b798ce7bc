// What happens to a leaf's text when the leaf is closed: link reference definitions at
// the start of paragraphs, the info string and trailing blank lines of code, trailing
// blank lines of HTML, and the registration of footnote definitions.

#include "markdown/BlockParser.h"
#include "markdown/ByteClasses.h"
#include "markdown/Utf8.h"

namespace wren::md {

bool BlockParser::stripReferenceDefinitions(std::string_view& content) {
  std::size_t consumed = 0;
  while (consumed < content.size() && content[consumed] == '[') {
    const std::optional<std::size_t> length = parseLinkReferenceDefinition(content.substr(consumed), references);
    if (!length || *length == 0) break;
    consumed += std::min(*length, content.size() - consumed);
  }
  content.remove_prefix(consumed);
  return consumed > 0;
}

void BlockParser::finalizeParagraph(BlockNode* node) {
  const bool stripped = stripReferenceDefinitions(node->content);
  // Empty content can only be left by definitions taken off earlier (a setext underline
  // under definitions only); such a paragraph has nothing to show either.
  if (node->content.empty() || (stripped && trimWhitespaceBytes(node->content).empty())) unlink(node);
}

void BlockParser::finalizeCode(BlockNode* node) {
  std::string_view& content = node->content;
  if (node->fenced) {
    const std::size_t newline = content.find('\n');
    const std::string_view infoLine = content.substr(0, newline);
    // Backslash escapes and character references of the info string; most have none.
    const std::string_view info = trimWhitespaceBytes(infoLine);
    bool plain = isValidUTF8(info);
    for (std::size_t i = 0; plain && i < info.size(); ++i) plain = info[i] != '\\' && info[i] != '&';
    node->info = plain ? info : store_.store(unescapeString(toValidUTF8(info)));
    content.remove_prefix(newline == std::string_view::npos ? content.size() : newline + 1);
    return;
  }
  // Trailing blank lines go; the last line with anything but spaces keeps its own.
  std::size_t i = content.size();
  std::size_t earliestNewline = std::string::npos;
  while (i > 0 && (content[i - 1] == ' ' || content[i - 1] == '\n')) {
    if (content[i - 1] == '\n') earliestNewline = i - 1;
    --i;
  }
  // The byte at `earliestNewline` is that line feed.
  if (earliestNewline != std::string_view::npos) content = content.substr(0, earliestNewline + 1);
}

void BlockParser::finalizeHTML(BlockNode* node) {
  std::string_view& content = node->content;
  std::size_t end = content.size();
  while (end > 0 && (content[end - 1] == ' ' || content[end - 1] == '\n')) --end;
  content = content.substr(0, end);
}

void BlockParser::finalizeFootnote(BlockNode* node) {
  // The first definition of a label wins; definitions live only in `footnotes`.
  footnotes.try_emplace(std::string(node->label), node);
  unlink(node);
}

}  // namespace wren::md
