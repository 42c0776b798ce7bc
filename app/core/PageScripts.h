#pragma once
// Scripts the reader evaluates in the preview page.

#include <string>

namespace wren {

// Where the reader is in the page, as one number for scrollToScript: the offset from the
// top; or, in a long page of parts (markdown/PageParts.h), which part is at the top of the
// view and how far into it, as kPartPlaces + part number (from 1) * 1e7 + that distance,
// far beyond the height of any page. A place in a part survives a reload even though the
// parts above it are not laid out again but only estimated, which an offset would not.
inline constexpr double kPartPlaces = 1e12;
inline constexpr const char* kScrollPositionScript = R"JS((() => {
  const parts = document.querySelectorAll('article.markdown-body > .page-part');
  let low = 0, high = parts.length;  // the first part below the top of the view
  while (low < high) {
    const middle = (low + high) >> 1;
    if (parts[middle].getBoundingClientRect().top <= 0) low = middle + 1; else high = middle;
  }
  if (low === 0) return window.scrollY;
  return 1e12 + low * 1e7 + Math.min(-parts[low - 1].getBoundingClientRect().top, 9999999);
})())JS";

// Scrolls back to a place kScrollPositionScript gave: "window.scrollTo(0, Y)" for an offset,
// with Y in its shortest exact form, always with a fraction part; for a place in a part,
// that part brought into view and the view moved as far into it as it was.
std::string scrollToScript(double position);

// Scrolls the page so the element with this id is at the top, opening the closed
// `details` elements around it first; "true" when there is one.
std::string scrollToAnchorScript(const std::string& id);

// After a find has selected a match: brings it into view when it is not (a match inside a
// `details` element that the find has just opened is left where it was), and answers which
// match it is, counted from the top of the page (1 for the first), or 0 when that cannot be
// told.
std::string findPlaceScript(const std::string& query);

// Zooming keeps the reader's place: the first script, run before the zoom changes, notes
// the text at a point of the view (in the page's units; x < 0 for the middle of the view,
// and at the very top of the page nothing, which stays at the top), the second, run after,
// scrolls it back to where it was on the screen once the page has taken the new zoom.
// `ratio` is the old zoom over the new.
std::string zoomPlaceScript(double x, double y);
std::string zoomRestoreScript(double ratio);

// The world of the reader's own scripts in the page, apart from anything in the page.
inline constexpr const char* kReaderScriptWorld = "wren";
// Posted by the observer below: the id of the heading whose section is in view ("" above the first).
inline constexpr const char* kHeadingInViewMessage = "wrenHeadingInView";

// Watches the page scroll and reports the heading of the section in view, at most once a
// frame; finds it by halving among the headings, so long pages cost no more than short ones.
// In a page of parts only the top-level elements are measured, then the headings of the one
// at the top, which is laid out as it is in view (and of those before it while none is
// found): parts out of view are never laid out for it.
inline constexpr const char* kHeadingObserverScript = R"JS((() => {
  const selector = 'h1[id],h2[id],h3[id],h4[id],h5[id],h6[id]';
  let last = null;
  let pending = false;
  // The index of the last of `elements` whose top is above the line, or -1.
  const lastAbove = (elements) => {
    let low = 0, high = elements.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (elements[middle].getBoundingClientRect().top <= 8) low = middle + 1; else high = middle;
    }
    return low - 1;
  };
  const headingInView = () => {
    const article = document.querySelector('article.markdown-body');
    if (article && article.querySelector(':scope > .page-part')) {
      const tops = article.children;
      for (let k = lastAbove(tops); k >= 0; --k) {
        const inside = tops[k].querySelectorAll(selector);
        const h = lastAbove(inside);
        if (h >= 0) return inside[h].id;
      }
      return '';
    }
    const all = document.querySelectorAll(selector);
    const h = lastAbove(all);
    return h >= 0 ? all[h].id : '';
  };
  const report = () => {
    pending = false;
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

// A picture that cannot be shown (missing, unreadable, blocked) shows its alt text, as
// browsers do, instead of the web view's bare broken-picture box.
inline constexpr const char* kMissingPictureScript = R"JS((() => {
  const standIn = (img) => {
    const alt = img.getAttribute('alt');
    if (!alt || img.hidden || !img.isConnected) return;
    const text = document.createElement('span');
    text.className = 'missing-picture';
    text.setAttribute('role', 'img');
    text.setAttribute('aria-label', alt);
    text.textContent = alt;
    if (img.title) text.title = img.title;
    img.after(text);
    img.hidden = true;
  };
  document.addEventListener('error', (event) => {
    if (event.target instanceof HTMLImageElement) standIn(event.target);
  }, true);
  // Those that failed before this script ran: decoding a broken picture fails.
  for (const img of document.images) {
    if (img.complete && img.naturalWidth === 0) img.decode().catch(() => standIn(img));
  }
})();)JS";

// Printing keeps a heading on the page of what follows it: while the page prints, each
// heading (with the headings right after it) is wrapped together with the next block when
// that block is short, or with room for the first lines of a long one; the wrapper must not
// be broken across pages (the style sheet's .keep-with-next). Afterwards the page is as it was.
inline constexpr const char* kPrintKeepScript = R"JS((() => {
  const isHeading = (e) => /^H[1-6]$/.test(e.tagName);
  const shortBlock = 360;  // in the page's units: about a third of a printed page
  let wrappers = [];
  const group = (container) => {
    for (let e = container.firstElementChild; e;) {
      if (!isHeading(e)) { e = e.nextElementSibling; continue; }
      const members = [e];
      let next = e.nextElementSibling;
      while (next && isHeading(next)) { members.push(next); next = next.nextElementSibling; }
      if (!next) break;
      const whole = next.getBoundingClientRect().height <= shortBlock;
      const wrapper = document.createElement('div');
      wrapper.className = 'keep-with-next';
      e.before(wrapper);
      wrapper.append(...members);
      if (whole) {
        wrapper.append(next);
      } else {
        const room = document.createElement('div');
        room.className = 'keep-room';
        wrapper.append(room);
      }
      wrappers.push(wrapper);
      e = wrapper.nextElementSibling;
    }
  };
  addEventListener('beforeprint', () => {
    const article = document.querySelector('article.markdown-body');
    if (!article || wrappers.length) return;
    group(article);
    for (const part of article.querySelectorAll(':scope > .page-part')) group(part);
  });
  addEventListener('afterprint', () => {
    for (const wrapper of wrappers) {
      for (const child of [...wrapper.children]) {
        if (!child.classList.contains('keep-room')) wrapper.before(child);
      }
      wrapper.remove();
    }
    wrappers = [];
  });
})();)JS";

}  // namespace wren
