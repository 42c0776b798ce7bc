#include "markdown/LinkScanners.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "markdown/ByteClasses.h"
#include "markdown/LinkReference.h"
#include "markdown/URI.h"
#include "markdown/Utf8.h"

namespace wren::md {

namespace {

constexpr std::size_t npos = std::string_view::npos;

unsigned char byteAt(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }


// The angle form: "<...>" without line feeds or unescaped "<". Sets `end` past the ">".
bool angleRaw(std::string_view s, std::size_t pos, std::size_t& end) {
  std::size_t i = pos + 1;
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\\' && i + 1 < s.size()) {
      i += 2;
      continue;
    }
    if (c == '>') {
      end = i + 1;
      return true;
    }
    if (c == '<' || c == '\n') return false;
    ++i;
  }
  return false;
}

// "[", "]" and "\\": the bytes a label scan stops at.
constexpr std::array<bool, 256> kLabelSpecial = [] {
  std::array<bool, 256> t{};
  t['['] = t[']'] = t['\\'] = true;
  return t;
}();

// Byte classes of the bare destination scan; one table lookup per ordinary byte.
enum : unsigned char { kPlain = 0, kOther, kBackslash, kOpen, kClose, kStop };

constexpr std::array<unsigned char, 256> makeDestinationClasses() {
  std::array<unsigned char, 256> t{};
  for (int c = 0; c < 256; ++c) t[static_cast<std::size_t>(c)] = kOther;
  constexpr std::string_view plain =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~:/?#[]@!$'*+,;=";
  for (char c : plain) t[static_cast<unsigned char>(c)] = kPlain;  // what the URI keeps as is
  for (int c = 0; c < 32; ++c) t[static_cast<std::size_t>(c)] = kStop;
  t[' '] = kStop;
  t['\\'] = kBackslash;
  t['('] = kOpen;
  t[')'] = kClose;
  return t;
}
constexpr std::array<unsigned char, 256> kDestinationClasses = makeDestinationClasses();

// Scans a bare destination from `start`; when `memo` is given, records the stretch.
// Returns the end of the raw destination, or npos. `plain` tells whether every byte taken
// is one that needs neither unescaping nor percent-encoding.
std::size_t scanBare(std::string_view s, std::size_t start, DestinationMemo* memo, bool& plain) {
  if (memo) {
    memo->opens.clear();
    memo->pending.clear();
    memo->start = start;
  }
  plain = true;
  std::size_t i = start;
  long depth = 0;
  DestinationMemo::Stop stop = DestinationMemo::Stop::end;
  const std::size_t n = s.size();
  while (i < n) {
    // Plain bytes four at a time (kPlain is 0).
    while (n - i >= 4 && (kDestinationClasses[byteAt(s, i)] | kDestinationClasses[byteAt(s, i + 1)] |
                          kDestinationClasses[byteAt(s, i + 2)] | kDestinationClasses[byteAt(s, i + 3)]) == kPlain) {
      i += 4;
    }
    if (i == n) break;
    const unsigned char c = byteAt(s, i);
    const unsigned char k = kDestinationClasses[c];
    if (k == kPlain) {
      ++i;
      continue;
    }
    if (k == kOther) {
      plain = false;
      ++i;
      continue;
    }
    if (k == kBackslash) {
      plain = false;
      if (i + 1 < n && isASCIIPunctuation(byteAt(s, i + 1))) {
        i += 2;
        continue;
      }
      ++i;
      continue;
    }
    if (k == kOpen) {
      if (memo) {
        memo->pending.push_back(memo->opens.size());
        memo->opens.push_back({i, npos, depth});
      }
      ++depth;
    } else if (k == kClose) {
      if (depth == 0) {
        stop = DestinationMemo::Stop::closeParen;
        break;
      }
      --depth;
      if (memo) {
        memo->opens[memo->pending.back()].match = i;
        memo->pending.pop_back();
      }
    } else {
      stop = DestinationMemo::Stop::space;
      break;
    }
    ++i;
  }
  if (memo) {
    memo->stop = i;
    memo->stopKind = stop;
    memo->depthAtStop = depth;
  }
  if (stop == DestinationMemo::Stop::end) return npos;
  if (i == start && byteAt(s, i) != ')') return npos;
  if (depth != 0) return npos;
  return i;
}

// Answers a bare scan from `start` out of an earlier scan of the same stretch, when
// `start` directly follows a "(" of that stretch. Returns false when it cannot tell.
bool answerFromMemo(const DestinationMemo& memo, std::size_t start, std::size_t& end) {
  if (memo.start == npos || start <= memo.start || start > memo.stop) return false;
  const auto it = std::lower_bound(memo.opens.begin(), memo.opens.end(), start - 1,
                                   [](const DestinationMemo::Open& o, std::size_t p) { return o.pos < p; });
  if (it == memo.opens.end() || it->pos != start - 1) return false;
  if (it->match != npos) {
    end = it->match;  // closed inside the stretch: the scan from here ends at its ")"
    return true;
  }
  switch (memo.stopKind) {
    case DestinationMemo::Stop::end:
      end = npos;
      return true;
    case DestinationMemo::Stop::space:
      // Unclosed here: the scan runs on to the same white space, and succeeds only when
      // every "(" opened after this one was closed again.
      end = (memo.depthAtStop == it->depthBefore + 1 && memo.stop > start) ? memo.stop : npos;
      return true;
    case DestinationMemo::Stop::closeParen:
      return false;  // cannot happen with an unclosed "(" before it
  }
  return false;
}

}  // namespace

void skipSpacesAndNewline(std::string_view s, std::size_t& pos) {
  while (pos < s.size() && isSpaceOrTab(byteAt(s, pos))) ++pos;
  if (pos < s.size() && s[pos] == '\n') {
    ++pos;
    while (pos < s.size() && isSpaceOrTab(byteAt(s, pos))) ++pos;
  }
}

bool skipToLineEnd(std::string_view s, std::size_t& pos) {
  std::size_t i = pos;
  while (i < s.size() && isSpaceOrTab(byteAt(s, i))) ++i;
  if (i == s.size()) {
    pos = i;
    return true;
  }
  if (s[i] == '\n') {
    pos = i + 1;
    return true;
  }
  return false;
}

std::size_t parseLinkLabel(std::string_view s, std::size_t& pos) {
  if (pos + 1 >= s.size() || s[pos] != '[') return 0;
  // The closing bracket must lie within 1001 bytes of the opening one.
  const std::size_t limit = std::min(s.size(), pos + 1001);
  std::size_t i = pos + 1;
  {
    // Most labels hold neither "[" nor "\\": three memchr calls settle them.
    const char* const from = s.data() + i;
    const void* close = std::memchr(from, ']', limit - i);
    const std::size_t stop = close ? static_cast<std::size_t>(static_cast<const char*>(close) - s.data()) : limit;
    if (std::memchr(from, '[', stop - i) == nullptr && std::memchr(from, '\\', stop - i) == nullptr) {
      if (close == nullptr) return 0;
      const std::size_t length = stop + 1 - pos;
      pos = stop + 1;
      return length;
    }
  }
  while (i < limit) {
    const char c = s[i];
    if (!kLabelSpecial[static_cast<unsigned char>(c)]) {
      ++i;
      continue;
    }
    if (c == ']') {
      const std::size_t length = i + 1 - pos;
      pos = i + 1;
      return length;
    }
    if (c == '[') return 0;
    i += (c == '\\') ? 2 : 1;
  }
  return 0;
}

std::optional<std::string_view> scanLinkDestination(std::string_view s, std::size_t& pos, DestinationMemo* memo,
                                                    std::string& changed) {
  if (pos >= s.size()) return std::nullopt;
  std::string_view raw;
  std::size_t end = npos;
  if (s[pos] == '<') {
    if (!angleRaw(s, pos, end)) return std::nullopt;
    raw = s.substr(pos + 1, end - pos - 2);
  } else {
    bool plain = false;
    if (!(memo && answerFromMemo(*memo, pos, end))) end = scanBare(s, pos, memo, plain);
    if (end == npos) return std::nullopt;
    raw = s.substr(pos, end - pos);
    if (plain) {
      pos = end;
      return raw;
    }
  }
  pos = end;
  if (isPlainURI(raw)) return raw;  // the usual case, in one pass
  changed = isValidUTF8(raw) ? normalizeURI(unescapeString(raw)) : normalizeURI(unescapeString(toValidUTF8(raw)));
  return std::string_view(changed);
}

std::optional<std::string> parseLinkDestination(std::string_view s, std::size_t& pos, DestinationMemo* memo) {
  std::string changed;
  const std::optional<std::string_view> d = scanLinkDestination(s, pos, memo, changed);
  if (!d) return std::nullopt;
  return std::string(*d);
}

std::optional<std::string_view> scanLinkTitle(std::string_view s, std::size_t& pos, std::string& changed) {
  if (pos >= s.size()) return std::nullopt;
  const char open = s[pos];
  if (open != '"' && open != '\'' && open != '(') return std::nullopt;
  const char close = open == '(' ? ')' : open;
  const std::size_t from = pos + 1;
  std::size_t i = from;
  bool plain = true;  // no escape or reference to resolve
  while (i < s.size()) {
    const char c = s[i];
    if (c == '\\' && i + 1 < s.size()) {
      plain = false;
      i += 2;
      continue;
    }
    if (c == close || (open == '(' && c == '(')) break;
    plain = plain && c != '&';
    ++i;
  }
  if (i >= s.size() || s[i] != close) return std::nullopt;
  pos = i + 1;
  const std::string_view raw = s.substr(from, i - from);
  if (plain && isValidUTF8(raw)) return raw;
  changed = unescapeString(toValidUTF8(raw));
  return std::string_view(changed);
}

std::optional<std::string> parseLinkTitle(std::string_view s, std::size_t& pos) {
  std::string changed;
  const std::optional<std::string_view> t = scanLinkTitle(s, pos, changed);
  if (!t) return std::nullopt;
  return std::string(*t);
}

}  // namespace wren::md
