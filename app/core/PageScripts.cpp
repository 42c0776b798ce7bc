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
  return "(() => { const parts = Document.prototype.querySelectorAll.call(document, "
         "'article.markdown-body > .page-part');"
         " if (parts.length === 0) return; const part = parts[Math.min(" + number(part - 1) +
         ", parts.length - 1)]; Element.prototype.scrollIntoView.call(part);"
         " window.scrollTo(0, window.scrollY + Element.prototype.getBoundingClientRect.call(part).top + " +
         number(place - part * 1e7) + "); })()";
}

// scrollIntoView, not an offset read off the element: in a page of parts the web view lays
// out the parts around the element first, which an offset taken before would not see.
std::string diagramFillScript(const std::string& key, const std::string& figureHTML) {
  return "((key, html) => {"
         " const outer = Object.getOwnPropertyDescriptor(Element.prototype, 'outerHTML').set;"
         " for (const figure of Document.prototype.querySelectorAll.call(document, 'figure.diagram-pending'))"
         "   if (Element.prototype.getAttribute.call(figure, 'data-diagram') === key) outer.call(figure, html);"
         "})(" + jsString(key) + ", " + jsString(figureHTML) + ")";
}

std::string scrollToAnchorScript(const std::string& id) {
  return "(() => { const e = Document.prototype.getElementById.call(document, " + jsString(id) +
         "); if (!e) return false;"
         " const parent = Object.getOwnPropertyDescriptor(Node.prototype, 'parentElement').get;"
         " for (let d = parent.call(e); d; d = parent.call(d))"
         "   if (d instanceof HTMLDetailsElement) Element.prototype.setAttribute.call(d, 'open', '');"
         " Element.prototype.scrollIntoView.call(e, {block: 'start'}); return true; })()";
}

// The match's number is the number of matches in the page's text before it, plus one; the
// text is compared as the find does, ignoring letter case, with white space runs as one space.
std::string findPlaceScript(const std::string& query) {
  return "((query) => {"
         " const selection = window.getSelection(); if (!selection || !selection.rangeCount) return 0;"
         " const range = selection.getRangeAt(0); const start = range.startContainer;"
         " const parent = Object.getOwnPropertyDescriptor(Node.prototype, 'parentElement').get;"
         " const box = range.getBoundingClientRect();"
         " if (box.bottom < 0 || box.top > window.innerHeight || (box.width === 0 && box.height === 0)) {"
         "   const e = start instanceof Element ? start : parent.call(start);"
         "   if (e) Element.prototype.scrollIntoView.call(e, {block: 'center'}); }"
         " const article = Document.prototype.querySelector.call(document, 'article.markdown-body');"
         " if (!article || !Node.prototype.contains.call(article, start)) return 0;"
         " const fold = (s) => s.toLowerCase().replace(/\\s+/g, ' ');"
         " const needle = fold(query); if (!needle) return 0;"
         " const unseen = (n) => { const p = parent.call(n);"
         "   return p && Element.prototype.closest.call(p, 'annotation, annotation-xml, style, script, [hidden]'); };"
         " const data = Object.getOwnPropertyDescriptor(CharacterData.prototype, 'data').get;"
         " const walker = Document.prototype.createTreeWalker.call(document, article, NodeFilter.SHOW_TEXT);"
         " let text = '';"
         " for (let n = walker.nextNode(); n; n = walker.nextNode()) {"
         "   if (n === start) { text += data.call(n).slice(0, range.startOffset); break; }"
         "   if (range.comparePoint(n, 0) >= 0) break;"
         "   if (!unseen(n)) text += data.call(n); }"
         " text = fold(text); let count = 0;"
         " for (let at = text.indexOf(needle); at !== -1; at = text.indexOf(needle, at + needle.length)) ++count;"
         " return count + 1; })(" + jsString(query) + ")";
}

std::string zoomPlaceScript(double x, double y) {
  return "((x, y) => { window.wrenZoomPlace = null;"
         " if (window.scrollY === 0 && y <= 1) return;"
         " if (x < 0) x = window.innerWidth / 2;"
         " const rect = (target) => (target instanceof Range ? target.getBoundingClientRect()"
         "   : Element.prototype.getBoundingClientRect.call(target));"
         " const at = (y) => {"
         "   let target = Document.prototype.elementFromPoint.call(document, x, y);"
         "   const caret = Document.prototype.caretRangeFromPoint.call(document, x, y);"
         "   if (caret && caret.startContainer instanceof Text && caret.startContainer.length > 0) {"
         "     const t = caret.startContainer; const at = Math.min(caret.startOffset, t.length - 1);"
         "     const letter = Document.prototype.createRange.call(document); letter.setStart(t, at); letter.setEnd(t, at + 1);"
         "     if (letter.getBoundingClientRect().height > 0) target = letter; }"
         "   return target; };"
         // A point between blocks finds what holds them, whose top may lie far above the view
         // (a long page's part, above parts of estimated height): a little lower is a block.
         " let target = null;"
         " for (const down of [0, 8, 24, 48, 96, 160]) {"
         "   target = at(y + down);"
         "   if (!target || rect(target).height < window.innerHeight) break; }"
         " if (target) window.wrenZoomPlace = {target, rect, top: rect(target).top, width: window.innerWidth};"
         " })(" + number(x) + ", " + number(y) + ")";
}

// The page takes the new zoom a frame or so after the script has run: it waits until the
// width of the view (in the page's units) has changed, for at most half a second. Scroll
// offsets are whole pixels: a second step takes up what the first rounded away.
std::string zoomRestoreScript(double ratio) {
  return "((ratio) => { const place = window.wrenZoomPlace; window.wrenZoomPlace = null; if (!place) return;"
         " let frames = 0;"
         " const restore = () => {"
         "   if (window.innerWidth === place.width && ++frames < 30) { window.requestAnimationFrame(restore); return; }"
         "   const off = () => place.rect(place.target).top - place.top * ratio;"
         "   window.scrollBy(0, Math.round(off()));"
         "   const rest = Math.round(off()); if (rest !== 0) window.scrollBy(0, rest); };"
         " restore(); })(" + number(ratio) + ")";
}

std::string scrollStepScript(int lines, int screens) {
  constexpr int kLine = 40;  // in the page's units: a line of body text and its spacing
  return "window.scrollBy({top: " + std::to_string(lines) + " * " + std::to_string(kLine) + " + " +
         std::to_string(screens) + " * Math.max(window.innerHeight - " + std::to_string(kLine) +
         ", window.innerHeight / 2), behavior: 'instant'}); 'ok'";
}

std::string scrollToEndScript(bool end) {
  if (!end) return "window.scrollTo({top: 0, behavior: 'instant'}); 'ok'";
  // Parts laid out only as they come into view take their real height once there: the end
  // moves, and the page follows it until its height has stayed the same for a few frames.
  return R"JS((() => {
  const page = document.scrollingElement;
  let height = -1, still = 0;
  const toEnd = (frames) => {
    if (page.scrollHeight !== height) {
      height = page.scrollHeight;
      still = 0;
      window.scrollTo({top: height, behavior: 'instant'});
    }
    if (frames > 0 && ++still < 10) requestAnimationFrame(() => toEnd(frames - 1));
  };
  toEnd(90);
  return 'ok';
})())JS";
}

std::string showBlockScript(long piece, std::size_t element, double fraction) {
  return "window.wrenBlocks ? window.wrenBlocks.show(" + std::to_string(piece) + ", " + std::to_string(element) + ", " +
         number(fraction) + ") : 'missing'";
}

}  // namespace wren
