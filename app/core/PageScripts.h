#pragma once
// Scripts the reader evaluates in the preview page.

#include <string>

namespace wren {

inline constexpr const char* kScrollPositionScript = "window.scrollY";

// "window.scrollTo(0, Y)" with Y in its shortest exact form, always with a fraction part.
std::string scrollToScript(double y);

// Scrolls the page so the element with this id is at the top; "true" when there is one.
std::string scrollToAnchorScript(const std::string& id);

// The world of the reader's own scripts in the page, apart from anything in the page.
inline constexpr const char* kReaderScriptWorld = "wren";
// Posted by the observer below: the id of the heading whose section is in view ("" above the first).
inline constexpr const char* kHeadingInViewMessage = "wrenHeadingInView";

// Watches the page scroll and reports the heading of the section in view, at most once a
// frame; finds it by halving among the headings, so long pages cost no more than short ones.
inline constexpr const char* kHeadingObserverScript = R"JS((() => {
  const headings = () => document.querySelectorAll('h1[id],h2[id],h3[id],h4[id],h5[id],h6[id]');
  let last = null;
  let pending = false;
  const report = () => {
    pending = false;
    const all = headings();
    let low = 0, high = all.length;  // the first heading below the top edge
    while (low < high) {
      const middle = (low + high) >> 1;
      if (all[middle].getBoundingClientRect().top <= 8) low = middle + 1; else high = middle;
    }
    const id = low > 0 ? all[low - 1].id : '';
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

}  // namespace wren
