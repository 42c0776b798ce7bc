#include "app/core/PageScripts.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace wren {

namespace {

// `value` in its shortest exact form, always with a fraction part.
std::string number(double value) {
  std::array<char, 64> buffer{};
  auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  std::string text(buffer.data(), error == std::errc() ? end : buffer.data());
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

// `text` as a script's string literal: quotes, backslashes and controls escaped.
std::string jsString(const std::string& text) {
  std::string quoted = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') {
      quoted += '\\';
      quoted += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  quoted += '"';
  return quoted;
}

}  // namespace

std::string scrollToScript(double position) {
  // Places in parts lie between kPartPlaces and the largest part number kScrollPositionScript
  // can write; anything else is an offset.
  if (!(position >= kPartPlaces && position < kPartPlaces * 1e6)) return "window.scrollTo(0, " + number(position) + ")";
  const double place = position - kPartPlaces;
  const double part = std::floor(place / 1e7);
  return "(() => { const parts = document.querySelectorAll('article.markdown-body > .page-part');"
         " if (parts.length === 0) return; const part = parts[Math.min(" + number(part - 1) +
         ", parts.length - 1)]; part.scrollIntoView();"
         " window.scrollTo(0, window.scrollY + part.getBoundingClientRect().top + " + number(place - part * 1e7) +
         "); })()";
}

// scrollIntoView, not an offset read off the element: in a page of parts the web view lays
// out the parts around the element first, which an offset taken before would not see.
std::string scrollToAnchorScript(const std::string& id) {
  return "(() => { const e = document.getElementById(" + jsString(id) +
         "); if (!e) return false;"
         " for (let d = e.parentElement; d; d = d.parentElement) if (d.tagName === 'DETAILS' && !d.open) d.open = true;"
         " e.scrollIntoView({block: 'start'}); return true; })()";
}

// The match's number is the number of matches in the page's text before it, plus one; the
// text is compared as the find does, ignoring letter case, with white space runs as one space.
std::string findPlaceScript(const std::string& query) {
  return "((query) => {"
         " const selection = getSelection(); if (!selection.rangeCount) return 0;"
         " const range = selection.getRangeAt(0);"
         " const box = range.getBoundingClientRect();"
         " if (box.bottom < 0 || box.top > innerHeight || (box.width === 0 && box.height === 0)) {"
         "   const e = range.startContainer.nodeType === 1 ? range.startContainer : range.startContainer.parentElement;"
         "   if (e) e.scrollIntoView({block: 'center'}); }"
         " const article = document.querySelector('article.markdown-body') || document.body;"
         " if (!article.contains(range.startContainer)) return 0;"
         " const fold = (s) => s.toLowerCase().replace(/\\s+/g, ' ');"
         " const needle = fold(query); if (!needle) return 0;"
         " const unseen = (n) => n.parentElement && n.parentElement.closest('annotation, annotation-xml, style, script, [hidden]');"
         " const walker = document.createTreeWalker(article, NodeFilter.SHOW_TEXT);"
         " let text = '';"
         " for (let n = walker.nextNode(); n; n = walker.nextNode()) {"
         "   if (n === range.startContainer) { text += n.data.slice(0, range.startOffset); break; }"
         "   if (range.comparePoint(n, 0) >= 0) break;"
         "   if (!unseen(n)) text += n.data; }"
         " text = fold(text); let count = 0;"
         " for (let at = text.indexOf(needle); at !== -1; at = text.indexOf(needle, at + needle.length)) ++count;"
         " return count + 1; })(" + jsString(query) + ")";
}

std::string zoomPlaceScript(double x, double y) {
  return "((x, y) => { window.wrenZoomPlace = null;"
         " if (window.scrollY === 0 && y <= 1) return;"
         " if (x < 0) x = window.innerWidth / 2;"
         " let target = document.elementFromPoint(x, y);"
         " const caret = document.caretRangeFromPoint(x, y);"
         " if (caret && caret.startContainer.nodeType === 3 && caret.startContainer.length > 0) {"
         "   const t = caret.startContainer; const at = Math.min(caret.startOffset, t.length - 1);"
         "   const letter = document.createRange(); letter.setStart(t, at); letter.setEnd(t, at + 1);"
         "   if (letter.getBoundingClientRect().height > 0) target = letter; }"
         " if (target) window.wrenZoomPlace = {target, top: target.getBoundingClientRect().top, width: window.innerWidth};"
         " })(" + number(x) + ", " + number(y) + ")";
}

// The page takes the new zoom a frame or so after the script has run: it waits until the
// width of the view (in the page's units) has changed, for at most half a second.
std::string zoomRestoreScript(double ratio) {
  return "((ratio) => { const place = window.wrenZoomPlace; window.wrenZoomPlace = null; if (!place) return;"
         " let frames = 0;"
         " const restore = () => {"
         "   if (window.innerWidth === place.width && ++frames < 30) { requestAnimationFrame(restore); return; }"
         "   const off = () => place.target.getBoundingClientRect().top - place.top * ratio;"
         "   window.scrollBy(0, Math.round(off()));"
         "   const rest = Math.round(off()); if (rest !== 0) window.scrollBy(0, rest); };"
         " restore(); })(" + number(ratio) + ")";
}

}  // namespace wren
