/*
 * Turns the text of one block into inline values in a single pass from left to right. After
 * reset() has trimmed the input and dropped the state of the previous text, parseInline() picks a
 * handler by the byte at `pos`; the handler appends nodes under the root and moves `pos` on.
 * Delimiter runs and brackets first stand in the tree as text, because their meaning depends on
 * what follows. When the input is used up, processEmphasis() deals with the delimiters and
 * toInlines() converts the tree into the arena.
 */
#include "markdown/InlineParser.h"

#include <algorithm>
#include <array>
#include <utility>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "markdown/Autolinks.h"
#include "markdown/ByteClasses.h"
#include "markdown/CharacterReference.h"
#include "markdown/InlineParserImpl.h"
#include "markdown/ModelAccess.h"
#include "markdown/UnicodeClasses.h"
#include "markdown/Utf8.h"

namespace wren::md {

namespace {

// Bytes that end a text run. "!" is not among them: it matters only before "[".
constexpr std::array<bool, 256> makeSpecial() {
  std::array<bool, 256> t{};
  // findSpecial compares against the same eleven bytes in its SSE2 part. A byte added only here
  // would be missed in full blocks of sixteen and found only in the tail.
  for (char c : std::string_view("\n\\`*_~[]<&$")) t[static_cast<unsigned char>(c)] = true;
  return t;
}
constexpr std::array<bool, 256> kSpecial = makeSpecial();

bool isTrimmedByte(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }

// The first special byte at or after `i`, or `n`. Text runs are most of a document, so
// they are scanned sixteen bytes at a time.
std::size_t findSpecial(const unsigned char* bytes, std::size_t i, std::size_t n) {
#ifdef __SSE2__
  const auto eq = [](__m128i v, char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
  // Only full blocks are loaded, so nothing is read beyond `n`; the table loop below handles the
  // rest.
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    const __m128i hits =
        _mm_or_si128(_mm_or_si128(_mm_or_si128(eq(v, '\n'), eq(v, '\\')), _mm_or_si128(eq(v, '`'), eq(v, '*'))),
                     _mm_or_si128(_mm_or_si128(_mm_or_si128(eq(v, '_'), eq(v, '~')), _mm_or_si128(eq(v, '['), eq(v, ']'))),
                                  _mm_or_si128(_mm_or_si128(eq(v, '<'), eq(v, '&')), eq(v, '$'))));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(hits));
    // Bit k of the mask stands for byte k, so the lowest set bit is the first hit: hits at 5 and 9
    // give 0x220 and an offset of 5.
    if (mask != 0) return i + static_cast<std::size_t>(__builtin_ctz(mask));
  }
#endif
  while (i < n && !kSpecial[bytes[i]]) ++i;
  return i;
}

}  // namespace

InlineParser::InlineParser(const ReferenceMap& references, FootnoteLabels footnoteLabels)
    : impl_(std::make_unique<Impl>(references, std::move(footnoteLabels))) {}

InlineParser::InlineParser(ReferenceMap&& references, FootnoteLabels footnoteLabels)
    : impl_(std::make_unique<Impl>(std::move(references), std::move(footnoteLabels))) {}

InlineParser::~InlineParser() = default;

// The result may hold views into `bytes` as well as into the arena, so both must live as long as
// it is used. The arena has to be set first, since targets are stored in it during the pass.
Inlines InlineParser::parse(std::string_view bytes, Arena& arena) {
  impl_->arena = &arena;
  return impl_->parse(bytes);
}

// Only the addresses are kept, so both objects must stay alive and in place for the parses that
// follow.
void InlineParser::lookUpIn(const ReferenceMap& references, const FootnoteLabels& footnoteLabels, bool complete) {
  impl_->references = &references;
  impl_->footnoteLabels = &footnoteLabels;
  impl_->definitionsComplete = complete;
}

// Describes the latest parse only, since reset() empties the list.
const std::vector<std::string>& InlineParser::missedLabels() const { return impl_->missed; }

std::size_t InlineParser::footnoteReferences() const { return impl_->footnoteReferences; }

// Unlike the missed labels and the reference count, this list is not emptied by reset().
const std::vector<std::string>& InlineParser::footnoteOrder() const { return impl_->footnoteOrder; }

void InlineParser::Impl::reset(std::string_view bytes) {
  std::size_t b = 0, e = bytes.size();
  while (b < e && isTrimmedByte(static_cast<unsigned char>(bytes[b]))) ++b;
  while (e > b && isTrimmedByte(static_cast<unsigned char>(bytes[e - 1]))) --e;
  bytes = bytes.substr(b, e - b);
  // Valid input is used in place, and text values may then point straight into it. The repaired
  // copy is overwritten when another invalid input comes, so `subjectKept` is false for it and
  // text is stored in the arena instead.
  if (isValidUTF8(bytes)) {
    subject = bytes;
    subjectKept = true;
  } else {
    // Decode once up front, so that every later cut of the subject is well-formed.
    sanitized = toValidUTF8(bytes);
    subject = sanitized;
    subjectKept = false;
  }
  pos = 0;
  scratch.clear();
  nodes.clear();
  delimiterPool.clear();
  delimiters = kNoDelim;
  brackets.clear();
  inactiveBelow = 0;
  targets.clear();
  missed.clear();
  footnoteReferences = 0;
  // The index holds offsets into the previous subject. It is filled only after a failed search for
  // a closer, so most texts have nothing to clear here.
  if (backticks.built) {
    backticks.built = false;
    backticks.startsByLength.clear();
    backticks.cursor.clear();
  }
  // Remembered hits are offsets too, and would give wrong matches in the new subject.
  htmlMemo = InlineHTMLMemo();
  destinationMemo.start = std::string_view::npos;
}

Inlines InlineParser::Impl::parse(std::string_view bytes) {
  reset(bytes);
  if (subject.size() > 0xFFFFFFF0u) subject = subject.substr(0, 0xFFFFFFF0u);  // byte ranges are 32-bit
  root = nodes.make(INode::Kind::root);
  while (pos < subject.size()) parseInline();
  // Has to wait for the end of the input, as a run may pair with a later one, and has to come
  // before toInlines(), which only reads the finished tree.
  processEmphasis(kNoDelim);
  // An entry dropped here leaves its text node in the tree, so a bracket that was never closed
  // shows as written.
  brackets.clear();
  return toInlines();
}

// Link nodes refer to the result by its index in `targets`; its children are filled in by
// toInlines().
const LinkTarget* InlineParser::Impl::storeTarget(std::string_view destination, std::string_view title) {
  LinkTarget* target = arena->allocate<LinkTarget>(1);
  ModelAccess::setTarget(*target, kept(destination), kept(title));
  return target;
}

NodeId InlineParser::Impl::append(INode::Kind kind) {
  return nodes.makeChild(root, kind);
}

NodeId InlineParser::Impl::appendText(std::size_t start, std::size_t length) {
  const NodeId last = nodes[root].lastChild;
  if (last != kNoNode) {
    INode& t = nodes[last];
    // Extends the last node when the ranges touch, so "a & b" becomes one node: (0,2) grows to
    // (0,3) and then to (0,5). Scratch text is left out because its offsets count in another
    // buffer, and separate nodes because the delimiter or bracket they stand for needs its own
    // node.
    if (t.kind == INode::Kind::text && !t.inScratch && !t.separate && t.start + t.length == start) {
      t.length += static_cast<std::uint32_t>(length);
      return last;
    }
  }
  const NodeId id = append(INode::Kind::text);
  nodes[id].start = static_cast<std::uint32_t>(start);
  nodes[id].length = static_cast<std::uint32_t>(length);
  return id;
}

NodeId InlineParser::Impl::appendSeparateText(std::size_t start, std::size_t length) {
  const NodeId id = append(INode::Kind::text);
  nodes[id].separate = true;
  nodes[id].start = static_cast<std::uint32_t>(start);
  nodes[id].length = static_cast<std::uint32_t>(length);
  return id;
}

NodeId InlineParser::Impl::appendScratchText(std::string_view text, INode::Kind kind) {
  const NodeId id = append(kind);
  INode& n = nodes[id];
  n.inScratch = true;
  // An offset stays good when `scratch` grows and moves its bytes; a view would not.
  n.start = static_cast<std::uint32_t>(scratch.size());
  n.length = static_cast<std::uint32_t>(text.size());
  scratch.append(text);
  return id;
}

// Every branch must move `pos` forward, or the loop in parse() would not end.
void InlineParser::Impl::parseInline() {
  const char c = subject[pos];
  switch (c) {
    case '\n':
      parseLineEnding();
      break;
    case '\\':
      parseBackslash();
      break;
    case '`':
      parseCodeSpan();
      break;
    case '$':
      parseDollar();
      break;
    case '*':
    case '_':
    case '~':
      handleDelim(c);
      break;
    case '[': {
      const NodeId node = appendSeparateText(pos, 1);
      pushBracket(pos, false, node);
      ++pos;
      break;
    }
    case '!':
      if (pos + 1 < subject.size() && subject[pos + 1] == '[') {
        const NodeId node = appendSeparateText(pos, 2);
        // The bracket position is that of the "[" itself, also for an image, whose text node
        // starts one byte earlier at the "!".
        pushBracket(pos + 1, true, node);
        pos += 2;
      } else {
        parseText();
      }
      break;
    case ']':
      closeBracket();
      break;
    case '<':
      parseLessThan();
      break;
    case '&':
      parseEntity();
      break;
    default:
      parseText();
      break;
  }
}

void InlineParser::Impl::parseText() {
  const std::size_t start = pos;
  const std::size_t n = subject.size();
  const auto* bytes = reinterpret_cast<const unsigned char*>(subject.data());
  std::size_t i = findSpecial(bytes, pos + 1, n);  // the first byte is never special here
  // A "!" right before "[" opens an image: leave it for the next round.
  if (i < n && bytes[i] == '[' && bytes[i - 1] == '!' && i - 1 > start) --i;
  // For "hi![x]" the scan stops at 3 and steps back to 2, so "hi" is added and the next round sees
  // "![". The test against `start` keeps at least one byte in the run.
  appendText(start, i - start);
  pos = i;
}

void InlineParser::Impl::parseLineEnding() {
  ++pos;
  const NodeId last = nodes[root].lastChild;
  bool hard = false;
  if (last != kNoNode && nodes[last].kind == INode::Kind::text) {
    INode& t = nodes[last];
    const std::string_view lit = literal(t);
    if (!lit.empty() && lit.back() == ' ') {
      std::size_t keep = lit.size();
      while (keep > 0 && lit[keep - 1] == ' ') --keep;
      // Two or more spaces before the line end make the break hard, and the spaces go in either
      // case: "a  " is cut to "a".
      hard = lit.size() - keep >= 2;
      // The length may drop to 0; appendTextValue skips such a node.
      t.length = static_cast<std::uint32_t>(keep);
    }
  }
  append(hard ? INode::Kind::hardBreak : INode::Kind::softBreak);
  while (pos < subject.size() && subject[pos] == ' ') ++pos;
}

void InlineParser::Impl::parseBackslash() {
  ++pos;
  if (pos < subject.size() && subject[pos] == '\n') {
    ++pos;
    append(INode::Kind::hardBreak);
  } else if (pos < subject.size() && isASCIIPunctuation(static_cast<unsigned char>(subject[pos]))) {
    // Leaves the backslash out of the range. In "a\*b" the star cannot join "a", as byte 1 lies
    // between them, so it starts a node at 2, which "b" then extends.
    appendText(pos, 1);
    ++pos;
  } else {
    appendText(pos - 1, 1);
  }
}

// Finds the next run of exactly `length` backticks: in "`a``b`" the opener at 0 skips the pair at
// 2 and closes at 5. Searches scan directly until one fails; from then on an index of all runs
// answers, so many unclosed openers do not each read the rest of the text.
std::size_t InlineParser::Impl::findBacktickCloser(std::size_t after, std::size_t length) {
  if (!backticks.built) {
    std::size_t i = after;
    while ((i = subject.find('`', i)) != std::string_view::npos) {
      std::size_t j = i;
      while (j < subject.size() && subject[j] == '`') ++j;
      if (j - i == length) return i;
      i = j;
    }
    // No closer: index every run once, so that later openers do not scan again.
    backticks.built = true;
    i = 0;
    while ((i = subject.find('`', i)) != std::string_view::npos) {
      std::size_t j = i;
      while (j < subject.size() && subject[j] == '`') ++j;
      backticks.startsByLength[j - i].push_back(i);
      i = j;
    }
    return std::string_view::npos;
  }
  const auto it = backticks.startsByLength.find(length);
  if (it == backticks.startsByLength.end()) return std::string_view::npos;
  const std::vector<std::size_t>& starts = it->second;
  // The cursor only moves forward, so for one length `after` must not decrease from call to call.
  // This holds because parsing never goes back in the subject.
  std::size_t& cur = backticks.cursor[length];
  while (cur < starts.size() && starts[cur] < after) ++cur;
  return cur < starts.size() ? starts[cur] : std::string_view::npos;
}

void InlineParser::Impl::parseCodeSpan() {
  const std::size_t start = pos;
  while (pos < subject.size() && subject[pos] == '`') ++pos;
  const std::size_t length = pos - start;
  const std::size_t closer = findBacktickCloser(pos, length);
  if (closer == std::string_view::npos) {
    // The whole run becomes text at once, so a shorter part of it is not tried as an opener.
    appendText(start, length);
    return;
  }
  std::size_t b = pos, e = closer;
  const std::string_view content = subject.substr(b, e - b);
  const bool hasLineFeed = content.find('\n') != std::string_view::npos;
  // Strip one space (or line feed, which becomes one) from each end of non-blank content.
  const auto spaceLike = [](char ch) { return ch == ' ' || ch == '\n'; };
  // Just one is taken from each end, so two spaces on both sides leave one on each. Content made
  // only of spaces stays whole.
  if (content.size() > 1 && spaceLike(content.front()) && spaceLike(content.back()) &&
      !std::all_of(content.begin(), content.end(), spaceLike)) {
    ++b;
    --e;
  }
  NodeId node;
  if (hasLineFeed) {
    std::string text(subject.substr(b, e - b));
    std::replace(text.begin(), text.end(), '\n', ' ');
    // The changed text no longer matches the subject's bytes, so it has to go to the scratch text;
    // without a line feed a range is enough.
    node = appendScratchText(text, INode::Kind::code);
  } else {
    node = append(INode::Kind::code);
    nodes[node].start = static_cast<std::uint32_t>(b);
    nodes[node].length = static_cast<std::uint32_t>(e - b);
  }
  pos = closer + length;
}

void InlineParser::Impl::parseEntity() {
  CharacterReference ref = parseCharacterReference(subject, pos);
  switch (ref.kind) {
    case CharacterReference::Kind::character:
      // The decoded text goes straight into a node and is not parsed again, so a star written as
      // "&#42;" cannot open emphasis.
      appendScratchText(ref.text);
      pos += ref.length;
      break;
    case CharacterReference::Kind::unknownName: {
      // The reference is kept byte for byte in an html node instead of a text node.
      const NodeId node = append(INode::Kind::html);
      nodes[node].start = static_cast<std::uint32_t>(pos);
      nodes[node].length = static_cast<std::uint32_t>(ref.length);
      pos += ref.length;
      break;
    }
    case CharacterReference::Kind::none:
      appendText(pos, 1);
      ++pos;
      break;
  }
}

void InlineParser::Impl::parseLessThan() {
  std::string& destination = changed;
  // Autolinks are tried before raw HTML, so where both could match at this "<" the link wins.
  if (const std::size_t length = matchAngleAutolink(subject, pos, destination)) {
    const NodeId link = append(INode::Kind::link);
    // The index is taken before the push below, so it is that of the target about to be added.
    nodes[link].number = static_cast<std::int32_t>(targets.size());
    nodes[link].verbatim = true;
    // The destination is mostly the bracketed text itself.
    const std::string_view between = subject.substr(pos + 1, length - 2);
    // `destination` refers to a buffer that is used again for the next "<", so when both are equal
    // the lasting view of the subject is passed on.
    targets.push_back(storeTarget(destination == between ? between : std::string_view(destination), {}));
    const NodeId text = nodes.makeChild(link, INode::Kind::text);
    nodes[text].start = static_cast<std::uint32_t>(pos + 1);
    nodes[text].length = static_cast<std::uint32_t>(length - 2);
    pos += length;
    return;
  }
  if (const std::size_t length = matchInlineHTML(subject, pos, htmlMemo)) {
    const NodeId node = append(INode::Kind::html);
    nodes[node].start = static_cast<std::uint32_t>(pos);
    nodes[node].length = static_cast<std::uint32_t>(length);
    pos += length;
    return;
  }
  // Neither matched, so the "<" alone is text and parsing resumes right behind it.
  appendText(pos, 1);
  ++pos;
}

}  // namespace wren::md
