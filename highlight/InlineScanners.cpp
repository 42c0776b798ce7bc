// Scanners of the inline rules. Each tries the same start positions in the same order as a
// leftmost search, and decides at each start what the pattern's backtracking would decide:
// a loop over "anything but X" can only stop at the first X, so the only closer a match can
// use is the first one after the start, found with a forward search.

#include "highlight/RuleScanners.h"

namespace wren::highlight {

namespace {

constexpr std::size_t noMatch = static_cast<std::size_t>(-1);

bool startsWith(Text text, std::size_t i, std::u16string_view prefix) {
  return text.substr(i < text.size() ? i : text.size(), prefix.size()) == prefix;
}

// (?<![d\w])d(?![d\s])[^d\n]+?(?<![\s d])d(?![d\w]) for d = '*' or '_'.
void scanSingleEmphasis(Text text, Matches& out, char16_t d) {
  const std::size_t n = text.size();
  std::size_t s = 0;
  while (s < n) {
    if (text[s] != d) {
      ++s;
      continue;
    }
    if (s > 0) {
      char32_t before = codePointBefore(text, s);
      if (before == d || isRegexWord(before)) {
        ++s;
        continue;
      }
    }
    if (s + 1 >= n) break;
    std::size_t length = 0;
    char32_t first = codePointAt(text, s + 1, length);
    if (first == d || isRegexSpace(first)) {
      ++s;
      continue;
    }
    // The body cannot hold d or LF, so the first of them decides; no start lies between.
    std::size_t k = s + 1;
    while (k < n && text[k] != d && text[k] != u'\n') ++k;
    if (k >= n) break;
    bool closes = text[k] == d && !isRegexSpace(codePointBefore(text, k));
    if (closes && k + 1 < n) {
      char32_t after = codePointAt(text, k + 1, length);
      closes = after != d && !isRegexWord(after);
    }
    if (closes) {
      out.push_back({s, k + 1});
      s = k + 1;
    } else {
      s = k;
    }
  }
}

bool isLineFeed(Text text, std::size_t i) { return text[i] == u'\n'; }

// A possible end of `**...**` or `__...__`: the doubled delimiter after a non-space.
template <char16_t d>
bool isStrongCloser(Text text, std::size_t k) {
  return text[k] == d && k + 1 < text.size() && text[k + 1] == d && k > 0 &&
         !isRegexSpace(codePointBefore(text, k));
}

bool isBracketStop(Text text, std::size_t i) { return text[i] == u']' || text[i] == u'\n'; }
bool isParenStop(Text text, std::size_t i) { return text[i] == u')' || text[i] == u'\n'; }
bool isAutolinkStop(Text text, std::size_t i) { return text[i] == u'>' || isRegexSpace(text[i]); }
bool isTagStop(Text text, std::size_t i) { return text[i] == u'>' || text[i] == u'\n'; }
bool isCommentEnd(Text text, std::size_t i) { return startsWith(text, i, u"-->"); }

}  // namespace

void scanAsteriskEmphasis(Text text, Matches& out) { scanSingleEmphasis(text, out, u'*'); }

void scanUnderscoreEmphasis(Text text, Matches& out) { scanSingleEmphasis(text, out, u'_'); }

// \*\*(?!\s)[^\n]+?(?<!\s)\*\*|__(?!\s)[^\n]+?(?<!\s)__
// The lazy body ends at the first closer at least one code point after the opening, unless
// an LF comes first. Running the body scan from every opener would read a long line once
// per opener; the closer and LF searches below only move forward.
void scanStrongEmphasis(Text text, Matches& out) {
  const std::size_t n = text.size();
  ForwardSearch asteriskCloser(text, isStrongCloser<u'*'>);
  ForwardSearch underscoreCloser(text, isStrongCloser<u'_'>);
  ForwardSearch lineFeed(text, isLineFeed);
  std::size_t s = 0;
  while (s + 2 < n) {
    char16_t c = text[s];
    if ((c == u'*' || c == u'_') && text[s + 1] == c) {
      std::size_t length = 0;
      if (!isRegexSpace(codePointAt(text, s + 2, length))) {
        std::size_t k = c == u'*' ? asteriskCloser.next(s + 3) : underscoreCloser.next(s + 3);
        if (k < lineFeed.next(s + 2)) {
          out.push_back({s, k + 2});
          s = k + 2;
          continue;
        }
      }
    }
    ++s;
  }
}

void scanStrikethrough(Text text, Matches& out) {
  const std::size_t n = text.size();
  std::size_t s = 0;
  while (s + 1 < n) {
    if (text[s] == u'~' && text[s + 1] == u'~') {
      std::size_t j = s + 2;
      while (j < n && text[j] != u'~' && text[j] != u'\n') ++j;
      if (j > s + 2 && startsWith(text, j, u"~~")) {
        out.push_back({s, j + 2});
        s = j + 2;
        continue;
      }
    }
    ++s;
  }
}

// !?\[[^\]\n]*\]\([^)\n]*\)|!?\[[^\]\n]*\]\[[^\]\n]*\]|<https?://[^>\s]+>
void scanLinks(Text text, Matches& out) {
  const std::size_t n = text.size();
  ForwardSearch labelEnd(text, isBracketStop);
  ForwardSearch secondLabelEnd(text, isBracketStop);
  ForwardSearch destinationEnd(text, isParenStop);
  ForwardSearch autolinkEnd(text, isAutolinkStop);

  auto bracketed = [&](std::size_t b) {  // text[b] == '['
    std::size_t c = labelEnd.next(b + 1);
    if (c + 1 >= n || text[c] != u']') return noMatch;
    if (text[c + 1] == u'(') {
      std::size_t d = destinationEnd.next(c + 2);
      if (d < n && text[d] == u')') return d + 1;
    } else if (text[c + 1] == u'[') {
      std::size_t d = secondLabelEnd.next(c + 2);
      if (d < n && text[d] == u']') return d + 1;
    }
    return noMatch;
  };
  auto autolink = [&](std::size_t s) {
    if (!startsWith(text, s, u"<http")) return noMatch;
    std::size_t p = s + 5;
    if (p < n && text[p] == u's') ++p;
    if (!startsWith(text, p, u"://")) return noMatch;
    std::size_t q = p + 3;
    std::size_t e = autolinkEnd.next(q);
    return e > q && e < n && text[e] == u'>' ? e + 1 : noMatch;
  };

  std::size_t s = 0;
  while (s < n) {
    std::size_t end = noMatch;
    if (text[s] == u'!') {
      if (s + 1 < n && text[s + 1] == u'[') end = bracketed(s + 1);
    } else if (text[s] == u'[') {
      end = bracketed(s);
    } else if (text[s] == u'<') {
      end = autolink(s);
    }
    if (end != noMatch) {
      out.push_back({s, end});
      s = end;
    } else {
      ++s;
    }
  }
}

// <\/?[A-Za-z][^>\n]*>|<!--[\s\S]*?-->
// A comment ends at the first "-->" after its opening; once none is left, no later opening
// can match either, and the forward search answers that without reading the text again.
void scanHtml(Text text, Matches& out) {
  const std::size_t n = text.size();
  ForwardSearch tagEnd(text, isTagStop);
  ForwardSearch commentEnd(text, isCommentEnd);
  std::size_t s = 0;
  while (s < n) {
    std::size_t end = noMatch;
    if (text[s] == u'<') {
      std::size_t p = s + 1;
      if (p < n && text[p] == u'/') ++p;
      if (p < n && isAsciiLetter(text[p])) {
        std::size_t e = tagEnd.next(p + 1);
        if (e < n && text[e] == u'>') end = e + 1;
      }
      if (end == noMatch && startsWith(text, s + 1, u"!--")) {
        std::size_t q = commentEnd.next(s + 4);
        if (q < n) end = q + 3;
      }
    }
    if (end != noMatch) {
      out.push_back({s, end});
      s = end;
    } else {
      ++s;
    }
  }
}

void scanCodeSpans(Text text, Matches& out) {
  const std::size_t n = text.size();
  std::size_t s = 0;
  while (s < n) {
    if (text[s] == u'`') {
      std::size_t j = s + 1;
      while (j < n && text[j] != u'`' && text[j] != u'\n') ++j;
      if (j > s + 1 && j < n && text[j] == u'`') {
        out.push_back({s, j + 1});
        s = j + 1;
        continue;
      }
      // Nothing between here and j can start a span except j itself.
      s = j > s + 1 ? j : s + 1;
      continue;
    }
    ++s;
  }
}

// (?<!\\)\$\$[^$]+\$\$|(?<!\\)\$(?![$\s])[^$\n]+?(?<![\s\\])\$(?!\d) : a display formula may run
// over lines, an in-line one may not; an escaped dollar neither opens nor closes one, and
// a digit after the closer makes a price of it ("$5 and $10"). Neither body holds a "$",
// so the only closer either can use is the first "$" after the opener.
void scanMath(Text text, Matches& out) {
  const std::size_t n = text.size();
  ForwardSearch dollar(text, [](Text t, std::size_t i) { return t[i] == u'$'; });
  ForwardSearch dollarOrLineFeed(text, [](Text t, std::size_t i) { return t[i] == u'$' || t[i] == u'\n'; });
  std::size_t s = 0;
  while (s < n) {
    s = dollar.next(s);
    if (s >= n) break;
    if (s > 0 && text[s - 1] == u'\\') {
      ++s;
      continue;
    }
    if (s + 1 < n && text[s + 1] == u'$') {
      const std::size_t k = dollar.next(s + 2);
      if (k > s + 2 && k + 1 < n && text[k + 1] == u'$') {
        out.push_back({s, k + 2});
        s = k + 2;
      } else {
        ++s;  // the second "$" may open an in-line formula of its own
      }
      continue;
    }
    std::size_t length = 0;
    if (s + 1 >= n || isRegexSpace(codePointAt(text, s + 1, length))) {
      ++s;
      continue;
    }
    const std::size_t k = dollarOrLineFeed.next(s + 1);
    bool closes = k < n && text[k] == u'$';
    if (closes) {
      const char32_t before = codePointBefore(text, k);
      closes = !isRegexSpace(before) && before != U'\\' &&
               (k + 1 >= n || !isRegexDigit(codePointAt(text, k + 1, length)));
    }
    if (closes) {
      out.push_back({s, k + 1});
      s = k + 1;
    } else {
      s = k;  // no "$" lies between: the next opener is at k or later
    }
  }
}

}  // namespace wren::highlight
