/*
 * Finds the diagram fences of a document and writes the HTML figure for one of them. The figure
 * has one of two shapes: a failure in either theme gives the message above the source, and
 * everything else gives the pictures there are, with classes that tell the style sheet which those
 * are. The text helpers cut a title, an error message or a kind name down to something fit for a
 * label.
 */
#include "diagram/DiagramMarkup.h"

#include <array>
#include <unordered_set>
#include <utility>

#include "markdown/HTMLRenderer.h"

namespace wren {

namespace {

constexpr std::size_t kMessageLimit = 300;

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Cuts at most `limit` bytes without splitting a UTF-8 sequence.
std::string cutUtf8(std::string_view s, std::size_t limit) {
  if (s.size() <= limit) return std::string(s);
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80) --end;
  return std::string(s.substr(0, end)) + "\xE2\x80\xA6";
}

void appendSource(std::string& out, std::string_view source) {
  out += "<pre class=\"diagram-source\"><code class=\"language-mermaid\">";
  md::HTMLRenderer::appendEscaped(out, source);
  out += "</code></pre>";
}

}  // namespace

bool isDiagramFence(std::string_view language) { return language == "mermaid"; }

std::vector<std::string> diagramSources(const md::Markdown& document) {
  std::vector<std::string> sources;
  // Holds views rather than copies, so the text behind them has to stay in place during the walk.
  std::unordered_set<std::string_view> seen;
  // Depth first in document order, with a stack of its own: nesting may be deep.
  std::vector<std::pair<md::Blocks, std::size_t>> stack;
  const auto walk = [&](md::Blocks top) {
    stack.emplace_back(top, 0);
    while (!stack.empty()) {
      // Both names refer into the top of the stack. The position is advanced before anything is
      // pushed, because a push may move the stack's storage and neither may be used after that.
      auto& [blocks, next] = stack.back();
      if (next == blocks.size()) {
        stack.pop_back();
        continue;
      }
      const md::Block& block = blocks[next++];
      if (block.kind == md::Block::Kind::code && isDiagramFence(block.language())) {
        if (seen.insert(block.text()).second) sources.emplace_back(block.text());
      }
      const auto& items = block.list().items;
      // The last thing pushed is visited first, so items go on in reverse and the block's own
      // children after them. The enclosing frame keeps its position and resumes once all of these
      // are popped.
      for (auto item = items.rbegin(); item != items.rend(); ++item) stack.emplace_back(item->blocks(), 0);
      if (!block.children().empty()) stack.emplace_back(block.children(), 0);
    }
  };
  walk(document.blocks());
  for (const md::Footnote& note : document.footnotes()) walk(note.blocks);
  return sources;
}

std::string diagramSourceTitle(std::string_view source) {
  // Each call takes one line off the front of `source`. Without a newline, end is npos and the
  // rest of the text is the last line.
  const auto nextLine = [&source]() {
    const std::size_t end = source.find('\n');
    const std::string_view line = trimmed(source.substr(0, end));
    source = end == std::string_view::npos ? std::string_view() : source.substr(end + 1);
    return line;
  };
  while (!source.empty() && (source.front() == '\n' || source.front() == ' ')) source.remove_prefix(1);
  if (nextLine() != "---") return {};
  while (!source.empty()) {
    const std::string_view line = nextLine();
    if (line == "---") break;
    if (!line.starts_with("title:")) continue;
    std::string_view title = trimmed(line.substr(6));
    // Quotes go only as a matching pair, and the size check keeps a title that is a single quote
    // mark from counting as one.
    if (title.size() >= 2 && (title.front() == '"' || title.front() == '\'') && title.back() == title.front())
      title = title.substr(1, title.size() - 2);
    return cutUtf8(title, kMessageLimit);
  }
  return {};
}

std::string shortDiagramMessage(std::string_view message) {
  std::vector<std::string_view> lines;
  while (!message.empty()) {
    const std::size_t end = message.find('\n');
    const std::string_view line = trimmed(message.substr(0, end));
    if (!line.empty()) lines.push_back(line);
    message = end == std::string_view::npos ? std::string_view() : message.substr(end + 1);
  }
  if (lines.empty()) return "The diagram has an error.";
  std::string text(lines.front());
  for (std::size_t i = 1; i < lines.size(); ++i) {
    if (lines[i].starts_with("Expecting ")) {
      text += ' ';
      text += lines[i];
      break;
    }
  }
  return cutUtf8(text, kMessageLimit);
}

std::string diagramKindName(std::string_view roleDescription) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kKinds = {{
      {"flowchart-v2", "Flowchart"},
      {"flowchart", "Flowchart"},
      {"sequence", "Sequence diagram"},
      {"classDiagram", "Class diagram"},
      {"class", "Class diagram"},
      {"stateDiagram", "State diagram"},
      {"er", "Entity-relationship diagram"},
      {"gantt", "Gantt chart"},
      {"pie", "Pie chart"},
      {"mindmap", "Mindmap"},
      {"journey", "User journey"},
      {"gitGraph", "Git graph"},
      {"timeline", "Timeline"},
      {"quadrantChart", "Quadrant chart"},
  }};
  // The match is exact, so an empty or unlisted kind falls through to the general name.
  for (const auto& [kind, name] : kKinds)
    if (kind == roleDescription) return std::string(name);
  return "Diagram";
}

std::string diagramFigureHTML(const DiagramFigure& figure) {
  const auto failed = [](const Diagram* d) { return d != nullptr && d->outcome != Diagram::Outcome::drawn; };
  const auto drawn = [](const Diagram* d) { return d != nullptr && d->outcome == Diagram::Outcome::drawn; };
  std::string out = "<figure class=\"diagram";
  // Ends the class attribute and leaves the quote of data-diagram open. With or without a key the
  // next piece therefore starts with a closing quote, and class names have to be added before this
  // runs.
  const auto key = [&] {
    if (figure.key.empty()) return;
    out += "\" data-diagram=\"";
    md::HTMLRenderer::appendEscaped(out, figure.key);
  };
  if (failed(figure.light) || failed(figure.dark)) {
    // The light theme's failure is the one shown when both failed.
    const Diagram& failure = *(failed(figure.light) ? figure.light : figure.dark);
    out += " diagram-failed";
    key();
    out += "\"><p class=\"diagram-error\">";
    md::HTMLRenderer::appendEscaped(
        out, failure.outcome == Diagram::Outcome::syntaxError ? std::string_view(failure.message) : kDiagramTooLarge);
    out += "</p>";
    appendSource(out, figure.source);
    out += "</figure>";
    return out;
  }
  if (drawn(figure.light)) out += " diagram-has-light";
  if (drawn(figure.dark)) out += " diagram-has-dark";
  if (figure.pending) out += " diagram-pending";
  key();
  // May still be null or not drawn, which is why it is tested again before its label is read.
  const Diagram* any = drawn(figure.light) ? figure.light : figure.dark;
  out += "\" role=\"img\" aria-label=\"";
  md::HTMLRenderer::appendEscaped(out, drawn(any) && !any->label.empty() ? std::string_view(any->label) : "Diagram");
  out += "\">";
  for (const auto& [diagram, name] : {std::pair{figure.light, "light"}, std::pair{figure.dark, "dark"}}) {
    if (!drawn(diagram)) continue;
    out += "<div class=\"diagram-";
    out += name;
    out += "\">";
    // Goes in as markup, without the escaping that the label and the source get.
    out += diagram->svg;
    out += "</div>";
  }
  // Without a picture the source is written even if keepSource is off, so the figure is not left
  // empty.
  if (figure.keepSource || !drawn(any)) appendSource(out, figure.source);
  out += "</figure>";
  return out;
}

}  // namespace wren
