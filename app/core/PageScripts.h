#pragma once
// Scripts the reader evaluates in the preview page.

#include <cstddef>
#include <string>

namespace wren {

// Where the reader is in the page, as one number for scrollToScript: the offset from the
// top; or, in a long page of parts (markdown/PageParts.h) or of pieces (PagePieces.h),
// which part is at the top of the view and how far into it, as kPartPlaces + part number (from 1) * 1e7 + that distance,
// far beyond the height of any page. A place in a part survives a reload even though the
// parts above it are not laid out again but only estimated, which an offset would not.
inline constexpr double kPartPlaces = 1e12;
inline constexpr const char* kScrollPositionScript = R"JS((() => {
  const all = (selector) => Document.prototype.querySelectorAll.call(document, selector);
  const top = (element) => Element.prototype.getBoundingClientRect.call(element).top;
  const parts = all('article.markdown-body > .page-part, article.markdown-body > .page-piece');
  let low = 0, high = parts.length;  // the first part below the top of the view
  while (low < high) {
    const middle = (low + high) >> 1;
    if (top(parts[middle]) <= 0) low = middle + 1; else high = middle;
  }
  if (low === 0) return window.scrollY;
  return 1e12 + low * 1e7 + Math.min(-top(parts[low - 1]), 9999999);
})())JS";

// Scrolls back to a place kScrollPositionScript gave: "window.scrollTo(0, Y)" for an offset,
// with Y in its shortest exact form, always with a fraction part; for a place in a part,
// that part brought into view and the view moved as far into it as it was.
std::string scrollToScript(double position);

// Scrolls the page so the element with this id is at the top, opening the closed
// `details` elements around it first; "true" when there is one.
std::string scrollToAnchorScript(const std::string& id);

// After a find has selected a match: brings it into view when it is not (WebKit's find opens
// a closed `details` element around a match but may leave the match out of view), and
// answers which match it is, counted from the top of the page (1 for the first), or 0 when
// that cannot be told.
std::string findPlaceScript(const std::string& query);

// Zooming keeps the reader's place: the first script, run before the zoom changes, notes
// the text at a point of the view (in the page's units; x < 0 for the middle of the view,
// and at the very top of the page nothing, which stays at the top), the second, run after,
// scrolls it back to where it was on the screen once the page has taken the new zoom.
// `ratio` is the old zoom over the new.
std::string zoomPlaceScript(double x, double y);
std::string zoomRestoreScript(double ratio);

// Puts a drawn diagram's figure in place of every figure of that fence (data-diagram = key)
// still waiting for it; the figure's HTML is given whole, as a string.
std::string diagramFillScript(const std::string& key, const std::string& figureHTML);

// Reading keys: scrolls the page by `lines` lines (about a line of text each) and `screens`
// screens (a view's height less a line, so the line last seen stays in view); negative
// goes up.
std::string scrollStepScript(int lines, int screens);
// To the very start or end of the page.
std::string scrollToEndScript(bool end);

// The heading at or above the top of the view among those the page holds: its id, a tab and
// how far its top is below the top of the view (negative above); "" when none is. At the
// very start of the page, a heading near the top (the title) counts as at the top.
inline constexpr const char* kHeadingAtTopScript = R"JS((() => {
  const all = Document.prototype.querySelectorAll.call(document, 'h1[id],h2[id],h3[id],h4[id],h5[id],h6[id]');
  const top = (element) => Element.prototype.getBoundingClientRect.call(element).top;
  let line = 8;
  if (window.scrollY <= 0 && all.length && top(all[0]) < window.innerHeight / 4) line = Math.max(line, top(all[0]) + 1);
  let low = 0, high = all.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (top(all[middle]) <= line) low = middle + 1; else high = middle;
  }
  if (low === 0) return '';
  const heading = all[low - 1];
  return Element.prototype.getAttribute.call(heading, 'id') + '\t' + top(heading);
})())JS";

// The world of the reader's own scripts in the page, apart from anything in the page.
inline constexpr const char* kReaderScriptWorld = "wren";
// Posted by the observer below: the id of the heading whose section is in view ("" above the first).
inline constexpr const char* kHeadingInViewMessage = "wrenHeadingInView";

// Posted by the script below: what a right click is over.
inline constexpr const char* kContextTargetMessage = "wrenContextTarget";
// Before the context menu opens, tells the reader what the pointer is over: the text of a
// code block (the page's text of its <code>) and the id of a heading, as an object with
// `code` and `heading`, each null when there is none.
inline constexpr const char* kContextTargetScript = R"JS((() => {
  const closest = Element.prototype.closest;
  const parent = Object.getOwnPropertyDescriptor(Node.prototype, 'parentElement').get;
  const text = Object.getOwnPropertyDescriptor(Node.prototype, 'textContent').get;
  EventTarget.prototype.addEventListener.call(document, 'contextmenu', (event) => {
    let target = event.target;
    if (target && !(target instanceof Element)) target = parent.call(target);
    const code = target ? closest.call(target, 'pre > code') : null;
    const heading = target ? closest.call(target, 'h1[id],h2[id],h3[id],h4[id],h5[id],h6[id]') : null;
    window.webkit.messageHandlers.wrenContextTarget.postMessage({
      code: code ? text.call(code) : null,
      heading: heading ? Element.prototype.getAttribute.call(heading, 'id') : null,
    });
  }, true);
})();)JS";

// Posted by the observer below as the page scrolls: "K\tN\tF", the element at the top of
// the view as number N of the page's top-level elements (of piece K's, in a page of pieces;
// K is -1 otherwise) and how far into it the top is (F, 0 to 1). The page's top-level
// elements leave out the front matter and the footnotes, and look into the parts of a long
// page.
inline constexpr const char* kBlockAtTopMessage = "wrenBlockAtTop";

// What the two scripts below share: window.wrenBlocks.at() finds that element, and
// window.wrenBlocks.show(K, N, F) brings it (and F into it) to the top of the view,
// answering "missing" when piece K is empty or has no element N.
inline constexpr const char* kBlocksScript = R"JS((() => {
  const E = Element.prototype;
  const children = Object.getOwnPropertyDescriptor(E, 'children').get;
  const classes = Object.getOwnPropertyDescriptor(E, 'classList').get;
  const has = (e, name) => DOMTokenList.prototype.contains.call(classes.call(e), name);
  const rect = (e) => E.getBoundingClientRect.call(e);
  const article = () => Document.prototype.querySelector.call(document, 'article.markdown-body');
  const shown = (e) => !has(e, 'front-matter') && !has(e, 'footnotes');
  // The top-level elements of a whole page, through its parts.
  const elements = (root) => {
    const list = [];
    for (const e of children.call(root)) {
      if (has(e, 'page-part')) { for (const inner of children.call(e)) if (shown(inner)) list.push(inner); }
      else if (shown(e)) list.push(e);
    }
    return list;
  };
  const lastAbove = (list, line) => {
    let low = 0, high = list.length;
    while (low < high) { const m = (low + high) >> 1; if (rect(list[m]).top <= line) low = m + 1; else high = m; }
    return low - 1;
  };
  const place = (list) => {
    // An element whose top is within a pixel of the view's top is the one at the top.
    const k = Math.max(0, lastAbove(list, 1));
    if (!list.length) return [0, 0];
    const r = rect(list[k]);
    return [k, r.height > 0 ? Math.min(1, Math.max(0, -r.top / r.height)) : 0];
  };
  const pieceNumber = (piece) => Number(E.getAttribute.call(piece, 'data-piece'));
  const at = () => {
    const root = article();
    if (!root) return null;
    if (E.hasAttribute.call(root, 'data-pieces')) {
      const pieces = [...children.call(root)];
      const k = Math.max(0, lastAbove(pieces, 0));
      if (!pieces.length) return null;
      const [n, f] = place([...children.call(pieces[k])].filter(shown));
      return pieceNumber(pieces[k]) + '\t' + n + '\t' + f;
    }
    const [n, f] = place(elements(root));
    return '-1\t' + n + '\t' + f;
  };
  const show = (piece, n, f) => {
    const root = article();
    if (!root) return 'missing';
    let list;
    if (piece >= 0) {
      const target = [...children.call(root)].find((p) => pieceNumber(p) === piece);
      if (!target) return 'missing';
      list = [...children.call(target)].filter(shown);
    } else {
      list = elements(root);
    }
    const e = list[n];
    if (!e) return 'missing';
    const r = rect(e);
    window.scrollBy({top: r.top + f * r.height, behavior: 'instant'});
    return 'shown';
  };
  window.wrenBlocks = {at, show};
  let pending = false, last = null;
  const report = () => {
    pending = false;
    const now = at();
    if (now === null || now === last) return;
    last = now;
    window.webkit.messageHandlers.wrenBlockAtTop.postMessage(now);
  };
  document.addEventListener('scroll', () => { if (!pending) { pending = true; requestAnimationFrame(report); } }, {passive: true});
})();)JS";

// Brings element N of piece K (see kBlocksScript) to the top of the view, F into it.
std::string showBlockScript(long piece, std::size_t element, double fraction);

// Watches the page scroll and reports the heading of the section in view, at most once a
// frame; finds it by halving among the headings, so long pages cost no more than short ones.
// In a page of parts only the top-level elements are measured, then the headings of the one
// at the top, which is laid out as it is in view (and of those before it while none is
// found): parts out of view are never laid out for it.
inline constexpr const char* kHeadingObserverScript = R"JS((() => {
  // The DOM's own methods, called on the elements: a name in the page (an element named
  // querySelectorAll) cannot stand in for them.
  const find = (root, selector) => (root === document ? Document.prototype : Element.prototype).querySelectorAll.call(root, selector);
  const findOne = (root, selector) => (root === document ? Document.prototype : Element.prototype).querySelector.call(root, selector);
  const top = (element) => Element.prototype.getBoundingClientRect.call(element).top;
  const children = Object.getOwnPropertyDescriptor(Element.prototype, 'children').get;
  const selector = 'h1[id],h2[id],h3[id],h4[id],h5[id],h6[id]';
  let last = null;
  let pending = false;
  // The index of the last of `elements` whose top is above the line, or -1.
  const lastAbove = (elements) => {
    let low = 0, high = elements.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (top(elements[middle]) <= 8) low = middle + 1; else high = middle;
    }
    return low - 1;
  };
  const idOf = (element) => Element.prototype.getAttribute.call(element, 'id');
  const headingInView = () => {
    const article = findOne(document, 'article.markdown-body');
    if (article && findOne(article, ':scope > .page-part')) {
      const tops = children.call(article);
      for (let k = lastAbove(tops); k >= 0; --k) {
        const inside = find(tops[k], selector);
        const h = lastAbove(inside);
        if (h >= 0) return idOf(inside[h]);
      }
      return '';
    }
    const all = find(document, selector);
    const h = lastAbove(all);
    return h >= 0 ? idOf(all[h]) : '';
  };
  const report = () => {
    pending = false;
    // A page shown a piece at a time has the reader's pieces script tell (PieceScripts.h).
    const shownInPieces = findOne(document, 'article.markdown-body[data-pieces]');
    if (shownInPieces) return;
    const id = headingInView();
    if (id !== last) {
      last = id;
      window.webkit.messageHandlers.wrenHeadingInView.postMessage(id);
    }
  };
  const soon = () => { if (!pending) { pending = true; requestAnimationFrame(report); } };
  document.addEventListener('scroll', soon, {passive: true});
  window.addEventListener('resize', soon);
  soon();
})();)JS";

// Posted by the observer below when the reader stops scrolling: where the top of the view
// is, as "POSITION\tOFFSET\tHEADING" (readingPlaceFromPage reads it).
inline constexpr const char* kReadingPlaceMessage = "wrenReadingPlace";

// The place being read, told a moment after each scroll: kScrollPositionScript's number, and
// the last heading above the top of the view with how far below its top the view is. In a
// page of parts or pieces only the top-level elements are measured, then the headings of
// those at the top; a heading above an empty piece is not looked for (what lies between is
// only estimated), which leaves the number alone.
inline constexpr const char* kReadingPlaceObserverScript = R"JS((() => {
  const find = (root, selector) => (root === document ? Document.prototype : Element.prototype).querySelectorAll.call(root, selector);
  const findOne = (root, selector) => (root === document ? Document.prototype : Element.prototype).querySelector.call(root, selector);
  const top = (element) => Element.prototype.getBoundingClientRect.call(element).top;
  const children = Object.getOwnPropertyDescriptor(Element.prototype, 'children').get;
  const selector = 'h1[id],h2[id],h3[id],h4[id],h5[id],h6[id]';
  const lastAbove = (elements) => {
    let low = 0, high = elements.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (top(elements[middle]) <= 1) low = middle + 1; else high = middle;
    }
    return low - 1;
  };
  const place = () => {
    const article = findOne(document, 'article.markdown-body');
    const parts = article ? find(article, ':scope > .page-part, :scope > .page-piece') : [];
    let position = window.scrollY;
    let heading = null;
    if (parts.length > 0) {
      const k = lastAbove(parts);
      if (k >= 0) position = 1e12 + (k + 1) * 1e7 + Math.min(-top(parts[k]), 9999999);
      for (let at = k; at >= 0 && !heading; --at) {
        if (children.call(parts[at]).length === 0) break;
        const inside = find(parts[at], selector);
        const h = lastAbove(inside);
        if (h >= 0) heading = inside[h];
      }
    } else {
      const all = find(document, selector);
      const h = lastAbove(all);
      if (h >= 0) heading = all[h];
    }
    const id = heading ? Element.prototype.getAttribute.call(heading, 'id') : '';
    return position + '\t' + (heading ? Math.max(0, -top(heading)) : 0) + '\t' + id;
  };
  let timer = 0;
  document.addEventListener('scroll', () => {
    clearTimeout(timer);
    timer = setTimeout(() => window.webkit.messageHandlers.wrenReadingPlace.postMessage(place()), 200);
  }, {passive: true});
})();)JS";

// Pictures of the page's own HTML with an http(s) address, which its content policy keeps
// from loading, load through the wren-remote scheme instead (as the Markdown pictures do);
// srcset candidates and <source> elements that name remote addresses are dropped, leaving
// the plain address. Runs in the reader's world, with the DOM's own methods.
inline constexpr const char* kRemotePicturesScript = R"JS((() => {
  const remote = (address) => /^https?:/i.test(address);
  const get = Element.prototype.getAttribute, set = Element.prototype.setAttribute;
  const drop = Element.prototype.removeAttribute, remove = Element.prototype.remove;
  const all = (selector) => Document.prototype.querySelectorAll.call(document, selector);
  for (const source of all('picture > source[srcset]')) {
    if (remote(String(get.call(source, 'srcset')).trim())) remove.call(source);
  }
  for (const img of all('img')) {
    const srcset = get.call(img, 'srcset');
    if (srcset !== null && /(^|,)\s*https?:/i.test(srcset)) {
      drop.call(img, 'srcset');
      drop.call(img, 'sizes');
    }
    const src = get.call(img, 'src');
    if (src !== null && remote(src.trim())) set.call(img, 'src', 'wren-remote:' + encodeURIComponent(src.trim()));
  }
})();)JS";

// A picture that cannot be shown (missing, unreadable, refused) shows its alt text, as
// browsers do, instead of the web view's bare broken-picture box. Runs in the reader's world,
// with the DOM's own methods.
inline constexpr const char* kMissingPictureScript = R"JS((() => {
  const property = (proto, name) => Object.getOwnPropertyDescriptor(proto, name);
  const get = Element.prototype.getAttribute, set = Element.prototype.setAttribute;
  const hidden = property(HTMLElement.prototype, 'hidden');
  const connected = property(Node.prototype, 'isConnected').get;
  const textContent = property(Node.prototype, 'textContent').set;
  const standIn = (img) => {
    const alt = get.call(img, 'alt');
    if (!alt || hidden.get.call(img) || !connected.call(img)) return;
    const text = Document.prototype.createElement.call(document, 'span');
    set.call(text, 'class', 'missing-picture');
    set.call(text, 'role', 'img');
    set.call(text, 'aria-label', alt);
    const title = get.call(img, 'title');
    if (title) set.call(text, 'title', title);
    textContent.call(text, alt);
    Element.prototype.after.call(img, text);
    hidden.set.call(img, true);
  };
  EventTarget.prototype.addEventListener.call(document, 'error', (event) => {
    if (event.target instanceof HTMLImageElement) standIn(event.target);
  }, true);
  // Those that failed before this script ran: decoding a broken picture fails.
  const complete = property(HTMLImageElement.prototype, 'complete').get;
  const naturalWidth = property(HTMLImageElement.prototype, 'naturalWidth').get;
  for (const img of Document.prototype.querySelectorAll.call(document, 'img')) {
    if (complete.call(img) && naturalWidth.call(img) === 0) {
      HTMLImageElement.prototype.decode.call(img).catch(() => standIn(img));
    }
  }
})();)JS";

// Printing keeps a heading on the page of what follows it: while the page prints, each
// heading (with the headings right after it) is wrapped together with the next block when
// that block is short, or with room for the first lines of a long one; the wrapper must not
// be broken across pages (the style sheet's .keep-with-next). Afterwards the page is as it
// was. Runs in the reader's world, with the DOM's own methods.
inline constexpr const char* kPrintKeepScript = R"JS((() => {
  const getter = (proto, name) => Object.getOwnPropertyDescriptor(proto, name).get;
  const first = getter(Element.prototype, 'firstElementChild');
  const next = getter(Element.prototype, 'nextElementSibling');
  const name = getter(Element.prototype, 'localName');
  const children = getter(Element.prototype, 'children');
  const height = (e) => Element.prototype.getBoundingClientRect.call(e).height;
  const isHeading = (e) => /^h[1-6]$/.test(name.call(e));
  const block = (className) => {
    const e = Document.prototype.createElement.call(document, 'div');
    Element.prototype.setAttribute.call(e, 'class', className);
    return e;
  };
  const shortBlock = 360;  // in the page's units: about a third of a printed page
  let wrappers = [];
  const group = (container) => {
    for (let e = first.call(container); e;) {
      if (!isHeading(e)) { e = next.call(e); continue; }
      const members = [e];
      let after = next.call(e);
      while (after && isHeading(after)) { members.push(after); after = next.call(after); }
      if (!after) break;
      const room = height(after) <= shortBlock ? null : block('keep-room');
      const wrapper = block('keep-with-next');
      Element.prototype.before.call(e, wrapper);
      Element.prototype.append.call(wrapper, ...members, room || after);
      wrappers.push({wrapper, room});
      e = next.call(wrapper);
    }
  };
  EventTarget.prototype.addEventListener.call(window, 'beforeprint', () => {
    const article = Document.prototype.querySelector.call(document, 'article.markdown-body');
    if (!article || wrappers.length) return;
    group(article);
    for (const part of Element.prototype.querySelectorAll.call(article, ':scope > .page-part')) group(part);
  });
  EventTarget.prototype.addEventListener.call(window, 'afterprint', () => {
    for (const {wrapper, room} of wrappers) {
      for (const child of [...children.call(wrapper)]) {
        if (child !== room) Element.prototype.before.call(wrapper, child);
      }
      Element.prototype.remove.call(wrapper);
    }
    wrappers = [];
  });
})();)JS";

}  // namespace wren
