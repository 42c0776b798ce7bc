/*
 * Recognises autolinks in angle brackets and turns bare web and e-mail addresses in finished text
 * into link values. For the bare ones, linkifyTexts passes each text value through the cheap
 * mayHoldAutolink test and then to linkifyText, which asks ExtendedAutolinkFinder for one match
 * after another, trims the tail and checks what is left. The finder remembers the runs it has
 * scanned, so trying many start positions does not read the same bytes again and again. Link texts
 * are views of the original text; only targets that differ from it are stored in the arena.
 */
#include "markdown/Autolinks.h"

#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif


#include "markdown/ByteClasses.h"
#include "markdown/ModelAccess.h"
#include "markdown/URI.h"
#include "markdown/UnicodeClasses.h"

namespace wren::md {

const char* const kAutolinkURIPattern = "^[A-Za-z][A-Za-z0-9.+-]{1,31}:[^<>\\x00-\\x20]*$";
const char* const kAutolinkEmailPattern =
    "^[a-zA-Z0-9.!#$%&'*+/=?^_`{|}~-]+@[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?"
    "(?:\\.[a-zA-Z0-9](?:[a-zA-Z0-9-]{0,61}[a-zA-Z0-9])?)*$";
// The lookbehind is a double negative: it fails only when there is a character before the match
// and it is not white space, "*", "_", "~" or "(". The start of the text therefore passes.
const char* const kExtendedAutolinkPattern =
    "(?<![^\\s*_~(])(?:(?:(?:https?|ftp)://|www\\.)[^\\s<]+|[A-Za-z0-9._+-]+@[A-Za-z0-9_-]+(?:\\.[A-Za-z0-9_-]+)+)";

namespace {

constexpr std::size_t npos = std::string_view::npos;

unsigned char at(std::string_view s, std::size_t i) { return static_cast<unsigned char>(s[i]); }
bool isAlnum(unsigned char c) { return isASCIILetter(c) || isDigit(c); }

bool isEmailLocalChar(unsigned char c) {
  if (isAlnum(c)) return true;
  switch (c) {
    case '.': case '!': case '#': case '$': case '%': case '&': case '\'': case '*': case '+':
    case '/': case '=': case '?': case '^': case '_': case '`': case '{': case '|': case '}':
    case '~': case '-':
      return true;
    default:
      return false;
  }
}

// [A-Za-z0-9._+-]
bool isExtendedLocalChar(unsigned char c) { return isAlnum(c) || c == '.' || c == '_' || c == '+' || c == '-'; }
// [A-Za-z0-9_-]
bool isExtendedDomainChar(unsigned char c) { return isAlnum(c) || c == '_' || c == '-'; }

}  // namespace

bool isAutolinkURI(std::string_view c) {
  if (c.empty() || !isASCIILetter(at(c, 0))) return false;
  std::size_t j = 1;
  while (j < c.size() && (isAlnum(at(c, j)) || c[j] == '.' || c[j] == '+' || c[j] == '-')) ++j;
  // j - 1 counts the scheme's characters after its first letter, so a scheme is 2 to 32 long:
  // "ab:" passes and "a:b" does not.
  if (j - 1 < 1 || j - 1 > 31 || j >= c.size() || c[j] != ':') return false;
  for (std::size_t k = j + 1; k < c.size(); ++k) {
    const unsigned char b = at(c, k);
    if (b <= 0x20 || b == '<' || b == '>') return false;
  }
  return true;
}

bool isAutolinkEmail(std::string_view c) {
  const std::size_t atSign = c.find('@');
  if (atSign == 0 || atSign == npos) return false;
  for (std::size_t k = 0; k < atSign; ++k)
    if (!isEmailLocalChar(at(c, k))) return false;
  std::size_t k = atSign + 1;
  // Each round takes one label of the domain. A dot at the end starts a round with an empty label,
  // which fails.
  while (true) {
    const std::size_t labelStart = k;
    while (k < c.size() && (isAlnum(at(c, k)) || c[k] == '-')) ++k;
    const std::size_t length = k - labelStart;
    // The pattern's 1 + 61 + 1 characters make the limit of 63; the length is tested first, so k -
    // 1 lies inside the label.
    if (length == 0 || length > 63 || !isAlnum(at(c, labelStart)) || !isAlnum(at(c, k - 1))) return false;
    if (k == c.size()) return true;
    if (c[k] != '.') return false;
    ++k;
  }
}

std::size_t matchAngleAutolink(std::string_view s, std::size_t pos, std::string& destination) {
  std::size_t i = pos + 1;
  while (i < s.size() && s[i] != '>') {
    const unsigned char b = at(s, i);
    if (b <= 0x20 || b == '<') return 0;
    ++i;
  }
  if (i >= s.size()) return 0;
  const std::string_view candidate = s.substr(pos + 1, i - pos - 1);
  destination.clear();
  // The URI test comes first, so "<mailto:a@b>" keeps its own scheme and does not get a second
  // "mailto:".
  if (isAutolinkURI(candidate)) {
    appendNormalizedURI(destination, candidate);
  } else if (isAutolinkEmail(candidate)) {
    destination = "mailto:";
    appendNormalizedURI(destination, candidate);
  } else {
    return 0;
  }
  // Counts both brackets: "<a@b>" at position 0 has its ">" at 4 and gives 5.
  return i + 1 - pos;
}

bool ExtendedAutolinkFinder::lookbehindAllows(std::size_t i) const {
  if (i == 0) return true;
  const unsigned char b = at(s_, i - 1);
  if (b < 0x80) return b == '*' || b == '_' || b == '~' || b == '(' || isUnicodeWhitespace(b);
  // The last byte of a longer UTF-8 sequence does not tell which character it is, so the whole one
  // is decoded backwards.
  return isUnicodeWhitespace(decodeUTF8Before(s_, i));
}

std::size_t ExtendedAutolinkFinder::webMatchEnd(std::size_t i) {
  const std::string_view rest = s_.substr(i);
  std::size_t prefix = 0;
  if (rest.starts_with("http://")) prefix = 7;
  else if (rest.starts_with("https://")) prefix = 8;
  else if (rest.starts_with("ftp://")) prefix = 6;
  else if (rest.starts_with("www.")) prefix = 4;
  if (prefix == 0) return npos;
  const std::size_t from = i + prefix;
  if (!(webStart_ != npos && from >= webStart_ && from < webEnd_)) {
    std::size_t k = from;
    while (k < s_.size()) {
      const unsigned char b = at(s_, k);
      if (b < 0x80) {
        if (b == '<' || isUnicodeWhitespace(b)) break;
        ++k;
      } else {
        std::size_t length = 0;
        if (isUnicodeWhitespace(decodeUTF8At(s_, k, length))) break;
        k += length;
      }
    }
    webStart_ = from;
    webEnd_ = k;
  }
  return webEnd_ > from ? webEnd_ : npos;
}

std::size_t ExtendedAutolinkFinder::emailMatchEnd(std::size_t i) {
  if (!isExtendedLocalChar(at(s_, i))) return npos;
  if (!(localStart_ != npos && i >= localStart_ && i < localEnd_)) {
    std::size_t k = i;
    while (k < s_.size() && isExtendedLocalChar(at(s_, k))) ++k;
    localStart_ = i;
    localEnd_ = k;
  }
  // "@" is not a local-part byte, so a match needs it exactly where the run ends; no shorter local
  // part could work.
  const std::size_t atSign = localEnd_;
  if (atSign >= s_.size() || s_[atSign] != '@') return npos;
  // The domain depends only on where the "@" stands, so all starts in one local part share the
  // result, including npos for a failure.
  if (atPos_ != atSign) {
    atPos_ = atSign;
    std::size_t k = atSign + 1;
    while (k < s_.size() && isExtendedDomainChar(at(s_, k))) ++k;
    domainEnd_ = npos;
    if (k > atSign + 1) {
      // One or more ".label" groups, each taken whole.
      while (k + 1 < s_.size() && s_[k] == '.' && isExtendedDomainChar(at(s_, k + 1))) {
        k += 2;
        while (k < s_.size() && isExtendedDomainChar(at(s_, k))) ++k;
        domainEnd_ = k;
      }
    }
  }
  return domainEnd_;
}

bool ExtendedAutolinkFinder::find(std::size_t from, std::size_t& start, std::size_t& end) {
  for (std::size_t i = from; i < s_.size(); ++i) {
    const unsigned char b = at(s_, i);
    // Both alternatives begin with an ASCII character, so bytes of longer sequences can be skipped
    // without decoding.
    if (b >= 0x80 || !lookbehindAllows(i)) continue;
    std::size_t e = npos;
    if (b == 'h' || b == 'f' || b == 'w') e = webMatchEnd(i);
    if (e == npos) e = emailMatchEnd(i);
    if (e != npos) {
      start = i;
      end = e;
      return true;
    }
  }
  return false;
}

std::string_view trimAutolinkTail(std::string_view t) {
  std::size_t n = t.size();
  bool counted = false;
  std::size_t opens = 0, closes = 0;
  while (n > 0) {
    const char c = t[n - 1];
    switch (c) {
      case '?': case '!': case '.': case ',': case ':': case '*': case '_': case '~': case '\'': case '"':
        --n;
        continue;
      case ')':
        if (!counted) {
          for (std::size_t k = 0; k < n; ++k) {
            if (t[k] == '(') ++opens;
            else if (t[k] == ')') ++closes;
          }
          counted = true;
        }
        if (closes > opens) {
          --n;
          --closes;
          continue;
        }
        return t.substr(0, n);
      case ';': {
        const std::size_t amp = t.substr(0, n - 1).rfind('&');
        if (amp == npos) return t.substr(0, n);
        bool word = true;
        for (std::size_t k = amp + 1; k < n - 1 && word;) {
          std::size_t length = 1;
          word = isUnicodeLetterOrNumber(decodeUTF8At(t, k, length));
          k += length;
        }
        if (!word) return t.substr(0, n);
        n = amp;  // letters, digits, "&" and ";": no parentheses removed
        continue;
      }
      default:
        return t.substr(0, n);
    }
  }
  return t.substr(0, n);
}

namespace {

// Appends the text and links of one text value to `out`; false when nothing was linked.
// The texts are views of `s`, which lies in the document's storage already.
bool linkifyText(std::string_view s, std::vector<Inline>& out, Arena& arena, std::string& destination) {
  ExtendedAutolinkFinder finder(s);
  std::size_t last = 0, from = 0, start = 0, end = 0;
  bool linked = false;
  while (finder.find(from, start, end)) {
    // The search resumes after the whole match, even when it is trimmed or rejected below.
    from = end;
    if (start < last) continue;
    const std::string_view match = s.substr(start, end - start);
    destination.clear();
    std::string_view t;
    // A bare e-mail match cannot contain ":" or "/", so "://" marks a web address.
    if (match.starts_with("www.") || match.find("://") != npos) {
      t = trimAutolinkTail(match);
      std::string_view host;
      if (t.starts_with("www.")) {
        host = t.substr(4);
      } else {
        const std::size_t slash = t.find('/');
        if (slash != npos && slash + 2 <= t.size()) host = t.substr(slash + 2);
      }
      if (host.empty()) continue;
      std::size_t length = 0;
      if (!isUnicodeLetterOrNumber(decodeUTF8At(host, 0, length))) continue;
      if (t.starts_with("www.")) destination = "http://";
      appendNormalizedURI(destination, t);
    } else {
      t = match;
      while (!t.empty() && t.back() == '.') t.remove_suffix(1);
      // An address ending in "-" or "_" is rejected outright, not shortened.
      if (t.empty() || t.back() == '-' || t.back() == '_' || t.find('@') == npos) continue;
      destination = "mailto:";
      destination += t;
    }
    if (start > last) out.push_back(ModelAccess::text(Inline::Kind::text, s.substr(last, start - last)));
    Inline* content = arena.allocate<Inline>(1);
    *content = ModelAccess::text(Inline::Kind::text, t);
    LinkTarget* target = arena.allocate<LinkTarget>(1);
    // `destination` is a reused buffer, so its bytes must be stored unless they equal the text,
    // whose view can serve as the target.
    ModelAccess::setTarget(*target, destination == t ? t : arena.store(destination), {});
    target->children = content;
    out.push_back(ModelAccess::target(Inline::Kind::link, target, 1));
    last = start + t.size();
    linked = true;
  }
  // Nothing has been added to `out` in this case, so the caller can append the original value
  // instead.
  if (!linked) return false;
  if (last < s.size()) out.push_back(ModelAccess::text(Inline::Kind::text, s.substr(last)));
  return true;
}

}  // namespace

bool mayHoldAutolink(std::string_view s) {
  const char* const begin = s.data();
  const std::size_t n = s.size();
  // "@" decides alone; ":" needs "//" after it and "." needs "www" before it.
  const auto opens = [&](std::size_t i) {
    switch (begin[i]) {
      case '@': return true;
      case ':': return n - i >= 3 && begin[i + 1] == '/' && begin[i + 2] == '/';
      case '.': return i >= 3 && begin[i - 1] == 'w' && begin[i - 2] == 'w' && begin[i - 3] == 'w';
      default: return false;
    }
  };
#ifdef __SSE2__
  // Bit k is set when byte k of the sixteen at `p` may open one.
  const auto candidates = [](const char* p) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('@')), _mm_cmpeq_epi8(v, _mm_set1_epi8(':'))),
        _mm_cmpeq_epi8(v, _mm_set1_epi8('.')))));
  };
  // Shorter texts take the plain loop, since a load of sixteen bytes would run past their end.
  if (n >= 16) {
    std::size_t i = 0;
    // With 20 bytes, one block covers 0 to 15; the final load starts at byte 4 and drops its 12
    // lowest bits, leaving bytes 16 to 19.
    for (; i + 16 <= n; i += 16)
      for (unsigned mask = candidates(begin + i); mask != 0; mask &= mask - 1)
        if (opens(i + static_cast<std::size_t>(__builtin_ctz(mask)))) return true;
    // The last bytes, in the sixteen that end the text (bits of bytes done are dropped).
    if (i < n)
      for (unsigned mask = candidates(begin + n - 16) >> (16 - (n - i)) << (16 - (n - i)); mask != 0; mask &= mask - 1)
        if (opens(n - 16 + static_cast<std::size_t>(__builtin_ctz(mask)))) return true;
    return false;
  }
#endif
  for (std::size_t i = 0; i < n; ++i)
    if (opens(i)) return true;
  return false;
}

void linkifyTexts(std::vector<Inline>& values, std::size_t from, Arena& arena) {
  std::size_t first = from;
  while (first < values.size() &&
         !(values[first].kind == Inline::Kind::text && mayHoldAutolink(values[first].text())))
    ++first;
  // Without a candidate the list is left untouched and nothing is copied.
  if (first == values.size()) return;
  // Kept per thread so that their capacity serves later calls; both are cleared before use.
  thread_local std::vector<Inline> out;
  thread_local std::string destination;
  out.clear();
  for (std::size_t k = first; k < values.size(); ++k) {
    const Inline& item = values[k];
    if (item.kind == Inline::Kind::text && mayHoldAutolink(item.text()) &&
        linkifyText(item.text(), out, arena, destination))
      continue;
    out.push_back(item);
  }
  // Values before `first` stay in place; the rest is replaced by the rebuilt list, which is longer
  // wherever a text was split around its links.
  values.resize(first);
  values.insert(values.end(), out.begin(), out.end());
}

}  // namespace wren::md
