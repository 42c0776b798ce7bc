#pragma once
// Scripts that tell the PDF finishing step (pdf/PdfFinisher.h) where links and headings
// land on the printed pages. Before printing, kMarkForPrintScript gives each link, link
// target and heading a background of a colour of its own, in print only (the window shows
// nothing of it), and answers what each colour stands for (pdf/PdfMarks.h); the finishing
// step finds those backgrounds on the pages and takes them out. kUnmarkScript puts the
// page back as it was.

namespace wren {

inline constexpr const char* kMarkForPrintScript = R"JS((() => {
  // Colours the page paints with are never used as marks.
  const used = new Set();
  const note = (colour) => {
    const m = /^rgba?\((\d+), (\d+), (\d+)/.exec(colour);
    if (m) used.add((+m[1] << 16) | (+m[2] << 8) | +m[3]);
  };
  for (const element of document.querySelectorAll('*')) {
    const s = getComputedStyle(element);
    note(s.color); note(s.backgroundColor); note(s.borderTopColor); note(s.borderRightColor);
    note(s.borderBottomColor); note(s.borderLeftColor); note(s.outlineColor); note(s.textDecorationColor);
    note(s.fill); note(s.stroke); note(s.columnRuleColor);
  }
  let next = 0x0a0a0a;
  const marks = new Map();
  const hex = (n) => n.toString(16).padStart(6, '0');
  // An element with a background of its own keeps it, and is not marked.
  const markOf = (element) => {
    if (marks.has(element)) return marks.get(element);
    let mark = null;
    if (!/^rgba\(\d+, \d+, \d+, 0\)$|^transparent$/.test(getComputedStyle(element).backgroundColor)) {
      marks.set(element, mark);
      return mark;
    }
    do { ++next; } while (used.has(next) && next < 0xffffff);
    if (next >= 0xffffff) return null;
    mark = hex(next);
    marks.set(element, mark);
    element.classList.add('wren-print-mark');
    element.style.setProperty('--wren-print-mark', '#' + mark);
    return mark;
  };
  const lines = [];
  const flat = (text) => text.replace(/\s+/g, ' ').trim();
  const here = location.href.split('#')[0];
  for (const link of document.body.querySelectorAll('a[href]')) {
    const raw = link.getAttribute('href');
    let url;
    try { url = new URL(raw, document.baseURI); } catch (e) { continue; }
    const sameDocument = raw.startsWith('#') || (url.hash && url.href.split('#')[0] === here);
    if (sameDocument) {
      let id = url.hash.slice(1);
      try { id = decodeURIComponent(id); } catch (e) {}
      const target = id ? document.getElementById(id) : null;
      if (!target) continue;
      const mark = markOf(link), place = markOf(target);
      if (mark && place) lines.push('I\t' + mark + '\t' + place);
      continue;
    }
    let href = url.href;
    // Files beside the document: the file itself, never the reader's own scheme.
    if (url.protocol === 'wren-file:') href = 'file://' + url.pathname + url.search + url.hash;
    else if (!/^(https?|mailto|ftp|ftps|tel|file|news|irc|ircs|xmpp|sip|geo):$/.test(url.protocol)) continue;
    const mark = markOf(link);
    if (mark) lines.push('L\t' + mark + '\t' + href);
  }
  for (const heading of document.body.querySelectorAll('h1, h2, h3, h4, h5, h6')) {
    const title = flat(heading.textContent);
    const mark = title ? markOf(heading) : null;
    if (mark) lines.push('H\t' + mark + '\t' + heading.tagName[1] + '\t' + title);
  }
  if (!document.getElementById('wren-print-marks')) {
    const style = document.createElement('style');
    style.id = 'wren-print-marks';
    style.textContent = '@media print { .wren-print-mark { background-color: var(--wren-print-mark) !important; ' +
        'background-image: none !important; -webkit-print-color-adjust: exact !important; ' +
        'print-color-adjust: exact !important; } }';
    document.head.appendChild(style);
  }
  return lines.join('\n');
})())JS";

// The node list is a static one, so taking the class off during the loop skips no element. Class
// and style attributes are dropped once nothing is left in them, while an element's other classes
// and inline styles stay. Run on a page without marks, the script finds nothing to change and
// still answers true.
inline constexpr const char* kUnmarkScript = R"JS((() => {
  for (const element of document.querySelectorAll('.wren-print-mark')) {
    element.classList.remove('wren-print-mark');
    element.style.removeProperty('--wren-print-mark');
    if (element.classList.length === 0) element.removeAttribute('class');
    if (!element.getAttribute('style')) element.removeAttribute('style');
  }
  document.getElementById('wren-print-marks')?.remove();
  return true;
})())JS";

}  // namespace wren
