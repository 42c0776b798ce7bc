/*
 * Prepares text and raw HTML for the XML of a Word document. Escaping and bookmark names work on
 * UTF-8 bytes in one pass, while HTML is read by plain scanning, without building a tree. Visible
 * text goes through a chain of small passes whose order matters, and is then tidied line by line;
 * picture sources come from a separate scan over the untouched HTML. The functions keep no state
 * between calls. ICU is used for counting characters, and only when a byte count would not be
 * exact.
 */
#include "export/DocxText.h"

#include <unicode/ubrk.h>
#include <unicode/utext.h>

#include <memory>

#include "markdown/LinkReference.h"

namespace wren {

namespace {

bool isAsciiSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Bytes from 0x80 up count as word characters, so a non-ASCII letter touching "img" or "src"
// prevents a match just as an ASCII letter does.
bool isWordByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c >= 0x80;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Only `s` is folded, so `word` must be given in lower case. Testing `at` first keeps the unsigned
// subtraction from wrapping.
bool startsWithNoCase(std::string_view s, std::size_t at, std::string_view word) {
  if (at > s.size() || s.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i)
    if (lower(s[at + i]) != word[i]) return false;
  return true;
}

// Matches `\bsrc\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s>]+))` at `at`; on success stores the
// value and the end of the match.
bool matchSource(std::string_view s, std::size_t at, std::string& value, std::size_t& end) {
  // Reads the byte before `at`, so `at` must be at least 1; imageSources starts four bytes after a
  // '<'.
  if (isWordByte(static_cast<unsigned char>(s[at - 1])) || !startsWithNoCase(s, at, "src")) return false;
  std::size_t k = at + 3;
  while (k < s.size() && isAsciiSpace(static_cast<unsigned char>(s[k]))) ++k;
  if (k >= s.size() || s[k] != '=') return false;
  ++k;
  while (k < s.size() && isAsciiSpace(static_cast<unsigned char>(s[k]))) ++k;
  if (k >= s.size()) return false;
  // Without a closing quote, control falls through to the unquoted form and the quote becomes part
  // of the value: `src="a b` yields `"a`.
  if (s[k] == '"' || s[k] == '\'') {
    const std::size_t close = s.find(s[k], k + 1);
    if (close != std::string_view::npos) {
      value = std::string(s.substr(k + 1, close - k - 1));
      end = close + 1;
      return true;
    }
  }
  std::size_t j = k;
  while (j < s.size() && s[j] != '>' && !isAsciiSpace(static_cast<unsigned char>(s[j]))) ++j;
  if (j == k) return false;
  value = std::string(s.substr(k, j - k));
  end = j;
  return true;
}

// Replaces every <br>, <br/>, <br /> (any case) with a line feed.
std::string breaksToLineFeeds(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    // A break with attributes does not match and is copied unchanged; tagsToSpaces later turns it
    // into a space.
    if (s[i] == '<' && startsWithNoCase(s, i + 1, "br")) {
      std::size_t k = i + 3;
      while (k < s.size() && isAsciiSpace(static_cast<unsigned char>(s[k]))) ++k;
      if (k < s.size() && s[k] == '/') ++k;
      if (k < s.size() && s[k] == '>') {
        out.push_back('\n');
        i = k + 1;
        continue;
      }
    }
    out.push_back(s[i++]);
  }
  return out;
}

std::string withoutComments(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    const std::size_t open = s.find("<!--", i);
    if (open == std::string_view::npos) break;
    // The search starts after the opening mark, so its own dashes cannot close it. For
    // "a<!--b-->c", open is 1, close is 6 and copying resumes at 9, giving "ac". A comment that is
    // never closed stays in the text.
    const std::size_t close = s.find("-->", open + 4);
    if (close == std::string_view::npos) break;
    out.append(s.substr(i, open - i));
    i = close + 3;
  }
  out.append(s.substr(i));
  return out;
}

// Replaces every `<[^>]+>` with one space.
std::string tagsToSpaces(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (i < s.size()) {
    // At least one character must stand between the brackets, so "<>" is kept as text. A '<' with
    // no later '>' ends the loop, and the rest is copied as it is.
    if (s[i] == '<' && i + 1 < s.size() && s[i + 1] != '>') {
      const std::size_t close = s.find('>', i + 1);
      if (close == std::string_view::npos) break;
      out.push_back(' ');
      i = close + 1;
      continue;
    }
    out.push_back(s[i++]);
  }
  out.append(s.substr(i));
  return out;
}

}  // namespace

void appendXmlEscaped(std::string& out, std::string_view text) {
  std::size_t plainStart = 0;
  // Plain stretches are copied in one piece; `plainStart` marks the first byte not yet written or
  // dropped.
  auto flush = [&](std::size_t upTo) { out.append(text.substr(plainStart, upTo - plainStart)); };
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const char* replacement = nullptr;
    std::size_t skip = 1;
    if (c == '"') {
      replacement = "&quot;";
    } else if (c == '&') {
      replacement = "&amp;";
    } else if (c == '<') {
      replacement = "&lt;";
    } else if (c == '>') {
      replacement = "&gt;";
    } else if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
      replacement = "";
    } else if (c == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
               (static_cast<unsigned char>(text[i + 2]) & 0xFE) == 0xBE) {
      replacement = "";  // U+FFFE and U+FFFF
      skip = 3;
    } else {
      continue;
    }
    flush(i);
    out.append(replacement);
    // Leaves `i` on the last byte of what was replaced, since the loop adds one more. A three-byte
    // sequence at 5 gives i = 7 and plainStart = 8.
    i += skip - 1;
    plainStart = i + 1;
  }
  flush(text.size());
}

std::string xmlEscaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  appendXmlEscaped(out, text);
  return out;
}

// Each round adds exactly one ASCII byte, so the limit of 40, which is also Word's limit for
// bookmark names, is never exceeded and cannot cut a sequence in half. "Größe 2" becomes
// "_Gr__e_2", and empty text gives "_". closeLink builds its anchors with this, so a bookmark must
// get its name by the same rule to be reached.
std::string bookmarkName(std::string_view text) {
  std::string name = "_";
  for (std::size_t i = 0; i < text.size() && name.size() < 40;) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    name.push_back(alnum ? static_cast<char>(c) : '_');
    // One underscore per scalar: skip the continuation bytes of a multi-byte sequence.
    ++i;
    while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
  }
  return name;
}

std::vector<std::string> imageSources(std::string_view html) {
  std::vector<std::string> sources;
  std::size_t pos = 0;
  while (pos < html.size()) {
    const std::size_t open = html.find('<', pos);
    if (open == std::string_view::npos) break;
    // Moving just past the '<' lets the scan go on inside a tag that did not match.
    pos = open + 1;
    if (!startsWithNoCase(html, open + 1, "img")) continue;
    const std::size_t after = open + 4;
    if (after < html.size() && isWordByte(static_cast<unsigned char>(html[after]))) continue;
    for (std::size_t j = after; j < html.size() && html[j] != '>'; ++j) {
      std::string value;
      std::size_t end = 0;
      if (matchSource(html, j, value, end)) {
        sources.push_back(std::move(value));
        // Continues after the value, so a '<' inside it is not taken for another tag. The first
        // match in a tag ends the search there, giving at most one source per tag.
        pos = end;
        break;
      }
    }
  }
  return sources;
}

std::string htmlText(std::string_view html) {
  // Breaks go first, or tagsToSpaces would turn them into spaces. Comments go before tags, because
  // a '>' inside a comment would end the tag match early. Unescaping comes last, so that
  // "&lt;b&gt;" stays visible as "<b>" and is not removed as a tag.
  const std::string text = md::unescapeString(tagsToSpaces(withoutComments(breaksToLineFeeds(html))));
  std::string result;
  std::size_t lineStart = 0;
  // `<=` also admits the empty line after a final line feed, which adds nothing; lineStart then
  // becomes size + 1 and the loop ends.
  while (lineStart <= text.size()) {
    std::size_t lineEnd = text.find('\n', lineStart);
    if (lineEnd == std::string::npos) lineEnd = text.size();
    std::string line;
    std::size_t i = lineStart;
    while (i < lineEnd) {
      while (i < lineEnd && (text[i] == ' ' || text[i] == '\t')) ++i;
      const std::size_t wordStart = i;
      while (i < lineEnd && text[i] != ' ' && text[i] != '\t') ++i;
      if (i > wordStart) {
        if (!line.empty()) line.push_back(' ');
        line.append(text, wordStart, i - wordStart);
      }
    }
    // Empty lines are dropped and separators go only between lines with words, so "a <br><br> b"
    // gives "a\nb" with no line feed at either end.
    if (!line.empty()) {
      if (!result.empty()) result.push_back('\n');
      result += line;
    }
    lineStart = lineEnd + 1;
  }
  return result;
}

std::size_t graphemeCount(std::string_view text, std::size_t cap) {
  // In ASCII text without carriage returns every byte is its own cluster. A carriage return needs
  // the slow path because CR LF counts as one.
  bool simple = true;
  for (unsigned char c : text)
    if (c >= 0x80 || c == '\r') {
      simple = false;
      break;
    }
  if (simple) return std::min(text.size(), cap);

  UErrorCode status = U_ZERO_ERROR;
  UText* ut = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
  // Guards are destroyed in reverse order, so the iterator is closed before the text it reads.
  std::unique_ptr<UText, decltype(&utext_close)> utGuard(ut, utext_close);
  UBreakIterator* it = ubrk_open(UBRK_CHARACTER, "", nullptr, 0, &status);
  std::unique_ptr<UBreakIterator, decltype(&ubrk_close)> itGuard(it, ubrk_close);
  // ICU calls do nothing once `status` holds a failure, so one test covers both opens. The
  // fallback is the byte count, which is never below the number of clusters.
  if (U_FAILURE(status)) return std::min(text.size(), cap);
  ubrk_setUText(it, ut, &status);
  if (U_FAILURE(status)) return std::min(text.size(), cap);
  std::size_t count = 0;
  ubrk_first(it);
  while (count < cap && ubrk_next(it) != UBRK_DONE) ++count;
  return count;
}

}  // namespace wren
