#pragma once
// The inline parser's state, shared by its parts: the scanner and main loop
// (InlineParser.cpp), mathematics (InlineMath.cpp), emphasis (Emphasis.cpp), links (Links.cpp) and the conversion to
// Inline values (InlineConvert.cpp).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "markdown/InlineHTML.h"
#include "markdown/InlineNodes.h"
#include "markdown/InlineParser.h"
#include "markdown/LinkScanners.h"

namespace wren::md {

using DelimId = std::int32_t;
constexpr DelimId kNoDelim = -1;

// One run of "*", "_" or "~" on the delimiter stack.
struct Delimiter {
  char cc = 0;
  bool canOpen = false;
  bool canClose = false;
  std::int32_t numdelims = 0;
  std::int32_t origdelims = 0;
  NodeId node = kNoNode;
  DelimId previous = kNoDelim;  // older
  DelimId next = kNoDelim;      // newer
};

// One "[" or "![" on the bracket stack.
struct Bracket {
  NodeId node = kNoNode;
  DelimId previousDelimiter = kNoDelim;
  std::size_t index = 0;  // byte index of the "["
  bool image = false;
  bool bracketAfter = false;
};

// Where the maximal backtick runs of the subject are, by length, so that a code span
// opener finds its closer without rescanning.
struct BacktickRuns {
  bool built = false;
  std::unordered_map<std::size_t, std::vector<std::size_t>> startsByLength;
  std::unordered_map<std::size_t, std::size_t> cursor;  // per length: first start not yet passed
};

// One list being built by toInlines: its values are those of the value stack from `start`.
struct ConvertFrame {
  NodeId node;
  NodeId child;  // the next child to convert
  bool linkify;  // not inside a link or an image
  std::size_t start;
  bool shortcodes = true;  // not inside an autolink
};

struct InlineParser::Impl {
  Impl(const ReferenceMap& refs, FootnoteLabels labels)
      : ownLabels(std::move(labels)), references(&refs), footnoteLabels(&ownLabels) {}
  Impl(ReferenceMap&& refs, FootnoteLabels labels)
      : ownReferences(std::move(refs)), ownLabels(std::move(labels)), references(&ownReferences), footnoteLabels(&ownLabels) {}

  // Tables of the document.
  const ReferenceMap ownReferences;  // when the caller handed them over
  const FootnoteLabels ownLabels;
  const ReferenceMap* references;
  const FootnoteLabels* footnoteLabels;
  bool definitionsComplete = true;
  std::vector<std::string> missed;  // labels not found by this parse, while incomplete
  std::size_t footnoteReferences = 0;
  std::vector<std::string> footnoteOrder;
  std::unordered_map<std::string, int> footnoteNumbers;

  // State of one parse call.
  Arena* arena = nullptr;
  std::string_view subject;
  bool subjectKept = true;  // the subject is the caller's bytes, which outlive the values
  std::string sanitized;    // the subject with invalid UTF-8 replaced, when it had any
  std::size_t pos = 0;
  std::string scratch;      // literals that are not bytes of the subject
  NodeArena nodes;
  NodeId root = kNoNode;
  std::vector<Delimiter> delimiterPool;
  DelimId delimiters = kNoDelim;  // the newest
  std::vector<Bracket> brackets;  // the newest last
  std::size_t inactiveBelow = 0;  // link brackets below this stack index are inactive
  std::vector<const LinkTarget*> targets;  // of links and images, stored as they match
  std::string labelKey;     // scratch for normalised labels
  std::string changed;      // scratch for destinations that are not bytes of the subject
  std::string changedTitle;
  BacktickRuns backticks;
  InlineHTMLMemo htmlMemo;
  DestinationMemo destinationMemo;

  Inlines parse(std::string_view bytes);
  void reset(std::string_view bytes);

  // Literals.
  std::string_view literal(const INode& n) const {
    return (n.inScratch ? std::string_view(scratch) : subject).substr(n.start, n.length);
  }
  // `text` where the values may refer to it: itself when it lies in the kept subject,
  // else a stored copy.
  std::string_view kept(std::string_view text) {
    if (text.empty()) return {};
    const auto at = reinterpret_cast<std::uintptr_t>(text.data());
    const auto from = reinterpret_cast<std::uintptr_t>(subject.data());
    if (subjectKept && at >= from && at + text.size() <= from + subject.size()) return text;
    return arena->store(text);
  }
  const LinkTarget* storeTarget(std::string_view destination, std::string_view title);
  // Text from bytes of the subject; joins the previous text node when that one ends right
  // here (fewer nodes; the result is the same, since toInlines merges text anyway).
  NodeId appendText(std::size_t start, std::size_t length);
  // A delimiter run or bracket text node, kept apart from its neighbours.
  NodeId appendSeparateText(std::size_t start, std::size_t length);
  NodeId appendScratchText(std::string_view text, INode::Kind kind = INode::Kind::text);
  NodeId append(INode::Kind kind);

  // Main loop pieces (InlineParser.cpp).
  void parseInline();
  void parseText();
  void parseLineEnding();
  void parseBackslash();
  void parseCodeSpan();
  void parseEntity();
  void parseLessThan();
  std::size_t findBacktickCloser(std::size_t after, std::size_t length);

  // InlineMath.cpp
  void parseDollar();
  void appendMath(std::string_view latex, bool display);

  // Emphasis.cpp
  void handleDelim(char c);
  void processEmphasis(DelimId stackBottom);
  void removeDelimiter(DelimId d);

  // Links.cpp
  void pushBracket(std::size_t index, bool image, NodeId node);
  void closeBracket();
  bool bracketActive(std::size_t stackIndex) const {
    return brackets[stackIndex].image || stackIndex >= inactiveBelow;
  }
  bool isFootnoteLabel(const std::string& label);
  const LinkReference* findReference(const std::string& label);

  // InlineConvert.cpp
  std::vector<ConvertFrame> convertStack;
  std::vector<Inline> values;  // the lists being built, innermost last
  void appendTextValue(std::size_t frameStart, const INode& n);
  Inlines toInlines();
};

}  // namespace wren::md
