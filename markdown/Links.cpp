// The bracket stack: links, images and footnote references at a "]".

#include <algorithm>

#include "markdown/ByteClasses.h"
#include "markdown/InlineParserImpl.h"
#include "markdown/LinkReference.h"

namespace wren::md {

// Also marks the bracket below, which closeBracket then no longer takes for a footnote reference
// or uses as a label of its own. The mark stays when the new bracket is popped. previousDelimiter
// records the delimiter stack as it stands, so closing handles only delimiters pushed later.
void InlineParser::Impl::pushBracket(std::size_t index, bool image, NodeId node) {
  if (!brackets.empty()) brackets.back().bracketAfter = true;
  Bracket b;
  b.node = node;
  b.previousDelimiter = delimiters;
  b.index = index;
  b.image = image;
  brackets.push_back(b);
}

bool InlineParser::Impl::isFootnoteLabel(const std::string& label) {
  if (footnoteLabels->count(label)) return true;
  // The caller cut the "^" off, so it goes back on: an unknown "[^a]" is noted as "^a". The answer
  // is still false, and the brackets are tried as a link.
  if (!definitionsComplete) missed.push_back("^" + label);
  return false;
}

const LinkReference* InlineParser::Impl::findReference(const std::string& label) {
  const auto it = references->find(label);
  if (it != references->end()) return &it->second;
  if (!definitionsComplete && !label.empty()) missed.push_back(label);  // a blank label is never defined
  return nullptr;
}

// Tries the newest bracket as a footnote reference, then an inline link, then a reference link;
// failing all, the "]" becomes text. Whatever the outcome, that one bracket leaves the stack.
void InlineParser::Impl::closeBracket() {
  const std::size_t closeIndex = pos;
  const std::size_t after = pos + 1;
  pos = after;
  const std::size_t n = subject.size();

  const auto popBracket = [this] {
    brackets.pop_back();
    // Without this, a bracket pushed later into a freed place would count as inactive: at 2 with
    // two brackets, a pop lowers it to 1, so the next bracket, at place 1, is not below it.
    inactiveBelow = std::min(inactiveBelow, brackets.size());
  };

  if (brackets.empty()) {
    appendText(closeIndex, 1);
    return;
  }
  // A copy, because its fields are still needed after popBracket has removed the entry.
  const Bracket opener = brackets.back();
  if (!bracketActive(brackets.size() - 1)) {
    appendText(closeIndex, 1);
    popBracket();
    return;
  }

  // Footnote reference: "[^label]" naming a defined footnote. A footnote label never
  // holds "[", so a bracket opened inside this one rules it out without looking.
  if (!opener.image && !opener.bracketAfter && (!footnoteLabels->empty() || !definitionsComplete) &&
      opener.index + 1 < closeIndex && subject[opener.index + 1] == '^' && closeIndex > opener.index + 2 &&
      !(after < n && subject[after] == '(')) {
    // Skips "[^": with "[^ab]" at index 5, closeIndex is 9, so two bytes are taken from 7.
    std::string label = normalizeLabel(subject.substr(opener.index + 2, closeIndex - opener.index - 2));
    if (isFootnoteLabel(label)) {
      int number;
      if (auto it = footnoteNumbers.find(label); it != footnoteNumbers.end()) {
        number = it->second;
      } else {
        // The size after the push is the number, so the first label gets 1. The label is copied
        // here before the map takes it by move.
        footnoteOrder.push_back(label);
        number = static_cast<int>(footnoteOrder.size());
        footnoteNumbers.emplace(std::move(label), number);
      }
      // The reference replaces the nodes parsed from its label, and the delimiters among them must
      // go too.
      for (NodeId cur = nodes[opener.node].next; cur != kNoNode;) {
        const NodeId next = nodes[cur].next;
        nodes.unlink(cur);
        cur = next;
      }
      while (delimiters != kNoDelim && delimiters != opener.previousDelimiter) removeDelimiter(delimiters);
      const NodeId footnote = append(INode::Kind::footnote);
      nodes[footnote].number = number;
      ++footnoteReferences;
      popBracket();
      nodes.unlink(opener.node);
      return;
    }
  }

  bool matched = false;
  std::string_view destination, title;

  // Inline link: "(destination title)".
  if (after < n && subject[after] == '(') {
    // Works on a copy of the position: pos moves only once the ")" is found, so a failed attempt
    // can still become a reference link.
    std::size_t p = after + 1;
    skipSpacesAndNewline(subject, p);
    if (std::optional<std::string_view> d = scanLinkDestination(subject, p, &destinationMemo, changed)) {
      skipSpacesAndNewline(subject, p);
      std::optional<std::string_view> t;
      if (p > 0 && isWhitespaceByte(static_cast<unsigned char>(subject[p - 1])))
        t = scanLinkTitle(subject, p, changedTitle);
      skipSpacesAndNewline(subject, p);
      if (p < n && subject[p] == ')') {
        matched = true;
        destination = *d;
        if (t) title = *t;
        pos = p + 1;
      }
    }
  }

  // Reference link: full "[label]", collapsed "[]" or shortcut.
  if (!matched && (!references->empty() || !definitionsComplete)) {
    std::size_t p = after;
    // The length counts the brackets, so "[]" gives 2 and falls back to the opener's own text. In
    // "[a][b]" only "b" is looked up, even if it is undefined.
    const std::size_t labelLength = parseLinkLabel(subject, p);
    std::string_view raw;
    bool hasRaw = false;
    if (labelLength > 2) {
      raw = subject.substr(after, labelLength);
      hasRaw = true;
    } else if (!opener.bracketAfter) {
      raw = subject.substr(opener.index, closeIndex + 1 - opener.index);
      hasRaw = true;
    }
    if (hasRaw) {
      normalizeLabelInto(raw.substr(1, raw.size() - 2), labelKey);
      if (const LinkReference* reference = findReference(labelKey)) {
        matched = true;
        destination = reference->destination;
        title = reference->title;
        pos = p;
      }
    }
  }

  if (!matched) {
    popBracket();
    pos = after;
    appendText(closeIndex, 1);
    return;
  }

  const NodeId link = nodes.make(opener.image ? INode::Kind::image : INode::Kind::link);
  // Taken before the push below, so it is the index of the target about to be stored.
  nodes[link].number = static_cast<std::int32_t>(targets.size());
  targets.push_back(storeTarget(destination, title));
  nodes.moveSiblingsInto(opener.node, kNoNode, link);
  nodes.appendChild(root, link);
  // Runs after the move and stops at the opener's delimiter, so emphasis inside the link pairs up
  // there and not with delimiters before it.
  processEmphasis(opener.previousDelimiter);
  popBracket();
  nodes.unlink(opener.node);
  // Links never nest: no bracket below this one may form a link any more.
  if (!opener.image) inactiveBelow = brackets.size();
}

}  // namespace wren::md
