#include "markdown/HTMLRenderer.h"

#include "markdown/HTMLSink.h"

#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>
#include <unicode/locid.h>

#include <array>
#include <algorithm>
#include <charconv>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <vector>

namespace wren::md {

namespace {

constexpr std::array<bool, 256> kEscapeBytes = [] {
  std::array<bool, 256> table{};
  table['&'] = table['<'] = table['>'] = table['"'] = true;
  return table;
}();

template <typename Out>
void appendNumber(Out& out, long n) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, n);
  out += std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer));
}

constexpr std::string_view kCheckedBox = "<input type=\"checkbox\" checked=\"\" disabled=\"\" /> ";
constexpr std::string_view kUncheckedBox = "<input type=\"checkbox\" disabled=\"\" /> ";

std::string_view checkbox(bool checked) { return checked ? kCheckedBox : kUncheckedBox; }

std::string_view alignmentAttribute(TableAlignment a) {
  switch (a) {
    case TableAlignment::left: return " style=\"text-align: left\"";
    case TableAlignment::center: return " style=\"text-align: center\"";
    case TableAlignment::right: return " style=\"text-align: right\"";
    case TableAlignment::none: break;
  }
  return {};
}

// Lower-cased text of `address` with all white space removed, up to `limit` bytes: enough
// to test for the dangerous scheme prefixes however much white space hides them.
std::string strippedLowerPrefix(std::string_view address, std::size_t limit) {
  std::string out;
  const auto* bytes = reinterpret_cast<const uint8_t*>(address.data());
  const auto length = static_cast<int32_t>(address.size());
  int32_t i = 0;
  while (i < length && out.size() < limit) {
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    if (c < 0) c = 0xFFFD;
    if (c < 0x80) {
      if (c == ' ' || (c >= 0x09 && c <= 0x0D)) continue;
      out += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
      continue;
    }
    if (u_isUWhiteSpace(c) || c == 0x85) continue;
    icu::UnicodeString(c).toLower(icu::Locale::getRoot()).toUTF8String(out);
  }
  return out;
}

bool hasEscapeByte(std::uint64_t w) {
  constexpr std::uint64_t ones = 0x0101010101010101ULL;
  const auto has = [w](unsigned char b) {
    const std::uint64_t x = w ^ (ones * b);
    return (x - ones) & ~x & (ones * 0x80);
  };
  return (has('&') | has('<') | has('>') | has('"')) != 0;
}

std::string_view entityFor(char c) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    default: return "&quot;";
  }
}

char* writeEntity(char* out, char c) {
  const std::string_view entity = entityFor(c);
  std::memcpy(out, entity.data(), entity.size());
  return out + entity.size();
}

#ifdef __SSE2__
// Bit k is set when byte k of the sixteen at `p` is one of & < > ".
unsigned escapeMask(const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i hits =
      _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('&')), _mm_cmpeq_epi8(v, _mm_set1_epi8('<'))),
                   _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('>')), _mm_cmpeq_epi8(v, _mm_set1_epi8('"'))));
  return static_cast<unsigned>(_mm_movemask_epi8(hits));
}
#endif

// appendEscaped for the sink: writes straight into claimed room, in slices so that the
// worst case (every byte an entity of six) never claims much more than is needed.
void escapeInto(HTMLSink& sink, std::string_view s) {
  const char* in = s.data();
  const char* const inEnd = in + s.size();
  while (in < inEnd) {
    const std::size_t slice = std::min<std::size_t>(static_cast<std::size_t>(inEnd - in), 4096);
    const char* const sliceEnd = in + slice;
    char* out = sink.claim(slice * 6 + 16);
#ifdef __SSE2__
    while (sliceEnd - in >= 16) {
      const unsigned mask = escapeMask(in);
      // All sixteen bytes are stored; the cursor keeps only those before the first hit.
      std::memcpy(out, in, 16);
      if (mask == 0) {
        in += 16;
        out += 16;
        continue;
      }
      const int k = __builtin_ctz(mask);
      in += k;
      out = writeEntity(out + k, *in++);
    }
    // Fewer than sixteen bytes left: when the text is long enough, test them with one
    // block that ends at the slice's end (overlapping bytes already written).
    const auto left = static_cast<std::size_t>(sliceEnd - in);
    if (left > 0 && static_cast<std::size_t>(sliceEnd - s.data()) >= 16) {
      if ((escapeMask(sliceEnd - 16) >> (16 - left)) == 0) {
        std::memcpy(out, in, left);
        out += left;
        in = sliceEnd;
      }
    }
#endif
    // Eight bytes at a time where they are clean.
    while (sliceEnd - in >= 8) {
      std::uint64_t w;
      std::memcpy(&w, in, 8);
      if (hasEscapeByte(w)) break;
      std::memcpy(out, in, 8);
      in += 8;
      out += 8;
    }
    for (; in < sliceEnd; ++in) {
      if (kEscapeBytes[static_cast<unsigned char>(*in)]) out = writeEntity(out, *in);
      else *out++ = *in;
    }
    sink.commit(out);
  }
}

}  // namespace

// Writes one document. Blocks and inlines are walked with explicit stacks so that deeply
// nested documents cannot exhaust the call stack.
class HTMLRenderer::Writer {
 public:
  Writer(const ImageSource& imageSource, std::size_t blockCount)
      : imageSource_(imageSource), out_(blockCount * 128) {}

  std::string render(const Markdown& document) {
    renderBlocks(document.blocks);
    if (!document.footnotes.empty()) renderFootnotes(document.footnotes);
    return out_.take();
  }

 private:
  struct InlineFrame {
    const Inlines* list;
    std::size_t index;
    std::string_view close;
  };

  // One step of the block walk.
  struct Task {
    enum class Kind : std::uint8_t { block, item, literal, lineStart } kind;
    const Block* block = nullptr;
    const MarkdownListItem* item = nullptr;
    std::string_view literal;
    bool tight = false;
    std::optional<bool> checked;
  };

  void lineStart() {
    if (!out_.empty() && out_.back() != '\n') out_ += '\n';
  }

  void escaped(std::string_view s) { escapeInto(out_, s); }

  void renderBlocks(const Blocks& blocks) {
    for (auto it = blocks.rbegin(); it != blocks.rend(); ++it) pushBlock(*it, false, std::nullopt);
    drain();
  }

  void pushBlock(const Block& b, bool tight, std::optional<bool> checked) {
    tasks_.push_back({Task::Kind::block, &b, nullptr, {}, tight, checked});
  }
  void pushLiteral(std::string_view s) { tasks_.push_back({Task::Kind::literal, nullptr, nullptr, s}); }
  void pushLineStart() { tasks_.push_back({Task::Kind::lineStart}); }

  void drain() {
    while (!tasks_.empty()) {
      const Task task = tasks_.back();
      tasks_.pop_back();
      switch (task.kind) {
        case Task::Kind::block: block(*task.block, task.tight, task.checked); break;
        case Task::Kind::item: item(*task.item, task.tight); break;
        case Task::Kind::literal: out_ += task.literal; break;
        case Task::Kind::lineStart: lineStart(); break;
      }
    }
  }

  void block(const Block& b, bool tight, std::optional<bool> checked) {
    switch (b.kind) {
      case Block::Kind::paragraph:
        if (tight) {
          if (checked) out_ += checkbox(*checked);
          inlines(b.inlines);
        } else {
          lineStart();
          out_ += "<p>";
          if (checked) out_ += checkbox(*checked);
          inlines(b.inlines);
          out_ += "</p>";
          lineStart();
        }
        break;
      case Block::Kind::heading: {
        lineStart();
        out_ += "<h";
        appendNumber(out_, b.level);
        out_ += " id=\"";
        escaped(slugger_.slug(plainText(b.inlines)));
        out_ += "\">";
        inlines(b.inlines);
        out_ += "</h";
        appendNumber(out_, b.level);
        out_ += '>';
        lineStart();
        break;
      }
      case Block::Kind::blockQuote:
        lineStart();
        out_ += "<blockquote>";
        lineStart();
        pushLineStart();
        pushLiteral("</blockquote>");
        pushLineStart();
        for (auto it = b.children.rbegin(); it != b.children.rend(); ++it) pushBlock(*it, false, std::nullopt);
        break;
      case Block::Kind::list:
        list(b.list());
        break;
      case Block::Kind::code:
        lineStart();
        out_ += "<pre><code";
        if (!b.language.empty()) {
          out_ += " class=\"language-";
          escaped(b.language);
          out_ += '"';
        }
        out_ += '>';
        escaped(b.text);
        out_ += "</code></pre>";
        lineStart();
        break;
      case Block::Kind::html:
        lineStart();
        out_ += b.text;
        lineStart();
        break;
      case Block::Kind::table:
        table(b.table());
        break;
      case Block::Kind::thematicBreak:
        lineStart();
        out_ += "<hr />";
        lineStart();
        break;
    }
  }

  void list(const MarkdownList& l) {
    bool taskList = false;
    for (const auto& it : l.items) taskList = taskList || it.checked.has_value();
    lineStart();
    if (!l.ordered) {
      out_ += "<ul";
    } else if (l.start == 1) {
      out_ += "<ol";
    } else {
      out_ += "<ol start=\"";
      appendNumber(out_, l.start);
      out_ += '"';
    }
    if (taskList) out_ += " class=\"contains-task-list\"";
    out_ += '>';
    lineStart();
    pushLineStart();
    pushLiteral(l.ordered ? "</ol>" : "</ul>");
    pushLineStart();
    for (auto it = l.items.rbegin(); it != l.items.rend(); ++it)
      tasks_.push_back({Task::Kind::item, nullptr, &*it, {}, l.tight});
  }

  void item(const MarkdownListItem& it, bool tight) {
    out_ += it.checked ? "<li class=\"task-list-item\">" : "<li>";
    pushLineStart();
    pushLiteral("</li>");
    if (it.blocks.empty()) {
      if (it.checked) out_ += checkbox(*it.checked);
      return;
    }
    for (std::size_t k = it.blocks.size(); k-- > 1;) pushBlock(it.blocks[k], tight, std::nullopt);
    const Block& first = it.blocks.front();
    if (it.checked && first.kind == Block::Kind::paragraph) {
      pushBlock(first, tight, it.checked);
    } else {
      if (it.checked) out_ += checkbox(*it.checked);
      pushBlock(first, tight, std::nullopt);
    }
  }

  void table(const MarkdownTable& t) {
    const auto attribute = [&](std::size_t k) {
      return k < t.alignments.size() ? alignmentAttribute(t.alignments[k]) : std::string_view{};
    };
    lineStart();
    out_ += "<div class=\"table-wrap\"><table>\n<thead>\n<tr>\n";
    for (std::size_t k = 0; k < t.header.size(); ++k) {
      out_ += "<th";
      out_ += attribute(k);
      out_ += '>';
      inlines(t.header[k]);
      out_ += "</th>\n";
    }
    out_ += "</tr>\n</thead>\n";
    if (!t.rows.empty()) {
      out_ += "<tbody>\n";
      for (const auto& row : t.rows) {
        out_ += "<tr>\n";
        for (std::size_t k = 0; k < row.size(); ++k) {
          out_ += "<td";
          out_ += attribute(k);
          out_ += '>';
          inlines(row[k]);
          out_ += "</td>\n";
        }
        out_ += "</tr>\n";
      }
      out_ += "</tbody>\n";
    }
    out_ += "</table></div>\n";
  }

  void inlines(const Inlines& list) {
    std::vector<InlineFrame>& stack = inlineStack_;
    stack.clear();
    stack.push_back({&list, 0, {}});
    while (!stack.empty()) {
      InlineFrame& frame = stack.back();
      if (frame.index == frame.list->size()) {
        out_ += frame.close;
        stack.pop_back();
        continue;
      }
      const Inline& node = (*frame.list)[frame.index++];
      switch (node.kind) {
        case Inline::Kind::text:
          escaped(node.text);
          break;
        case Inline::Kind::code:
          out_ += "<code>";
          escaped(node.text);
          out_ += "</code>";
          break;
        case Inline::Kind::emphasis:
          out_ += "<em>";
          stack.push_back({&node.children, 0, "</em>"});
          break;
        case Inline::Kind::strong:
          out_ += "<strong>";
          stack.push_back({&node.children, 0, "</strong>"});
          break;
        case Inline::Kind::strikethrough:
          out_ += "<del>";
          stack.push_back({&node.children, 0, "</del>"});
          break;
        case Inline::Kind::link:
          out_ += "<a href=\"";
          escaped(HTMLRenderer::safeURL(node.destination()));
          out_ += '"';
          title(node.title());
          out_ += '>';
          stack.push_back({&node.children, 0, "</a>"});
          break;
        case Inline::Kind::image: {
          out_ += "<img src=\"";
          const std::string_view safe = HTMLRenderer::safeURL(node.destination());
          if (imageSource_) escaped(imageSource_(std::string(safe)));
          else escaped(safe);
          out_ += "\" alt=\"";
          escaped(plainText(node.children));
          out_ += '"';
          title(node.title());
          out_ += " />";
          break;
        }
        case Inline::Kind::html:
          out_ += node.text;
          break;
        case Inline::Kind::footnoteReference:
          footnoteReference(node.number);
          break;
        case Inline::Kind::softBreak:
          out_ += '\n';
          break;
        case Inline::Kind::hardBreak:
          out_ += "<br />\n";
          break;
      }
    }
  }

  void title(std::string_view t) {
    if (t.empty()) return;
    out_ += " title=\"";
    escaped(t);
    out_ += '"';
  }

  void footnoteReference(int n) {
    const int k = ++footnoteRefCounts_[n];
    out_ += "<sup class=\"footnote-ref\"><a href=\"#fn-";
    appendNumber(out_, n);
    out_ += "\" id=\"fnref-";
    appendNumber(out_, n);
    if (k != 1) {
      out_ += '-';
      appendNumber(out_, k);
    }
    out_ += "\">";
    appendNumber(out_, n);
    out_ += "</a></sup>";
  }

  void renderFootnotes(const std::vector<Footnote>& footnotes) {
    out_ += "<section class=\"footnotes\">\n<ol>\n";
    for (const Footnote& f : footnotes) {
      out_ += "<li id=\"fn-";
      appendNumber(out_, f.number);
      out_ += "\">\n";
      const bool endsWithParagraph = !f.blocks.empty() && f.blocks.back().kind == Block::Kind::paragraph;
      const std::size_t before = endsWithParagraph ? f.blocks.size() - 1 : f.blocks.size();
      for (std::size_t k = before; k-- > 0;) pushBlock(f.blocks[k], false, std::nullopt);
      drain();
      out_ += "<p>";
      if (endsWithParagraph) {
        inlines(f.blocks.back().inlines);
        out_ += ' ';
      }
      out_ += "<a href=\"#fnref-";
      appendNumber(out_, f.number);
      out_ += "\" class=\"footnote-backref\" aria-label=\"Back to text\">\xE2\x86\xA9</a></p>\n</li>\n";
    }
    out_ += "</ol>\n</section>\n";
  }

  const ImageSource& imageSource_;
  HTMLSink out_;
  HeadingSlugger slugger_;
  std::unordered_map<int, int> footnoteRefCounts_;
  std::vector<Task> tasks_;
  std::vector<InlineFrame> inlineStack_;
};

}  // namespace wren::md

namespace wren::md {

HTMLRenderer::HTMLRenderer(ImageSource imageSource) : imageSource_(std::move(imageSource)) {}

std::string HTMLRenderer::render(const Markdown& document) {
  return Writer(imageSource_, document.blocks.size()).render(document);
}

void HTMLRenderer::appendEscaped(std::string& out, std::string_view s) {
  // Pages are written through escapeInto; this serves titles and callers outside the
  // renderer, whose texts are short.
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (!kEscapeBytes[static_cast<unsigned char>(s[i])]) continue;
    out.append(s.data() + start, i - start);
    out += entityFor(s[i]);
    start = i + 1;
  }
  out.append(s.data() + start, s.size() - start);
}

std::string HTMLRenderer::escape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  appendEscaped(out, s);
  return out;
}

std::string_view HTMLRenderer::safeURL(std::string_view address) {
  // Fast path: every unsafe prefix starts with j, v or d once white space is dropped, and
  // no other ASCII letter lower-cases to those.
  std::size_t first = 0;
  while (first < address.size() && (address[first] == ' ' || (address[first] >= 0x09 && address[first] <= 0x0D)))
    ++first;
  if (first == address.size()) return address;
  const auto c = static_cast<unsigned char>(address[first]);
  if (c < 0x80 && c != 'j' && c != 'J' && c != 'v' && c != 'V' && c != 'd' && c != 'D') return address;
  static constexpr std::string_view kUnsafe[] = {"javascript:", "vbscript:", "data:text/html"};
  const std::string prefix = strippedLowerPrefix(address, 14);
  for (const std::string_view scheme : kUnsafe)
    if (std::string_view(prefix).starts_with(scheme)) return "#";
  return address;
}

std::string HTMLRenderer::page(std::string_view body, std::string_view title, std::string_view css) {
  std::string out;
  out.reserve(body.size() + css.size() + title.size() + 400);
  out +=
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta name=\"color-scheme\" content=\"light dark\">\n<title>";
  appendEscaped(out, title);
  out += "</title>\n<style>\n";
  out += css;
  out += "\n</style>\n</head>\n<body>\n<article class=\"markdown-body\">\n";
  out += body;
  out += "\n</article>\n</body>\n</html>";
  return out;
}

}  // namespace wren::md
