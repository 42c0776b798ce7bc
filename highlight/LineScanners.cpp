// Scanners of the rules anchored at line starts. `^` matches after every line terminator
// (not only LF), so "lines" here are the matcher's lines, and a rule's own scan may still
// run past them where its pattern allows it (a reference label or a fence's opening line
// stops only at LF).

#include "highlight/RuleScanners.h"

namespace wren::highlight {

namespace {

constexpr std::size_t noMatch = static_cast<std::size_t>(-1);

bool isSpaceOrTab(char16_t c) { return c == u' ' || c == u'\t'; }

std::size_t skipUpToThreeSpaces(Text text, std::size_t i) {
  for (int k = 0; k < 3 && i < text.size() && text[i] == u' '; ++k) ++i;
  return i;
}

std::size_t skipSpacesAndTabs(Text text, std::size_t i) {
  while (i < text.size() && isSpaceOrTab(text[i])) ++i;
  return i;
}

// The end of `.*` from `i`: the next line terminator or the end of the text. `$` always holds
// there, since the character before it is never the CR of a CRLF pair.
std::size_t endOfDotRun(Text text, std::size_t i) {
  while (i < text.size() && !isLineTerminator(text[i])) ++i;
  return i;
}

// Tries `matchAt` at every position where `^` matches, leftmost first, and records the
// non-overlapping matches; `matchAt` answers the match's end or noMatch.
template <class MatchAt>
void scanLineStarts(Text text, Matches& out, MatchAt matchAt) {
  const std::size_t n = text.size();
  std::size_t p = 0;
  while (p <= n) {
    if (matchesLineStart(text, p)) {
      std::size_t end = matchAt(p);
      if (end != noMatch && end > p) {
        out.push_back({p, end});
        p = end;
        continue;
      }
    }
    std::size_t t = p;
    while (t < n && !isLineTerminator(text[t])) ++t;
    if (t >= n) break;
    p = t + 1;
  }
}

bool isLineFeed(Text text, std::size_t i) { return text[i] == u'\n'; }
bool isLabelStop(Text text, std::size_t i) { return text[i] == u']' || text[i] == u'\n'; }

}  // namespace

void scanAtxHeadings(Text text, Matches& out) {
  scanLineStarts(text, out, [text](std::size_t p) {
    std::size_t i = skipUpToThreeSpaces(text, p);
    std::size_t j = i;
    while (j < text.size() && text[j] == u'#' && j - i < 6) ++j;
    if (j == i) return noMatch;
    if (j < text.size() && isSpaceOrTab(text[j])) return endOfDotRun(text, j + 1);
    return matchesLineEnd(text, j) ? j : noMatch;
  });
}

void scanSetextUnderlines(Text text, Matches& out) {
  scanLineStarts(text, out, [text](std::size_t p) {
    std::size_t i = skipUpToThreeSpaces(text, p);
    if (i >= text.size() || (text[i] != u'=' && text[i] != u'-')) return noMatch;
    std::size_t j = i;
    while (j < text.size() && text[j] == text[i]) ++j;
    std::size_t k = skipSpacesAndTabs(text, j);
    return matchesLineEnd(text, k) ? k : noMatch;
  });
}

void scanBlockQuotes(Text text, Matches& out) {
  scanLineStarts(text, out, [text](std::size_t p) {
    std::size_t i = skipUpToThreeSpaces(text, p);
    if (i >= text.size() || text[i] != u'>') return noMatch;
    return endOfDotRun(text, i + 1);
  });
}

void scanListMarkers(Text text, Matches& out) {
  scanLineStarts(text, out, [text](std::size_t p) {
    const std::size_t n = text.size();
    std::size_t i = skipSpacesAndTabs(text, p);
    if (i >= n) return noMatch;
    char16_t c = text[i];
    if (c == u'-' || c == u'*' || c == u'+') {
      return i + 1 < n && isSpaceOrTab(text[i + 1]) ? i + 1 : noMatch;
    }
    // \d{1,9}: decimal digits of any script, counted in code points.
    std::size_t j = i;
    int digits = 0;
    while (j < n && digits < 9) {
      std::size_t length = 0;
      if (!isRegexDigit(codePointAt(text, j, length))) break;
      j += length;
      ++digits;
    }
    if (digits == 0 || j + 1 >= n) return noMatch;
    if ((text[j] == u'.' || text[j] == u')') && isSpaceOrTab(text[j + 1])) return j + 1;
    return noMatch;
  });
}

void scanReferenceDefinitions(Text text, Matches& out) {
  // The label may cross CR and the other terminators, so its end is searched once for all
  // line starts rather than again from each of them.
  ForwardSearch labelEnd(text, isLabelStop);
  scanLineStarts(text, out, [text, &labelEnd](std::size_t p) {
    std::size_t i = skipUpToThreeSpaces(text, p);
    if (i >= text.size() || text[i] != u'[') return noMatch;
    std::size_t c = labelEnd.next(i + 1);
    if (c == i + 1 || c + 1 >= text.size() || text[c] != u']' || text[c + 1] != u':') {
      return noMatch;
    }
    return endOfDotRun(text, c + 2);
  });
}

void scanFencedCode(Text text, Matches& out) {
  ForwardSearch lineFeed(text, isLineFeed);
  scanLineStarts(text, out, [text, &lineFeed](std::size_t p) {
    const std::size_t n = text.size();
    std::size_t i = skipUpToThreeSpaces(text, p);
    if (i >= n || (text[i] != u'`' && text[i] != u'~')) return noMatch;
    const char16_t fence = text[i];
    std::size_t r = 0;
    while (i + r < n && text[i + r] == fence) ++r;
    if (r < 3) return noMatch;
    // The opening line runs to the next LF; without one there is no match at all. With one
    // the match always succeeds (at the latest at the end of the text) and keeps the whole
    // run of fence characters as the group the closer must repeat.
    std::size_t lf = lineFeed.next(i + r);
    if (lf >= n) return noMatch;
    std::size_t q = lf + 1;
    while (q < n) {
      std::size_t u = skipUpToThreeSpaces(text, q);
      std::size_t k = u;
      while (k < n && k - u < r && text[k] == fence) ++k;
      if (k - u == r) {
        k = skipSpacesAndTabs(text, k);
        if (matchesLineEnd(text, k)) return k;
      }
      std::size_t t = q;
      while (t < n && !isLineTerminator(text[t])) ++t;
      if (t >= n) break;
      q = t + 1;
    }
    return n;
  });
}

}  // namespace wren::highlight
