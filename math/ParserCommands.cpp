// What each command does when it is read, and what it builds once its arguments are in.

#include "math/Colors.h"
#include "math/Parser.h"
#include "math/Utf8.h"

namespace wren::math {

namespace {

// Any other kind of token, the end of input included, gives null, so callers can hand over
// whatever they peeked without checking it first.
const Symbol* symbolOf(const Token& t) {
  if (t.kind == TokenKind::Char) return findCharacter(t.ch);
  if (t.kind == TokenKind::Command) return findSymbol(t.name);
  return nullptr;
}

}  // namespace

// Opens a frame that collects what follows the switch into a fresh, empty row and remembers the
// Style node as its holder. The node must be complete before the call: a size switch has set its
// value, a colour its text.
void Parser::pushSwitch(const Token& t, std::uint32_t style) {
  Frame& top = frames_.back();
  // A switch as a one-token argument (\frac\color…) has no group to run to the end of.
  if (top.kind == FrameKind::Single) {
    deliver(error(t.begin, tokens_.position()));
    return;
  }
  // The new frame takes over the font in force, so a change of size or colour leaves the alphabet
  // as it was.
  Frame frame{FrameKind::Switch, top.font,
              add(NodeKind::Row, tokens_.position(), tokens_.position()), t.begin};
  frame.holder = style;
  if (!push(frame)) cutOff(t);
}

// Some commands deliver a finished node at once. The others open a construct whose arguments are
// parsed as usual, and finishConstruct gives the node its final shape afterwards. Raw arguments
// are read here and move tokens_ on, which is why nodes built from them end at tokens_.position()
// and not at t.end.
void Parser::runCommand(const Command& c, const Token& t) {
  Frame& frame = frames_.back();
  // Copied up front, because once something has been pushed the innermost frame is another one.
  const Font font = frame.font;
  // A negative param means "use c.param", so a param passed explicitly must be zero or more. Only
  // \operatorname does so: 1 with a star, 0 without.
  const auto construct = [&](int arguments, Font argumentFont, bool optional = false,
                             std::int32_t param = -1) {
    if (!pushConstruct(t, c.kind, param < 0 ? c.param : param, arguments, argumentFont, optional)) {
      cutOff(t);
    }
  };
  // Takes only the '['. The rest of the option, up to its ']', is left to the construct that is
  // opened as optional.
  const auto bracketFollows = [&] {
    if (!tokens_.peek().isChar('[')) return false;
    tokens_.next();
    return true;
  };
  const auto starFollows = [&] {
    if (!tokens_.peek().isChar('*')) return false;
    tokens_.next();
    return true;
  };
  // The error runs from the command to wherever reading stopped, so an argument that was read and
  // then rejected lies inside it.
  const auto fail = [&] { deliver(error(t.begin, tokens_.position())); };

  switch (c.kind) {
    case CommandKind::Fraction:
      // The option is read and dropped; left in place, its '[' would be taken for the numerator.
      if (c.param == static_cast<std::int32_t>(FractionStyle::Continued)) bracketOption();
      construct(2, font);
      return;
    case CommandKind::Binomial:
    case CommandKind::Overset:
    case CommandKind::Underset:
    case CommandKind::Stackrel: construct(2, font); return;
    case CommandKind::Accent:
    case CommandKind::Boxed:
    case CommandKind::Phantom:
    case CommandKind::AtomClass:
    case CommandKind::MathOp: construct(1, font); return;
    case CommandKind::InfixFraction: {
      // Nothing can be split yet, since the denominator is still to come. The mark stands in the
      // row until fold() divides the row there and reads variant back as an InfixKind.
      const std::uint32_t n = add(NodeKind::InfixFractionMark, t.begin, t.end);
      node(n).variant = static_cast<std::uint8_t>(c.param);
      deliver(n);
      return;
    }
    case CommandKind::Sqrt:
    // The bracketed argument is parsed first, so finishConstruct finds it as a0 and the required
    // one as a1.
    case CommandKind::ExtensibleArrow: construct(1, font, bracketFollows()); return;
    case CommandKind::MathFont: construct(1, static_cast<Font>(c.param)); return;
    // Builds no node. The font changes for the rest of the current frame, and frames opened from
    // now on start with it.
    case CommandKind::FontSwitch: frame.font = static_cast<Font>(c.param); return;
    case CommandKind::TextFont:
    case CommandKind::FramedText: {
      const auto r = rawArgument();
      if (!r) return fail();
      const std::uint32_t n = add(NodeKind::Text, t.begin, tokens_.position());
      node(n).text =
          styledText(textContent(*r),
                     c.kind == CommandKind::TextFont ? static_cast<Font>(c.param) : Font::Roman);
      if (c.kind == CommandKind::TextFont) return deliver(n);
      const std::uint32_t box = add(NodeKind::Boxed, t.begin, tokens_.position());
      append(box, n);
      return deliver(box);
    }
    case CommandKind::OperatorName: construct(1, Font::Roman, false, starFollows() ? 1 : 0); return;
    case CommandKind::Left: {
      const auto d = delimiter();
      if (!d) return fail();
      // Room is asked for before any node is added, which is why the result of push below needs no
      // check.
      if (!room(FrameKind::Left)) return cutOff(t);
      const std::uint32_t at = tokens_.position();
      const std::uint32_t fence = add(NodeKind::Fenced, t.begin, at);
      node(fence).atom = Atom::Inner;
      append(fence, operatorNode(*d, Atom::Open, flag::Fence | flag::Stretchy | flag::Prefix,
                                 t.begin, at));
      // The row for the contents is not appended to the fence here; holder records which fence it
      // belongs to.
      Frame left{FrameKind::Left, font, add(NodeKind::Row, at, at), t.begin};
      left.holder = fence;
      push(left);
      return;
    }
    case CommandKind::Right: return close(Closer::Right, t);
    case CommandKind::Middle: return close(Closer::Middle, t);
    case CommandKind::End: return close(Closer::End, t);
    case CommandKind::NewRow: return close(Closer::Row, t);
    case CommandKind::BigDelimiter: {
      const auto d = delimiter();
      if (!d) return fail();
      // A '.' asks for no delimiter and leaves a gap of 120 thousandths of an em instead.
      if (d->empty()) return deliver(spaceNode(120, t.begin, tokens_.position()));
      // param packs two values: the atom above the low three bits and the size within them. 26,
      // for instance, is atom 3 (26 >> 3) with size 2 (26 & 7).
      const std::uint32_t n =
          operatorNode(*d, static_cast<Atom>(c.param >> 3), flag::Fence | flag::Stretchy, t.begin,
                       tokens_.position());
      node(n).variant = static_cast<std::uint8_t>(c.param & 7);
      return deliver(n);
    }
    case CommandKind::Space: return deliver(spaceNode(c.param, t.begin, t.end));
    case CommandKind::StyleSwitch: {
      const std::uint32_t style = add(NodeKind::Style, t.begin, t.end);
      node(style).value = c.param;
      return pushSwitch(t, style);
    }
    case CommandKind::Color:
    case CommandKind::TextColor: {
      // The option has to be read before the braces. For \color[HTML]{FF0000} the model is "HTML"
      // and the slice "FF0000"; without an option the model is an empty view.
      const auto model = bracketOption();
      const auto r = rawArgument();
      if (!r) return fail();
      auto value = colorValue(model.value_or(std::string_view()), slice(*r));
      if (!value) return fail();
      if (c.kind == CommandKind::Color) {
        const std::uint32_t style = add(NodeKind::Style, t.begin, tokens_.position());
        node(style).text = std::move(*value);
        return pushSwitch(t, style);
      }
      if (!pushConstruct(t, c.kind, c.param, 1, font)) return cutOff(t);
      // The back frame is now the construct just pushed. Its node keeps the colour in text while
      // the argument is parsed, and finishConstruct then only changes the kind to Style.
      node(frames_.back().node).text = std::move(*value);
      return;
    }
    case CommandKind::Not: {
      // Only peeked at. If it is neither a symbol nor an ASCII letter, the error covers \not alone
      // and the token is read normally afterwards.
      const Token n = tokens_.peek();
      if (const Symbol* s = symbolOf(n)) {
        tokens_.next();
        const std::uint32_t x = symbolNode(*s, font, t.begin, n.end);
        node(x).text = negated(node(x).text);
        return deliver(x);
      }
      // Letters are not in the symbol tables, so they need this branch: \not a becomes an
      // identifier of 'a' followed by the combining stroke.
      if (n.kind == TokenKind::Char && isAsciiLetter(n.ch)) {
        tokens_.next();
        return deliver(identifier(negated(std::string(1, static_cast<char>(n.ch))), font, false,
                                  t.begin, n.end));
      }
      return deliver(error(t.begin, t.end));
    }
    case CommandKind::Begin: return beginEnvironment(t);
    case CommandKind::Substack: {
      const Token brace = tokens_.next();
      if (brace.kind != TokenKind::BeginGroup) {
        // Put back, so that a token other than '{' keeps its meaning for what surrounds the
        // command.
        tokens_.seek(brace.begin);
        return deliver(error(t.begin, t.end));
      }
      if (!room(FrameKind::Environment)) return cutOff(t);
      Frame env{FrameKind::Environment, font, kNoNode, t.begin};
      // The '{' has already been read, so this environment ends at a brace and not at an \end. As
      // with \left, room was checked first and push cannot be refused for lack of it.
      env.braceClosed = true;
      env.tabular = true;
      env.holder = add(NodeKind::Table, t.begin, t.end);
      node(env.holder).variant = static_cast<std::uint8_t>(TableStyle::Substack);
      startRow(env, brace.end);
      push(env);
      return;
    }
    case CommandKind::Limits:
    case CommandKind::NoLimits:
    case CommandKind::DisplayLimits: {
      const NodeKind kind = c.kind == CommandKind::Limits     ? NodeKind::LimitsMark
                            : c.kind == CommandKind::NoLimits ? NodeKind::NoLimitsMark
                                                              : NodeKind::DisplayLimitsMark;
      // Only a mark; fold() applies it to the operator before it, or turns it into an error when
      // there is none.
      return deliver(add(kind, t.begin, t.end));
    }
    case CommandKind::Modulo:
      // This form takes no argument and is a binary operator, so fold() may still make it ordinary
      // when an operand is missing.
      if (c.param == kBmod) return deliver(operatorNode("mod", Atom::Bin, 0, t.begin, t.end));
      construct(1, font);
      return;
    case CommandKind::Tag: {
      const bool star = starFollows();
      const auto r = rawArgument();
      if (!r) return fail();
      const std::uint32_t row = add(NodeKind::Row, t.begin, tokens_.position());
      // Two ems set the tag off from the formula. \tag{1} then shows "(1)" and \tag*{1} shows "1".
      append(row, spaceNode(2000, t.begin, t.begin));
      const std::uint32_t text = add(NodeKind::Text, t.begin, tokens_.position());
      node(text).text = star ? textContent(*r) : "(" + textContent(*r) + ")";
      append(row, text);
      return deliver(row);
    }
    case CommandKind::Label:
      // The name is read and dropped; a node appears only when the argument is missing or
      // unclosed.
      if (!rawArgument()) fail();
      return;
    case CommandKind::HorizontalSpace: {
      // The star is accepted but changes nothing.
      starFollows();
      const auto r = rawArgument();
      const auto width = r ? length(slice(*r)) : std::nullopt;
      if (!width) return fail();
      return deliver(spaceNode(*width, t.begin, tokens_.position()));
    }
    case CommandKind::Kern: {
      const std::uint32_t at = tokens_.position();
      std::size_t used = 0;
      // The length stands in the source without braces, so it is parsed in place, within 32 bytes.
      // `used` says where tokens resume: "3mu" uses 3 bytes and gives 167 thousandths of an em (3
      // / 18 of an em, rounded).
      const auto width = length(std::string_view(f_.source).substr(at, 32), &used);
      if (!width) return fail();
      tokens_.seek(static_cast<std::uint32_t>(at + used));
      return deliver(spaceNode(*width, t.begin, tokens_.position()));
    }
    case CommandKind::Dots: {
      // The next token decides the height and stays unread: before '+' or '=' the dots are
      // centred, before ',' or anything else they sit on the baseline.
      const Symbol* s = symbolOf(tokens_.peek());
      const bool centred = s && (s->kind == SymbolKind::Binary || s->kind == SymbolKind::Relation);
      return deliver(operatorNode(centred ? "\u22EF" : "\u2026", Atom::Ord, 0, t.begin, t.end));
    }
    case CommandKind::Ignored: return;
    case CommandKind::Superscript:
    case CommandKind::Subscript: return;  // never looked up by name
  }
}

// The arguments are the children of frame.node in the order they were read, and there must be at
// least one, as a0 is followed at once. The result may be another node than frame.node (the
// argument itself, or a fence around it), so callers have to use the returned index.
std::uint32_t Parser::finishConstruct(Frame& frame) {
  const std::uint32_t n = frame.node;
  const std::uint32_t end = tokens_.position();
  node(n).end = end;
  const std::uint32_t begin = node(n).begin;
  const std::uint32_t a0 = node(n).first;
  // Taken before anything is rearranged, because append() relinks the children. With a single
  // argument this is kNoNode.
  const std::uint32_t a1 = node(a0).next;
  const auto setChildren = [&](std::initializer_list<std::uint32_t> children) {
    node(n).first = node(n).last = kNoNode;
    for (const std::uint32_t c : children) append(n, c);
  };
  // Only a base that is itself an operator node passes on its class; a row counts as ordinary,
  // whatever it holds.
  const auto baseAtom = [&](std::uint32_t base) {
    const Node& b = node(base);
    return b.kind == NodeKind::Operator ? b.atom : Atom::Ord;
  };
  // A label on an arrow, with room either side.
  const auto padded = [&](std::uint32_t label) {
    const std::uint32_t row = add(NodeKind::Row, node(label).begin, node(label).end);
    append(row, spaceNode(278, begin, begin));
    append(row, label);
    append(row, spaceNode(278, end, end));
    return row;
  };

  switch (frame.command) {
    // Scripts stay marks until the row closes, when fold() joins them to their base.
    case CommandKind::Superscript: node(n).kind = NodeKind::SupMark; return n;
    case CommandKind::Subscript: node(n).kind = NodeKind::SubMark; return n;
    case CommandKind::Fraction:
      node(n).kind = NodeKind::Fraction;
      node(n).variant = static_cast<std::uint8_t>(frame.param);
      node(n).atom = Atom::Inner;
      return n;
    case CommandKind::Binomial:
      node(n).kind = NodeKind::Fraction;
      node(n).variant = static_cast<std::uint8_t>(frame.param);
      node(n).flags |= flag::NoBar;
      return fenced(n, "(", ")", begin, end);
    case CommandKind::Sqrt:
      if (frame.optional) {
        node(n).kind = NodeKind::Root;
        // \sqrt[3]{x} reads 3 and then x, but a Root holds what is under the sign first, so the
        // children become x, 3.
        setChildren({a1, a0});
      } else {
        node(n).kind = NodeKind::SquareRoot;
      }
      return n;
    case CommandKind::Accent: {
      const Accent& a = accentAt(frame.param);
      Node& x = node(n);
      x.kind = a.under ? NodeKind::Under : NodeKind::Over;
      x.value = frame.param;
      if (a.name.find("brace") != std::string_view::npos) {
        // Braces take their labels under or over them, as large operators do; unlike TeX's
        // they stay ordinary, so that a + after one is still a binary operator.
        x.flags |= flag::Brace | flag::ForceLimits;
      } else {
        x.flags |= flag::Accent;
      }
      append(n,
             operatorNode(a.character, Atom::Ord,
                          flag::Accent | (a.stretchy ? flag::Stretchy : flag::Fixed), begin, end));
      return n;
    }
    case CommandKind::Overset:
    case CommandKind::Underset:
    case CommandKind::Stackrel:
      node(n).kind = frame.command == CommandKind::Underset ? NodeKind::Under : NodeKind::Over;
      node(n).atom = frame.command == CommandKind::Stackrel ? Atom::Rel : baseAtom(a1);
      // The source gives the script before the base; the node wants the base first.
      setChildren({a1, a0});
      return n;
    case CommandKind::ExtensibleArrow: {
      std::string arrow;
      appendUtf8(arrow, static_cast<char32_t>(frame.param));
      const std::uint32_t op = operatorNode(arrow, Atom::Rel, flag::Stretchy, begin, end);
      if (frame.optional) {
        node(n).kind = NodeKind::UnderOver;
        // \xrightarrow[below]{above} reads the lower label first, which is already the order of
        // UnderOver: base, under, over. Without the bracket, a0 is the upper label.
        setChildren({op, padded(a0), padded(a1)});
      } else {
        node(n).kind = NodeKind::Over;
        setChildren({op, padded(a0)});
      }
      node(n).atom = Atom::Rel;
      return n;
    }
    // The argument was parsed in the new font already, so no wrapper is needed.
    case CommandKind::MathFont: return a0;
    // Tries to melt the argument into one upright identifier. Letters, digits, operators and text
    // are joined, and a space of positive width becomes a thin space, so {ess\,sup} turns into a
    // single name. Anything else, such as a fraction, or an empty result keeps the argument as it
    // is and only marks it as an operator.
    case CommandKind::OperatorName: {
      const bool limits = frame.param != 0;
      std::string text;
      bool plain = true;
      const bool row = node(a0).kind == NodeKind::Row;
      // Walks the children of a row, or visits a0 once when it is a single node.
      for (std::uint32_t c = row ? node(a0).first : a0; c != kNoNode && plain;
           c = row ? node(c).next : kNoNode) {
        const Node& x = node(c);
        switch (x.kind) {
          case NodeKind::Identifier:
          case NodeKind::Number:
          case NodeKind::Operator:
          case NodeKind::Text: text += x.text; break;
          case NodeKind::Space:
            if (x.value > 0) text += "\u2009";
            break;
          default: plain = false;
        }
      }
      const std::uint32_t flags = flag::Function | (limits ? flag::Limits : 0u);
      if (plain && !text.empty()) {
        Node& x = node(n);
        x.kind = NodeKind::Identifier;
        x.text = std::move(text);
        x.atom = Atom::Op;
        x.flags = flags | flag::Upright;
        // The text replaces the children, so they must be unlinked.
        x.first = x.last = kNoNode;
        return n;
      }
      node(a0).atom = Atom::Op;
      node(a0).flags |= flags;
      return a0;
    }
    case CommandKind::TextColor: node(n).kind = NodeKind::Style; return n;
    case CommandKind::Boxed: node(n).kind = NodeKind::Boxed; return n;
    case CommandKind::Phantom:
      node(n).kind = NodeKind::Phantom;
      node(n).variant = static_cast<std::uint8_t>(frame.param);
      return n;
    case CommandKind::AtomClass:
    case CommandKind::MathOp: {
      std::uint32_t target = a0;
      // A row around exactly one node is looked through, so that \mathbin{+} changes the '+'
      // itself and not a group around it.
      if (node(target).kind == NodeKind::Row && node(target).first != kNoNode &&
          node(target).first == node(target).last) {
        target = node(target).first;
      }
      Node& x = node(target);
      const Atom atom =
          frame.command == CommandKind::MathOp ? Atom::Op : static_cast<Atom>(frame.param);
      const bool leaf = x.kind == NodeKind::Identifier || x.kind == NodeKind::Operator ||
                        x.kind == NodeKind::Number;
      x.atom = atom;
      x.flags &= ~flag::Unary;  // decided again in the row it now stands in
      // fold() looks for binary operators among Operator nodes only, so a letter given such a
      // class must become one.
      if (leaf && atom != Atom::Ord && atom != Atom::Inner) x.kind = NodeKind::Operator;
      if (frame.command == CommandKind::MathOp) x.flags |= flag::Limits;
      return target;
    }
    case CommandKind::Modulo: {
      const auto word = [&] {
        const std::uint32_t w = add(NodeKind::Identifier, begin, begin);
        node(w).text = "mod";
        return w;
      };
      const std::uint32_t open = operatorNode("(", Atom::Open, flag::Fixed, begin, begin);
      const std::uint32_t close = operatorNode(")", Atom::Close, flag::Fixed, end, end);
      node(n).kind = NodeKind::Row;
      // Three layouts share the leading space of one em: parentheses with the word, the word
      // alone, and parentheses alone.
      if (frame.param == kPmod) {
        setChildren(
            {spaceNode(1000, begin, begin), open, word(), spaceNode(333, begin, begin), a0, close});
      } else if (frame.param == kMod) {
        setChildren({spaceNode(1000, begin, begin), word(), spaceNode(333, begin, begin), a0});
      } else {
        setChildren({spaceNode(1000, begin, begin), open, a0, close});
      }
      return n;
    }
    default: return n;
  }
}

}  // namespace wren::math
