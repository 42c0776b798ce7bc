#include "markdown/PreviewStyle.h"

#include <string>

// The preview's style sheet. The order of the rules matters for the cascade: custom
// properties, the element rules, the page rule, the print block, then (preview only) the
// parts of long pages and the dark-appearance block. Fonts missing on this system fall
// back to the generic family at the end of each stack.

namespace wren::md::PreviewStyle {

namespace {

constexpr std::string_view kBase = R"css(:root {
  color-scheme: light dark;
  --text: #1f2328;
  --muted: #59636e;
  --background: #ffffff;
  --rule: #d1d9e0;
  --rule-soft: #e6eaef;
  --code-bg: #f3f5f7;
  --quote: #4d5866;
  --link: #0a62c9;
  --mark: #fff3b0;
  --table-stripe: #f7f8fa;
  --alert-note: #0969da;
  --alert-tip: #1a7f37;
  --alert-important: #8250df;
  --alert-warning: #9a6700;
  --alert-caution: #d1242f;
  --math-error: #cf222e;
}
html { background: var(--background); -webkit-text-size-adjust: 100%; }
body { margin: 0; background: var(--background); color: var(--text); font: 16px/1.65 -apple-system, BlinkMacSystemFont, "Helvetica Neue", Helvetica, Arial, sans-serif; font-kerning: normal; text-rendering: optimizeLegibility; -webkit-font-smoothing: antialiased; }
.markdown-body { max-width: 820px; margin: 0 auto; padding: 40px 48px 72px; overflow-wrap: break-word; }
.markdown-body > :first-child { margin-top: 0 !important; }
.markdown-body > :last-child { margin-bottom: 0 !important; }
p, blockquote, ul, ol, dl, table, pre, details, .table-wrap { margin: 0 0 1em; }
h1, h2, h3, h4, h5, h6 { margin: 1.6em 0 0.6em; font-weight: 650; line-height: 1.25; letter-spacing: -0.01em; }
h1 { font-size: 2em; padding-bottom: 0.3em; border-bottom: 1px solid var(--rule-soft); letter-spacing: -0.02em; }
h2 { font-size: 1.5em; padding-bottom: 0.3em; border-bottom: 1px solid var(--rule-soft); }
h3 { font-size: 1.25em; }
h4 { font-size: 1em; }
h5 { font-size: 0.875em; }
h6 { font-size: 0.85em; color: var(--muted); }
a { color: var(--link); text-decoration: none; }
a:hover { text-decoration: underline; }
strong { font-weight: 650; }
hr { height: 0; margin: 2em 0; border: 0; border-top: 1px solid var(--rule); }
img { max-width: 100%; height: auto; box-sizing: content-box; }
blockquote { padding: 0 1em; color: var(--quote); border-left: 0.25em solid var(--rule); }
ul, ol { padding-left: 2em; }
li + li { margin-top: 0.25em; }
li > p { margin-top: 0.75em; }
li > ul, li > ol { margin-top: 0.25em; margin-bottom: 0; }
ul.contains-task-list { list-style: none; padding-left: 1.4em; }
li.task-list-item { position: relative; }
li.task-list-item > input[type=checkbox], li.task-list-item > p > input[type=checkbox] { -webkit-appearance: none; appearance: none; position: relative; box-sizing: border-box; width: 1em; height: 1em; margin: 0 0.45em 0 -1.45em; vertical-align: -0.14em; border: 1.5px solid var(--muted); border-radius: 4px; background: var(--background); opacity: 1; }
li.task-list-item > input[type=checkbox]:checked, li.task-list-item > p > input[type=checkbox]:checked { background: var(--link); border-color: var(--link); }
li.task-list-item > input[type=checkbox]:checked::after, li.task-list-item > p > input[type=checkbox]:checked::after { content: ""; position: absolute; left: 0.3em; top: 0.1em; width: 0.22em; height: 0.48em; border: solid #fff; border-width: 0 0.13em 0.13em 0; transform: rotate(45deg); }
ol.contains-task-list > li.task-list-item > input[type=checkbox], ol.contains-task-list > li.task-list-item > p > input[type=checkbox] { margin-left: 0; }
code, kbd, pre, samp { font-family: ui-monospace, "SF Mono", Menlo, Consolas, monospace; font-size: 0.875em; }
code { padding: 0.15em 0.4em; background: var(--code-bg); border-radius: 5px; }
pre { padding: 14px 16px; overflow: auto; line-height: 1.5; background: var(--code-bg); border-radius: 8px; tab-size: 4; -moz-tab-size: 4; }
pre code { padding: 0; background: transparent; border-radius: 0; font-size: 1em; white-space: pre; }
kbd { padding: 0.1em 0.4em; border: 1px solid var(--rule); border-bottom-width: 2px; border-radius: 4px; background: var(--code-bg); }
mark { background: var(--mark); color: inherit; }
.table-wrap { overflow-x: auto; }
table { border-collapse: collapse; border-spacing: 0; margin: 0; font-variant-numeric: tabular-nums; }
th, td { padding: 6px 13px; border: 1px solid var(--rule); }
th { font-weight: 650; background: var(--code-bg); text-align: left; }
tbody tr:nth-child(2n) { background: var(--table-stripe); }
math { font-family: "DejaVu Math TeX Gyre", "STIX Two Math", "Latin Modern Math", math; }
.math-display { display: block; margin: 0 0 1em; overflow-x: auto; overflow-y: hidden; text-align: center; }
p > .math-display, li > .math-display, td > .math-display, th > .math-display { margin: 0.5em 0; }
.math-display > math { display: block math; margin: 0 auto; padding: 0.1em 0; }
merror { color: var(--math-error); background: transparent; border: 0; outline: 0; }
figure.diagram { margin: 0 0 16px; text-align: center; }
figure.diagram svg { display: block; margin: 0 auto; max-width: 100%; height: auto; }
figure.diagram .diagram-dark { display: none; }
figure.diagram-has-light > .diagram-source, figure.diagram-has-dark > .diagram-source { display: none; }
figure.diagram-pending > .diagram-source { text-align: left; opacity: 0.55; }
figure.diagram-failed { text-align: left; }
.diagram-error { margin: 0 0 0.5em; color: var(--math-error); font-size: 0.875em; }
.diagram-source { text-align: left; }
details { padding: 0.2em 0; }
summary { cursor: pointer; font-weight: 600; }
dt { font-weight: 650; }
dd { margin-left: 1.5em; }
sup.footnote-ref { line-height: 0; font-size: 0.75em; }
sup.footnote-ref a { padding: 0 0.1em; }
section.footnotes { margin-top: 3em; padding-top: 1em; border-top: 1px solid var(--rule); font-size: 0.875em; color: var(--muted); }
section.footnotes ol { padding-left: 1.5em; }
.footnote-backref { font-family: -apple-system, sans-serif; }
.markdown-alert { padding: 0.5em 1em; margin: 0 0 1em; color: inherit; border-left: 0.25em solid var(--alert); }
.markdown-alert > :last-child { margin-bottom: 0; }
.markdown-alert-title { display: flex; align-items: center; gap: 0.5em; margin: 0 0 0.25em; font-weight: 600; line-height: 1; color: var(--alert); }
.markdown-alert-icon { flex: none; fill: currentColor; }
.markdown-alert-note { --alert: var(--alert-note); }
.markdown-alert-tip { --alert: var(--alert-tip); }
.markdown-alert-important { --alert: var(--alert-important); }
.markdown-alert-warning { --alert: var(--alert-warning); }
.markdown-alert-caution { --alert: var(--alert-caution); }
.front-matter table { font-size: 0.875em; }
.front-matter td { vertical-align: top; }
.front-matter td table { margin: 0; font-size: 1em; }
.front-matter ul { margin: 0; padding-left: 1.2em; }
:target { scroll-margin-top: 16px; }
::selection { background: rgba(10, 98, 201, 0.22); }
@page { margin: 18mm 16mm; }
@media print {
  :root {
    --text: #000;
    --muted: #444;
    --background: #fff;
    --rule: #bbb;
    --rule-soft: #ccc;
    --code-bg: #f3f3f3;
    --quote: #333;
    --link: #0645ad;
    --table-stripe: #fafafa;
    --math-error: #b00020;
  }
  .math-display { overflow: visible; }
  figure.diagram-pending > .diagram-source { opacity: 1; }
  body { font-size: 11pt; line-height: 1.5; }
  .markdown-body { max-width: none; padding: 0; }
  a { text-decoration: none; }
  pre, blockquote, table, img, figure, .math-display, li:not(:has(li)) { break-inside: avoid; }
  pre { white-space: pre-wrap; overflow: visible; }
  pre code { white-space: pre-wrap; }
  .table-wrap { overflow: visible; }
  h1, h2, h3, h4, h5, h6 { break-after: avoid; }
  tr { break-inside: avoid; }
  * { -webkit-print-color-adjust: exact; print-color-adjust: exact; }
}
)css";

constexpr std::string_view kDark = R"css(@media screen and (prefers-color-scheme: dark) {
  :root {
    --text: #e3e6ea;
    --muted: #9aa4af;
    --background: #1c1e21;
    --rule: #3a3f45;
    --rule-soft: #2d3136;
    --code-bg: #26292d;
    --quote: #a9b2bc;
    --link: #5ba8ff;
    --mark: #5c4d00;
    --table-stripe: #222528;
    --alert-note: #4493f8;
    --alert-tip: #3fb950;
    --alert-important: #ab7df8;
    --alert-warning: #d29922;
    --alert-caution: #f85149;
    --math-error: #ff7b72;
  }
  figure.diagram-has-dark > .diagram-light { display: none; }
  figure.diagram-has-dark > .diagram-dark { display: block; }
}
)css";


// The parts of a long page (markdown/PageParts.h): one far off screen is not laid out
// until it comes near, and keeps the height it last had, or its estimate. A part's last
// block gives up its bottom margin, which the heading that begins the next part's larger
// top margin took in on a page of one piece; so the spacing is as it was. Printing lays
// out every part.
constexpr std::string_view kParts = R"css(.page-part { content-visibility: auto; }
.page-part > :last-child { margin-bottom: 0; }
.markdown-body > .page-part:first-child > :first-child { margin-top: 0 !important; }
@media print { .page-part { content-visibility: visible; contain-intrinsic-size: none; } }
)css";

// A "#" mark beside a heading while the pointer is over it, to show that the heading has an
// address (the context menu copies it). Generated content: it is not in the page's text,
// so find, copy and selection never meet it; on screen only, never printed.
constexpr std::string_view kHeadingMarks = R"css(@media screen {
  .markdown-body :is(h1, h2, h3, h4, h5, h6)[id] { position: relative; }
  .markdown-body :is(h1, h2, h3, h4, h5, h6)[id]::before { content: "#"; content: "#" / ""; position: absolute; right: 100%; padding-right: 0.3em; color: var(--muted); font-weight: 400; opacity: 0; }
  .markdown-body :is(h1, h2, h3, h4, h5, h6)[id]:hover::before { opacity: 0.75; }
}
)css";

// What the reader's own page scripts (app/core/PageScripts.h) add to the page: the alt
// text standing in for a picture that cannot be shown, and, while printing, a heading held
// together with what follows it (or with room for its first lines, when that is long).
constexpr std::string_view kReaderAdditions = R"css(.missing-picture { display: inline-block; max-width: 100%; box-sizing: border-box; padding: 0.1em 0.5em; border: 1px dashed var(--rule); border-radius: 4px; color: var(--muted); font-size: 0.875em; overflow-wrap: anywhere; }
@media print {
  .keep-with-next { break-inside: avoid; }
  .keep-with-next > .keep-room { height: 6em; margin-bottom: -6em; }
  .markdown-body > .keep-with-next:first-child > :first-child, .markdown-body > .page-part:first-child > .keep-with-next:first-child > :first-child { margin-top: 0 !important; }
  .markdown-body > .keep-with-next:last-child > :last-child, .page-part > .keep-with-next:last-child > :last-child { margin-bottom: 0 !important; }
}
)css";

}  // namespace

std::string_view css() {
  static const std::string full =
      std::string(kBase) + std::string(kParts) + std::string(kReaderAdditions) + std::string(kHeadingMarks) +
      std::string(kDark);
  return full;
}
std::string_view exportCSS() { return kBase; }

}  // namespace wren::md::PreviewStyle
