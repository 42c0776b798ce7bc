/*
 * Turns inline trees into plain text, and that text into heading anchors and a document title. An
 * anchor is made in steps: plainText flattens the heading, lowercased and baseId reduce the text
 * to letters, marks, numbers, hyphens and underscores, and unique adds a number to a repeated id.
 * The only state is the slugger's map of ids handed out, so one slugger has to serve a whole
 * document, with its headings passed in document order, for the numbers to come out the same each
 * time.
 */
#include "markdown/Slugs.h"

#include "markdown/FrontMatter.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>
#include <unicode/locid.h>

#include <utility>
#include <vector>

namespace wren::md {

std::string plainText(Inlines inlines) {
  std::string out;
  // Explicit stack of (list, next index) so deep nesting cannot exhaust the call stack.
  std::vector<std::pair<Inlines, std::size_t>> stack{{inlines, 0}};
  while (!stack.empty()) {
    // These references point into the stack, so a push or a pop invalidates them; neither is used
    // after one.
    auto& [list, index] = stack.back();
    if (index == list.size()) {
      stack.pop_back();
      continue;
    }
    // The index moves on before any children are pushed, so the walk resumes after this node once
    // they are done.
    const Inline& node = list[index++];
    switch (node.kind) {
      case Inline::Kind::text:
      case Inline::Kind::code:
        out += node.text();
        break;
      case Inline::Kind::emphasis:
      case Inline::Kind::strong:
      case Inline::Kind::strikethrough:
      case Inline::Kind::link:
      case Inline::Kind::image:
        if (!node.children().empty()) stack.emplace_back(node.children(), 0);
        break;
      // Raw tags add nothing, but text between them is kept: "a <b>c</b>" gives "a c".
      case Inline::Kind::html:
        break;
      case Inline::Kind::math:
        // The source, as GitHub reads it for a heading's anchor: links written for
        // GitHub's pages keep working.
        out += node.text();
        break;
      case Inline::Kind::footnoteReference:
        out += '[';
        out += std::to_string(node.number());
        out += ']';
        break;
      case Inline::Kind::softBreak:
        out += ' ';
        break;
      case Inline::Kind::hardBreak:
        out += '\n';
        break;
    }
  }
  return out;
}

namespace {

std::string lowercased(const std::string& text) {
  bool ascii = true;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
      break;
    }
  }
  // Pure ASCII, the common case, skips the conversion to UTF-16 and back.
  if (ascii) {
    std::string out = text;
    for (char& c : out)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
  }
  // The root locale keeps ids the same on every machine; under Turkish rules "I" would become a
  // dotless letter.
  std::string out;
  icu::UnicodeString::fromUTF8(text).toLower(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

// Expects lowercased text, since ASCII capitals would be dropped like punctuation. Spaces are not
// merged: "a & b" loses the "&" but keeps both spaces, giving "a--b".
std::string baseId(const std::string& lower) {
  std::string id;
  const auto* bytes = reinterpret_cast<const uint8_t*>(lower.data());
  const auto length = static_cast<int32_t>(lower.size());
  int32_t i = 0;
  while (i < length) {
    const int32_t start = i;
    if (bytes[i] < 0x80) {  // ASCII: letters and digits are the only letters, marks and numbers
      const char a = static_cast<char>(bytes[i++]);
      if (a == ' ') id += '-';
      else if (a == '-' || a == '_' || (a >= 'a' && a <= 'z') || (a >= '0' && a <= '9')) id += a;
      continue;
    }
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) continue;  // cannot happen: the text came from ICU or was ASCII
    if (c == ' ') {
      id += '-';
    } else if (c == '-' || c == '_') {
      id += static_cast<char>(c);
    } else if (U_GET_GC_MASK(c) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) {
      // Copies the character's original bytes, from start to where U8_NEXT left i, so nothing is
      // encoded again.
      id.append(lower, static_cast<std::size_t>(start), static_cast<std::size_t>(i - start));
    }
  }
  return id;
}

bool isTrimmable(UChar32 c) { return u_isUWhiteSpace(c) || c == 0x85 || (c >= 0x0A && c <= 0x0D); }

// Works on whole code points, so a multi-byte space such as U+00A0 is removed entirely and no
// character is cut in half.
std::string trimmedUnicode(const std::string& text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const auto length = static_cast<int32_t>(text.size());
  int32_t begin = 0;
  while (begin < length) {
    int32_t next = begin;
    UChar32 c;
    U8_NEXT(bytes, next, length, c);
    if (!isTrimmable(c)) break;
    begin = next;
  }
  // Stops at begin, so text that is all white space gives an empty string.
  int32_t end = length;
  while (end > begin) {
    int32_t previous = end;
    UChar32 c;
    U8_PREV(bytes, 0, previous, c);
    if (!isTrimmable(c)) break;
    end = previous;
  }
  return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin));
}

}  // namespace

std::string HeadingSlugger::baseSlug(const std::string& text) {
  std::string base = baseId(lowercased(text));
  // A heading of punctuation alone, such as "!!!", leaves nothing, and an empty id could not be
  // linked to.
  if (base.empty()) base = "section";
  return base;
}

std::string HeadingSlugger::unique(std::string base) {
  // The stored number is the next suffix for that base: three headings "foo" give "foo", "foo-1"
  // and "foo-2".
  auto [it, inserted] = used_.try_emplace(base, 1);
  if (inserted) return base;
  const int n = it->second;
  // Has to come before the insertion below, which may rehash the map and invalidate the iterator.
  it->second = n + 1;
  std::string candidate = base + "-" + std::to_string(n);
  // Records the suffixed id as a base too, so a later heading that itself reads "foo-1" gets
  // "foo-1-1".
  used_[candidate] = 1;
  return candidate;
}

std::optional<std::string> documentTitle(const Markdown& document) {
  if (const FrontMatter* front = document.frontMatter())
    if (const std::optional<std::string_view> title = front->title()) {
      std::string trimmed = trimmedUnicode(std::string(*title));
      // A blank title in the front matter counts as none, and the headings are tried instead.
      if (!trimmed.empty()) return trimmed;
    }
  for (const Block& block : document.blocks()) {
    if (block.kind != Block::Kind::heading) continue;
    std::string title = trimmedUnicode(plainText(block.inlines()));
    if (!title.empty()) return title;
  }
  return std::nullopt;
}

}  // namespace wren::md
