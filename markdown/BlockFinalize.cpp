// What happens to a leaf's text when the leaf is closed: link reference definitions at
// the start of paragraphs, the info string and trailing blank lines of code, trailing
// blank lines of HTML, and the registration of footnote definitions.

#include <algorithm>
#include <cstring>

#include "markdown/BlockParser.h"
#include "markdown/ByteClasses.h"
#include "markdown/Utf8.h"

namespace wren::md {

namespace {

// False when `s`, from its "[", cannot start a definition: the first "]" within reach of
// a label is not followed by ":" and no backslash before it could escape it. Settles the
// usual "[text](url)" paragraph with two memchr calls.
bool mayStartDefinition(std::string_view s) {
  const std::size_t limit = std::min<std::size_t>(s.size(), 1001);
  if (limit < 2) return false;
  const void* found = std::memchr(s.data() + 1, ']', limit - 1);
  std::size_t stop = limit;
  if (found != nullptr) {
    stop = static_cast<std::size_t>(static_cast<const char*>(found) - s.data());
    if (stop + 1 < s.size() && s[stop + 1] == ':') return true;
  }
  return std::memchr(s.data() + 1, '\\', stop - 1) != nullptr;
}

}  // namespace

bool BlockParser::stripReferenceDefinitions(std::string_view& content) {
  std::size_t consumed = 0;
  while (consumed < content.size() && content[consumed] == '[' && mayStartDefinition(content.substr(consumed))) {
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
    node->info = plain ? info : store_->store(unescapeString(toValidUTF8(info)));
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
  // The first definition of a label wins; definitions live only in `footnotes`, or go to
  // the sink.
  if (footnoteLabels.emplace(node->label).second) {
    if (sink_ != nullptr) closedFootnotes_.push_back(node);
    else footnotes.emplace(std::string(node->label), node);
  }
  unlink(node);
}

}  // namespace wren::md
