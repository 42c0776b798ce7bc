// Delimiter runs of "*", "_" and "~": flanking, the delimiter stack, and its resolution
// into emphasis, strong emphasis and strikethrough.

#include "markdown/InlineParserImpl.h"
#include "markdown/UnicodeClasses.h"

namespace wren::md {

namespace {

struct Neighbour {
  bool whitespace = true;  // a missing neighbour counts as white space
  bool punctuation = false;
};

Neighbour classify(char32_t c) { return {isUnicodeWhitespace(c), isUnicodePunctuationOrSymbol(c)}; }

// Index into openersBottom for a closer.
int bottomIndex(const Delimiter& d) {
  // Closers share a slot only if the same openers would be refused to them, which for "_" and "*"
  // depends on canOpen and the length modulo 3. A "*" run of 4 that can also open gets 8 + 3 + 1 =
  // 12.
  switch (d.cc) {
    case '_':
      return 2 + (d.canOpen ? 3 : 0) + d.origdelims % 3;
    case '*':
      return 8 + (d.canOpen ? 3 : 0) + d.origdelims % 3;
    default:
      return d.origdelims == 2 ? 15 : 14;
  }
}

}  // namespace

// Takes the whole run of `c` as one text node and, if it can open or close, pushes an entry that
// processEmphasis may match later. A run that never matches simply stays as that text.
void InlineParser::Impl::handleDelim(char c) {
  const std::size_t start = pos;
  std::size_t end = pos;
  while (end < subject.size() && subject[end] == c) ++end;
  const std::size_t n = end - start;

  Neighbour before, after;
  if (start > 0) before = classify(decodeUTF8Before(subject, start));
  if (end < subject.size()) {
    std::size_t length = 0;
    after = classify(decodeUTF8At(subject, end, length));
  }
  const bool leftFlanking = !after.whitespace && (!after.punctuation || before.whitespace || before.punctuation);
  const bool rightFlanking = !before.whitespace && (!before.punctuation || after.whitespace || after.punctuation);
  bool canOpen, canClose;
  // "_" is stricter inside words: in "a_b" the run flanks both sides with no punctuation near, so
  // it can neither open nor close, while "*" there could do both.
  if (c == '_') {
    canOpen = leftFlanking && (!rightFlanking || before.punctuation);
    canClose = rightFlanking && (!leftFlanking || after.punctuation);
  } else {
    canOpen = leftFlanking;
    canClose = rightFlanking;
  }

  pos = end;
  const NodeId node = appendSeparateText(start, n);
  // Three or more tildes remain plain text.
  if ((canOpen || canClose) && (c != '~' || n <= 2)) {
    Delimiter d;
    d.cc = c;
    d.canOpen = canOpen;
    d.canClose = canClose;
    // numdelims shrinks as markers are used up; origdelims keeps the full length for the
    // multiple-of-3 and tilde tests.
    d.numdelims = d.origdelims = static_cast<std::int32_t>(n);
    d.node = node;
    d.previous = delimiters;
    const DelimId id = static_cast<DelimId>(delimiterPool.size());
    delimiterPool.push_back(d);
    if (delimiters != kNoDelim) delimiterPool[static_cast<std::size_t>(delimiters)].next = id;
    delimiters = id;
  }
}

// Unlinks the entry but leaves it in the pool, so other ids stay valid. Its own links are cleared,
// so callers must read next or previous first.
void InlineParser::Impl::removeDelimiter(DelimId id) {
  Delimiter& d = delimiterPool[static_cast<std::size_t>(id)];
  if (d.previous != kNoDelim) delimiterPool[static_cast<std::size_t>(d.previous)].next = d.next;
  if (d.next != kNoDelim) delimiterPool[static_cast<std::size_t>(d.next)].previous = d.previous;
  else delimiters = d.previous;
  d.previous = d.next = kNoDelim;
}

// Walks closers from the oldest entry above stackBottom to the newest, pairing each with the
// nearest fitting opener below it. Entries above stackBottom are all gone from the stack at the
// end; stackBottom and those beneath it are untouched.
void InlineParser::Impl::processEmphasis(DelimId stackBottom) {
  const auto D = [this](DelimId id) -> Delimiter& { return delimiterPool[static_cast<std::size_t>(id)]; };
  DelimId openersBottom[16];
  for (DelimId& b : openersBottom) b = stackBottom;

  // The oldest delimiter above the bottom.
  DelimId closer = delimiters;
  while (closer != kNoDelim && D(closer).previous != stackBottom) closer = D(closer).previous;
  if (closer == stackBottom) closer = kNoDelim;

  while (closer != kNoDelim) {
    if (!D(closer).canClose) {
      closer = D(closer).next;
      continue;
    }
    const int bottom = bottomIndex(D(closer));
    DelimId opener = D(closer).previous;
    bool found = false;
    while (opener != kNoDelim && opener != stackBottom && opener != openersBottom[bottom]) {
      const Delimiter& o = D(opener);
      const Delimiter& c = D(closer);
      if (o.cc == c.cc && o.canOpen) {
        if (c.cc == '~') {
          // Tilde runs pair only at equal length: "~" never closes "~~".
          found = o.origdelims == c.origdelims;
        } else {
          // In "*foo**bar*" the "**" can both open and close, and 1 + 2 is a multiple of 3, so it
          // does not close the first "*". The last "*" refuses "**" for the same reason and pairs
          // with the first.
          const bool multipleOf3 = (c.canOpen || o.canClose) && c.origdelims % 3 != 0 &&
                                   (o.origdelims + c.origdelims) % 3 == 0;
          found = !multipleOf3;
        }
        if (found) break;
      }
      opener = o.previous;
    }

    if (!found) {
      // Nothing from here down can serve this kind of closer, so later ones in the same slot stop
      // at this entry. This avoids repeated scans of the same openers.
      openersBottom[bottom] = D(closer).previous;
      const DelimId next = D(closer).next;
      // A run that can also open stays, as a later closer may need it.
      if (!D(closer).canOpen) removeDelimiter(closer);
      closer = next;
      continue;
    }

    const NodeId openerNode = D(opener).node;
    const NodeId closerNode = D(closer).node;
    // Delimiters between the two are inside the new node now: they can no longer match.
    for (DelimId d = D(closer).previous; d != opener && d != kNoDelim;) {
      const DelimId older = D(d).previous;
      removeDelimiter(d);
      d = older;
    }

    // Equal lengths mean both runs are used up whole, so both text nodes and both entries go.
    if (D(closer).cc == '~') {
      const NodeId strike = nodes.make(INode::Kind::strike);
      nodes.moveSiblingsInto(openerNode, closerNode, strike);
      nodes.insertAfter(openerNode, strike);
      const DelimId next = D(closer).next;
      nodes.unlink(openerNode);
      nodes.unlink(closerNode);
      removeDelimiter(opener);
      removeDelimiter(closer);
      closer = next;
      continue;
    }

    // For "***a***" the first round uses 2 and makes strong; one marker is left on each side, so
    // the same closer goes round again and wraps that in emph.
    const std::int32_t use = (D(opener).numdelims >= 2 && D(closer).numdelims >= 2) ? 2 : 1;
    D(opener).numdelims -= use;
    D(closer).numdelims -= use;
    // The run's characters are all alike, so shortening the node's length drops the used markers
    // whichever side they were on.
    nodes[openerNode].length -= static_cast<std::uint32_t>(use);
    nodes[closerNode].length -= static_cast<std::uint32_t>(use);
    const NodeId emph = nodes.make(use == 2 ? INode::Kind::strong : INode::Kind::emph);
    nodes.moveSiblingsInto(openerNode, closerNode, emph);
    nodes.insertAfter(openerNode, emph);
    if (D(opener).numdelims == 0) {
      nodes.unlink(openerNode);
      removeDelimiter(opener);
    }
    // A closer with markers left is kept as the current one and searches again for an opener.
    if (D(closer).numdelims == 0) {
      const DelimId next = D(closer).next;
      nodes.unlink(closerNode);
      removeDelimiter(closer);
      closer = next;
    }
  }

  while (delimiters != kNoDelim && delimiters != stackBottom) removeDelimiter(delimiters);
}

}  // namespace wren::md
