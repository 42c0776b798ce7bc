/*
 * Keeps a long page light by holding HTML for the pieces around the view and bare heights for the
 * rest. A mutation observer finds the article as the page is parsed; from then on scrolling,
 * arrivals and width changes schedule one update a frame, which asks for empty pieces nearby. The
 * HTML comes back through fill, goes in under a scroll correction, and its measured height
 * improves the guess for pieces not yet seen. Find and jumps go through reveal, which fills its
 * piece at once, so that the element or text exists before it is looked up.
 */
#pragma once
// The reader's script for pages shown a piece at a time (app/core/PagePieces.h), and for
// finding text in any page. It runs in the reader's own script world from the start of
// every page, with the DOM's own methods, and talks to the reader through the message
// handler kPiecesMessage:
//
//   "painted"                      the page's first text is on screen (any page)
//   "need GEN K K ..."             pieces near the view that are empty: the reader fills them
//   "heading GEN K ID"             the top of the view is in piece K, below heading ID of
//                                  that piece ("" when none of it is above)
//
// and the reader calls window.wrenPieces:
//
//   fill(GEN, [[K, HTML], ...])    puts pieces in; the view stays on what it shows
//   reveal(GEN, K, HTML|null, T)   fills piece K (when HTML is given and it is empty), then
//                                  shows T: {id} an element, {place} a distance into piece K,
//                                  {find, ordinal} a match (see selectMatch); answers what it did
//   clearFind()                    takes the find's mark away
//
// In a page of pieces the article carries data-pieces="GEN" and holds only pieces:
// <div class="page-piece" data-piece="K" data-bytes="B">, empty ones with a height. Pieces
// near the view are filled, those far from it emptied again (keeping the height they had);
// every change keeps the text in view where it was on the screen, or the end of the page
// at the bottom of the view. The reader's find counts matches in the text a piece shows
// (app/core/FindText.h) and asks for a match by its number in its piece: the text is read
// here the same way.

namespace wren {

// The script does not take its handler name from this constant: its post function spells out
// messageHandlers.wrenPieces. The two have to be changed together, since posting to a name that
// has no handler throws inside the script.
inline constexpr const char* kPiecesMessage = "wrenPieces";

// DOM methods and getters are taken from the prototypes once and called with the element as
// receiver. A form exposes its controls by name as properties of its own, so a control named
// "children" or "style" would otherwise be returned in place of the real property. New code here
// that touches page elements should go through the same helpers.
inline constexpr const char* kPiecesScript = R"JS((() => {
  const D = Document.prototype, E = Element.prototype, N = Node.prototype;
  const getter = (proto, name) => Object.getOwnPropertyDescriptor(proto, name).get;
  const setter = (proto, name) => Object.getOwnPropertyDescriptor(proto, name).set;
  const rect = (e) => E.getBoundingClientRect.call(e);
  const childrenOf = getter(E, 'children');
  const localName = getter(E, 'localName');
  const parentOf = getter(N, 'parentNode');
  const nodeType = getter(N, 'nodeType');
  const textOf = getter(CharacterData.prototype, 'data');
  const setInner = setter(E, 'innerHTML');
  const styleOf = getter(HTMLElement.prototype, 'style');
  const attribute = E.getAttribute, setAttribute = E.setAttribute, removeAttribute = E.removeAttribute;
  const post = (text) => window.webkit.messageHandlers.wrenPieces.postMessage(text);
  // The document's own properties, which names in the page could stand in for.
  const pageElement = () => getter(D, 'documentElement').call(document);
  const loading = () => getter(D, 'readyState').call(document) === 'loading';
  const listen = (target, type, handler, options) => EventTarget.prototype.addEventListener.call(target, type, handler, options);
  const root = () => D.querySelector.call(document, 'article.markdown-body');

  // Kept in step with app/core/FindText.cpp.
  const blocks = new Set(['address', 'article', 'aside', 'blockquote', 'br', 'caption', 'dd', 'details', 'dialog',
    'div', 'dl', 'dt', 'fieldset', 'figcaption', 'figure', 'footer', 'form', 'h1', 'h2', 'h3', 'h4', 'h5', 'h6',
    'header', 'hgroup', 'hr', 'li', 'main', 'nav', 'ol', 'p', 'pre', 'section', 'summary', 'table', 'tbody', 'td',
    'tfoot', 'th', 'thead', 'tr', 'ul']);
  const unshown = new Set(['iframe', 'noembed', 'noframes', 'noscript', 'script', 'style', 'template', 'textarea',
    'title', 'xmp']);

  let article = null;
  let gen = null;      // the page's generation when it is a page of pieces
  let pieces = null;   // the article's children, live
  const state = [];    // per piece: true filled, false empty, undefined not looked at yet
  const filled = new Set();
  const asked = new Set();
  let sumBytes = 0, sumHeight = 0;  // of pieces measured filled: the page's height per byte
  let estimate = 0;                 // height per byte the empty pieces were last given
  let width = 0;
  let painted = false;
  let lastHeading = null;
  let scheduled = false;

  const bytesOf = (k) => Number(attribute.call(pieces[k], 'data-bytes')) || 0;
  const isFilled = (k) => {
    if (state[k] === undefined) {
      state[k] = attribute.call(pieces[k], 'style') === null;
      if (state[k]) filled.add(k);
    }
    return state[k];
  };
  // The first piece whose bottom is below `y` (pieces.length when none is).
  const firstBelow = (y) => {
    let low = 0, high = pieces.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (rect(pieces[middle]).bottom <= y) low = middle + 1; else high = middle;
    }
    return low;
  };

  // What stays put while pieces change: the first block in view of a filled piece that is
  // not changing, else the first piece in view.
  const anchorFor = (changing) => {
    const k0 = firstBelow(0);
    for (let k = k0; k < pieces.length; ++k) {
      const piece = pieces[k];
      if (rect(piece).top >= innerHeight) break;
      if (changing.has(k) || !isFilled(k)) continue;
      const inside = childrenOf.call(piece);
      let low = 0, high = inside.length;
      while (low < high) {
        const middle = (low + high) >> 1;
        if (rect(inside[middle]).bottom <= 0) low = middle + 1; else high = middle;
      }
      return low < inside.length ? inside[low] : piece;
    }
    return k0 < pieces.length ? pieces[k0] : null;
  };
  const change = (changing, apply) => {
    const page = pageElement();
    const atBottom = scrollY > 0 && scrollY + innerHeight >= page.scrollHeight - 2;
    const anchor = anchorFor(changing);
    const before = anchor ? rect(anchor).top : 0;
    apply();
    if (atBottom) window.scrollTo(0, page.scrollHeight);
    else if (anchor) {
      const moved = rect(anchor).top - before;
      if (moved !== 0) window.scrollBy(0, moved);
    }
  };

  const learn = (k) => {
    const height = rect(pieces[k]).height;
    sumBytes += bytesOf(k);
    sumHeight += height;
  };
  // Empty pieces never measured get the height the filled ones have per byte, once that has
  // moved far from what they were given.
  const reestimate = (force) => {
    if (sumBytes === 0) return;
    const perByte = sumHeight / sumBytes;
    if (!force && estimate > 0 && Math.abs(perByte - estimate) < 0.2 * estimate) return;
    estimate = perByte;
    const guessed = [];
    for (let k = 0; k < pieces.length; ++k) {
      if (!isFilled(k) && attribute.call(pieces[k], 'data-measured') === null) guessed.push(k);
    }
    change(new Set(guessed), () => {
      for (const k of guessed) styleOf.call(pieces[k]).height = (bytesOf(k) * perByte).toFixed(1) + 'px';
    });
  };

  const put = (k, html) => {
    const piece = pieces[k];
    setInner.call(piece, html);
    removeAttribute.call(piece, 'style');
    removeAttribute.call(piece, 'data-measured');
    state[k] = true;
    filled.add(k);
    asked.delete(k);
  };
  // Empties piece k, keeping `height`, measured before anything changed: measuring after
  // another piece changed would lay the page out again.
  const empty = (k, height) => {
    const piece = pieces[k];
    styleOf.call(piece).height = height + 'px';
    setAttribute.call(piece, 'data-measured', '');
    setInner.call(piece, '');
    state[k] = false;
    filled.delete(k);
  };
  const holdsSelection = (k) => {
    const selection = getSelection();
    if (selection.rangeCount === 0 || selection.isCollapsed) return false;
    const range = selection.getRangeAt(0);
    return range.intersectsNode(pieces[k]);
  };

  // Filled pieces far from the view, which are emptied again.
  const farPieces = () => {
    const height = innerHeight, far = [];
    for (const k of filled) {
      const r = rect(pieces[k]);
      if ((r.bottom < -6 * height || r.top > 7 * height) && !holdsSelection(k)) far.push(k);
    }
    return far;
  };
  // Puts pieces in and empties those far from the view, with one layout for both: a layout
  // of a page of thousands of pieces costs milliseconds, whatever changed.
  const putAndEmpty = (list) => {
    const far = farPieces();
    const heights = far.map((k) => rect(pieces[k]).height);
    change(new Set([...list.map(([k]) => k), ...far]), () => {
      far.forEach((k, i) => empty(k, heights[i]));
      for (const [k, html] of list) put(k, html);
    });
    for (const [k] of list) learn(k);
    reestimate(false);
    schedule();
  };

  // Pieces that arrived for the view's edges wait here for a frame of their own, one a frame,
  // so that a frame lays out the pieces in view and little more.
  let later = new Map();
  const near = (k, above, below) => {
    const r = rect(pieces[k]);
    return r.bottom >= -above * innerHeight && r.top <= below * innerHeight;
  };
  const fill = (g, list, now) => {
    if (g !== gen || !pieces) return false;
    const wanted = list.filter(([k]) => k >= 0 && k < pieces.length && !isFilled(k));
    if (wanted.length === 0) return true;
    if (now) {
      putAndEmpty(wanted);
      return true;
    }
    // Asked for a view the page has since left: asked again should the view come back.
    const current = wanted.filter(([k]) => {
      if (near(k, 3, 4)) return true;
      asked.delete(k);
      return false;
    });
    const inView = current.filter(([k]) => near(k, 0, 1));
    for (const [k, html] of current) if (!inView.some(([j]) => j === k)) later.set(k, html);
    if (inView.length > 0) putAndEmpty(inView);
    else schedule();
    return true;
  };
  const putLater = () => {
    for (const [k, html] of later) {
      later.delete(k);
      if (isFilled(k)) continue;
      if (!near(k, 3, 4)) {
        asked.delete(k);
        continue;
      }
      putAndEmpty([[k, html]]);
      return true;
    }
    return false;
  };

  const update = () => {
    scheduled = false;
    if (!pieces || pieces.length === 0) return;
    const height = innerHeight;
    const need = [];
    for (let k = firstBelow(-1.5 * height); k < pieces.length; ++k) {
      if (rect(pieces[k]).top > 2.5 * height) break;
      if (!isFilled(k) && !asked.has(k) && !later.has(k)) need.push(k);
    }
    if (need.length > 0) {
      for (const k of need) asked.add(k);
      post('need ' + gen + ' ' + need.join(' '));
    }
    // Far pieces are emptied with the next piece put in, or here when none is coming.
    if (!putLater() && need.length === 0) {
      const far = farPieces();
      const heights = far.map((k) => rect(pieces[k]).height);
      if (far.length > 0) change(new Set(far), () => far.forEach((k, i) => empty(k, heights[i])));
    }
    if (later.size > 0) schedule();
    reportHeading();
  };
  const schedule = () => {
    if (!scheduled) {
      scheduled = true;
      requestAnimationFrame(update);
    }
  };

  const headings = 'h1[id],h2[id],h3[id],h4[id],h5[id],h6[id]';
  const reportHeading = () => {
    const k = firstBelow(8);
    if (k >= pieces.length) return;
    let id = '';
    if (isFilled(k)) {
      for (const h of E.querySelectorAll.call(pieces[k], headings)) {
        if (rect(h).top > 8) break;
        id = attribute.call(h, 'id');
      }
    }
    const report = k + ' ' + id;
    if (report === lastHeading) return;
    lastHeading = report;
    post('heading ' + gen + ' ' + report);
  };

  // The text of `from` as the reader's find reads it, folded, with where each of its code
  // units came from (null for the space standing for a block's edge).
  const shownText = (from) => {
    let text = '';
    const nodes = [], offsets = [];
    let lastSpace = false;
    const space = (node, offset) => {
      if (lastSpace) return;
      text += ' ';
      nodes.push(node);
      offsets.push(offset);
      lastSpace = true;
    };
    const add = (node) => {
      const data = textOf.call(node);
      const lower = data.toLowerCase();
      // Lower case keeps the length but for a few letters (dotted capital I): those are
      // folded one by one, to the first code point of their lower case.
      const aligned = lower.length === data.length;
      for (let i = 0; i < data.length;) {
        const point = data.codePointAt(i);
        const units = point > 0xFFFF ? 2 : 1;
        if (point === 32 || point === 9 || point === 10 || point === 12 || point === 13 || point === 0xA0) {
          space(node, i);
          i += units;
          continue;
        }
        let folded = aligned ? lower.substr(i, units)
                             : String.fromCodePoint(String.fromCodePoint(point).toLowerCase().codePointAt(0));
        if (folded === '\u03C2') folded = '\u03C3';
        text += folded;
        for (let n = 0; n < folded.length; ++n) {
          nodes.push(node);
          offsets.push(i);
        }
        lastSpace = false;
        i += units;
      }
    };
    const walker = D.createTreeWalker.call(document, from, NodeFilter.SHOW_ELEMENT | NodeFilter.SHOW_TEXT, {
      acceptNode: (n) => nodeType.call(n) === 1 && unshown.has(localName.call(n)) ? NodeFilter.FILTER_REJECT
                                                                                  : NodeFilter.FILTER_ACCEPT,
    });
    const isBlock = (n) => nodeType.call(n) === 1 && blocks.has(localName.call(n));
    let n = walker.firstChild();
    while (n) {
      if (nodeType.call(n) === 3) add(n);
      else if (nodeType.call(n) === 1) {
        if (isBlock(n)) space(null, 0);
        const child = walker.firstChild();
        if (child) { n = child; continue; }
        if (isBlock(n)) space(null, 0);
      }
      for (;;) {
        const sibling = walker.nextSibling();
        if (sibling) { n = sibling; break; }
        const parent = walker.parentNode();
        if (!parent || parent === from) { n = null; break; }
        if (isBlock(parent)) space(null, 0);
      }
    }
    return {text, nodes, offsets};
  };

  // Selects a match of the folded query in `from`: number `ordinal` (from 0); with -1 the
  // first whose top is in or below the view's top, with -2 the last above it. Answers the
  // number of the match selected, or -1 when there is none such.
  const selectMatch = (from, query, ordinal) => {
    if (!query) return -1;
    const shown = shownText(from);
    const ranges = [];
    for (let at = shown.text.indexOf(query); at >= 0; at = shown.text.indexOf(query, at + query.length)) {
      ranges.push(at);
      if (ordinal >= 0 && ranges.length > ordinal) break;
    }
    const rangeAt = (start) => {
      let first = start, last = start + query.length - 1;
      while (first <= last && shown.nodes[first] === null) ++first;
      while (last >= first && shown.nodes[last] === null) --last;
      const range = D.createRange.call(document);
      if (first > last) {
        range.selectNodeContents(from);
        range.collapse(true);
        return range;
      }
      range.setStart(shown.nodes[first], shown.offsets[first]);
      const end = shown.nodes[last], offset = shown.offsets[last];
      const data = textOf.call(end);
      const code = data.charCodeAt(offset);
      range.setEnd(end, Math.min(data.length, offset + (code >= 0xD800 && code <= 0xDBFF ? 2 : 1)));
      return range;
    };
    let chosen = -1;
    if (ordinal >= 0) chosen = ordinal < ranges.length ? ordinal : -1;
    else if (ordinal === -1) chosen = ranges.findIndex((start) => rangeAt(start).getBoundingClientRect().bottom > 0);
    else {
      for (let j = ranges.length - 1; j >= 0; --j) {
        if (rangeAt(ranges[j]).getBoundingClientRect().top < 0) { chosen = j; break; }
      }
    }
    if (chosen < 0) return -1;
    const range = rangeAt(ranges[chosen]);
    // A match inside closed details: they open.
    for (let e = range.startContainer; e && e !== from; e = parentOf.call(e)) {
      if (nodeType.call(e) === 1 && localName.call(e) === 'details' && !E.hasAttribute.call(e, 'open')) {
        setAttribute.call(e, 'open', '');
      }
    }
    const selection = getSelection();
    selection.removeAllRanges();
    selection.addRange(range);
    if (typeof CSS.highlights === 'object') CSS.highlights.set('wren-find', new Highlight(range));
    const r = range.getBoundingClientRect();
    if (r.top < 0.1 * innerHeight || r.bottom > 0.9 * innerHeight) {
      window.scrollBy(0, r.top - (innerHeight - r.height) / 2);
    }
    return chosen;
  };

  const reveal = (g, k, html, target) => {
    const inPieces = gen !== null;
    if (inPieces && (g !== gen || k < 0 || k >= pieces.length)) return 'stale';
    if (inPieces && html !== null && !isFilled(k)) fill(g, [[k, html]], true);
    if (target.id !== undefined) {
      const element = D.getElementById.call(document, target.id);
      if (!element) return 'missing';
      for (let e = parentOf.call(element); e && nodeType.call(e) === 1; e = parentOf.call(e)) {
        if (localName.call(e) === 'details' && !E.hasAttribute.call(e, 'open')) setAttribute.call(e, 'open', '');
      }
      E.scrollIntoView.call(element, {block: 'start'});
      return 'shown';
    }
    if (target.place !== undefined) {
      if (!inPieces) return 'stale';
      window.scrollTo(0, scrollY + rect(pieces[k]).top + target.place);
      return 'shown';
    }
    if (target.find !== undefined) {
      const from = inPieces ? pieces[k] : article;
      return from ? String(selectMatch(from, target.find, target.ordinal)) : '-1';
    }
    return 'unknown';
  };

  const clearFind = () => {
    if (typeof CSS.highlights === 'object') CSS.highlights.delete('wren-find');
  };

  const notePainted = () => {
    if (painted || !article || article.textContent.trim() === '') return;
    painted = true;
    requestAnimationFrame(() => requestAnimationFrame(() => post('painted')));
  };

  // A piece marked with a place (a reload that keeps the place) is scrolled to once it has
  // arrived whole, that is once another follows it or the page is complete.
  let place = null;
  const notePlace = () => {
    if (!place) {
      const marked = E.querySelector.call(article, ':scope > .page-piece[data-place]');
      if (!marked) return;
      place = {piece: marked, done: false};
    }
    if (place.done || (!getter(E, 'nextElementSibling').call(place.piece) && loading())) return;
    place.done = true;
    const offset = Number(attribute.call(place.piece, 'data-place')) || 0;
    window.scrollTo(0, scrollY + rect(place.piece).top + offset);
  };

  const arrived = () => {
    if (!article) {
      article = root();
      if (!article) return;
      const g = attribute.call(article, 'data-pieces');
      if (g !== null) {
        gen = g;
        pieces = childrenOf.call(article);
      }
    }
    notePainted();
    if (gen !== null) {
      notePlace();
      schedule();
    }
  };
  const watcher = new MutationObserver(arrived);
  watcher.observe(document, {childList: true, subtree: true});
  listen(document, 'DOMContentLoaded', () => {
    arrived();
    // Whole pages are not watched further; pages of pieces only at their top level.
    watcher.disconnect();
    if (gen === null) return;
    new MutationObserver(arrived).observe(article, {childList: true});
    // The pieces the page came with tell the height of the others.
    for (let k = 0; k < pieces.length; ++k) if (isFilled(k)) learn(k);
    reestimate(false);
  });
  listen(document, 'scroll', () => { if (gen !== null) schedule(); }, {passive: true});
  listen(window, 'resize', () => {
    if (gen === null || innerWidth === width) return;
    width = innerWidth;
    // Every height is another at a new width: what the filled pieces measure now stands for
    // all the empty ones.
    sumBytes = 0;
    sumHeight = 0;
    for (const k of filled) learn(k);
    for (let k = 0; k < pieces.length; ++k) removeAttribute.call(pieces[k], 'data-measured');
    reestimate(true);
    schedule();
  });
  width = innerWidth;

  window.wrenPieces = {fill, reveal, clearFind};
})();)JS";

}  // namespace wren
