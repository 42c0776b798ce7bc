/*
 * Turns LaTeX tokens into a tree of nodes held in one vector, using a stack of frames for whatever
 * is still open. run() hands a token to argument() when the top frame is a command collecting
 * arguments, and to item() otherwise. Finished nodes go through deliver(), which appends them to
 * the top frame and completes the commands they satisfy; closing tokens go through close(), which
 * finds the matching frame, unwinds to it and folds its row. Nodes and frames live in growing
 * vectors, so a reference to one must not be kept across a call that adds another.
 */
#include "math/Parser.h"

#include "math/Utf8.h"

namespace wren::math {

// The members are declared in this order, so the source is already cleaned when the tokenizer is
// built on it. Token offsets therefore index f_.source, not the caller's latex.
Parser::Parser(std::string_view latex) : f_{xmlSafeUtf8(latex)}, tokens_(f_.source) {}

// Works once per Parser, since the formula is moved out at the end.
Formula Parser::run() {
  f_.root = add(NodeKind::Row, 0, static_cast<std::uint32_t>(f_.source.size()));
  // Top is pushed directly: it weighs nothing and has no open counter, so the bookkeeping in
  // push() has nothing to do for it.
  frames_.push_back({FrameKind::Top, Font::Normal, f_.root, 0});
  while (true) {
    const Token t = tokens_.next();
    // This test comes before the one for End: a command still short of arguments at the end of
    // input is first turned into an error by argument(), which rewinds so that End is read again
    // for the frame below.
    if (frames_.back().kind == FrameKind::Construct) {
      argument(t);
    } else if (t.kind == TokenKind::End) {
      close(Closer::Eof, t);
      break;
    } else {
      item(t);
    }
  }
  return std::move(f_);
}

// Nodes

std::uint32_t Parser::add(NodeKind kind, std::uint32_t begin, std::uint32_t end) {
  // Callers get an index rather than a reference because the next emplace_back may move the nodes.
  const auto i = static_cast<std::uint32_t>(f_.nodes.size());
  Node& n = f_.nodes.emplace_back();
  n.kind = kind;
  n.begin = begin;
  n.end = end;
  return i;
}

void Parser::append(std::uint32_t parent, std::uint32_t child) {
  // Clears any link left from an earlier list, so a node may be in one child list at a time;
  // appending one that still has siblings elsewhere would cut that list short.
  node(child).next = kNoNode;
  Node& p = node(parent);
  if (p.last == kNoNode) {
    p.first = child;
  } else {
    node(p.last).next = child;
  }
  p.last = child;
}

std::uint32_t Parser::error(std::uint32_t begin, std::uint32_t end) {
  // No copy of the text: frames given up on inside one another would copy it again and
  // again, only for the outermost error to be kept.
  const std::uint32_t n = add(NodeKind::Error, begin, end);
  ++f_.errors;
  return n;
}

std::uint32_t Parser::operatorNode(std::string_view text, Atom atom, std::uint32_t flags,
                                   std::uint32_t begin, std::uint32_t end) {
  const std::uint32_t n = add(NodeKind::Operator, begin, end);
  Node& o = node(n);
  o.text = text;
  o.atom = atom;
  o.flags = flags;
  return n;
}

std::uint32_t Parser::spaceNode(std::int32_t width, std::uint32_t begin, std::uint32_t end) {
  const std::uint32_t n = add(NodeKind::Space, begin, end);
  node(n).value = width;
  return n;
}

std::uint32_t Parser::identifier(std::string text, Font font, bool upright, std::uint32_t begin,
                                 std::uint32_t end) {
  const std::uint32_t n = add(NodeKind::Identifier, begin, end);
  // Styled before the flag is decided, because comparing the result with the original text shows
  // whether the font changed the character at all.
  std::string styled = styledText(text, font);
  // A font without this character leaves it as it was, upright or not.
  if (font == Font::Roman || (upright && styled == text)) node(n).flags |= flag::Upright;
  node(n).text = std::move(styled);
  return n;
}

std::uint32_t Parser::symbolNode(const Symbol& s, Font font, std::uint32_t begin,
                                 std::uint32_t end) {
  switch (s.kind) {
    case SymbolKind::Letter: return identifier(std::string(s.text), font, false, begin, end);
    case SymbolKind::UprightLetter: return identifier(std::string(s.text), font, true, begin, end);
    // Ordinary symbols ignore the current font, unlike the two letter kinds above, which pass
    // through styledText.
    case SymbolKind::Ordinary: {
      const std::uint32_t n = add(NodeKind::Identifier, begin, end);
      node(n).text = s.text;
      return n;
    }
    case SymbolKind::Function:
    case SymbolKind::LimitFunction: {
      const std::uint32_t n = add(NodeKind::Identifier, begin, end);
      Node& i = node(n);
      i.text = s.text;
      i.atom = Atom::Op;
      // planRow later recognises functions by this flag, and n-ary operators by LargeOp below;
      // Limits separates names like lim from names like sin.
      i.flags = flag::Function | (s.kind == SymbolKind::LimitFunction ? flag::Limits : 0u);
      return n;
    }
    case SymbolKind::LargeOperator:
      return operatorNode(s.text, Atom::Op, flag::LargeOp | flag::Limits, begin, end);
    // Same as a large operator but without Limits, which is what tells the two apart later.
    case SymbolKind::Integral: return operatorNode(s.text, Atom::Op, flag::LargeOp, begin, end);
    case SymbolKind::Open:
    case SymbolKind::Close:
    case SymbolKind::Fence: return operatorNode(s.text, atomOf(s.kind), flag::Fixed, begin, end);
    default: return operatorNode(s.text, atomOf(s.kind), 0, begin, end);
  }
}

// Frames

std::uint32_t Parser::weight(FrameKind kind) {
  // What a frame adds to depth_. push() and popDiscarding() both take it from here, so the sum
  // stays exact as long as a frame's kind does not change while it is on the stack.
  switch (kind) {
    case FrameKind::Top: return 0;
    case FrameKind::Construct:
    case FrameKind::Left: return 2;
    case FrameKind::Environment: return 5;  // fence, table, row and cell
    default: return 1;
  }
}

bool Parser::push(Frame frame) {
  if (!room(frame.kind)) return false;
  depth_ += weight(frame.kind);
  // These counters let findTarget() reject a closer with no open partner without walking the
  // stack. An environment ended by a brace counts as a group, since a brace is what looks for it.
  switch (frame.kind) {
    case FrameKind::Group: ++openGroups_; break;
    case FrameKind::Left: ++openLefts_; break;
    case FrameKind::Environment: ++(frame.braceClosed ? openGroups_ : openEnvironments_); break;
    default: break;
  }
  frames_.push_back(frame);
  return true;
}

bool Parser::pushRow(FrameKind kind, std::uint32_t begin, Font font) {
  // Checked before add(), so that a refused frame leaves no unused row among the nodes.
  if (!room(kind)) return false;
  Frame frame{kind, font, add(NodeKind::Row, begin, begin), begin};
  return push(frame);
}

bool Parser::pushConstruct(const Token& t, CommandKind command, std::int32_t param, int arguments,
                           Font font, bool optional) {
  // Room for the command and its optional argument is asked for together, so the command is not
  // opened without space for its bracket. At depth 254 a plain command just fits (256), while one
  // with an optional argument would need 257 and is refused.
  const std::uint32_t needed =
      weight(FrameKind::Construct) + (optional ? weight(FrameKind::Optional) : 0);
  if (depth_ + needed > kMaxDepth) return false;
  Frame frame{FrameKind::Construct, font, add(NodeKind::Row, t.begin, t.end), t.begin};
  frame.command = command;
  frame.param = param;
  // The optional argument counts as one more, so it becomes the first child and the required ones
  // follow.
  frame.wanted = static_cast<std::uint8_t>(arguments + (optional ? 1 : 0));
  frame.optional = optional;
  if (!push(frame)) return false;
  if (optional) {
    // The '[' has been read: the optional argument comes first.
    if (!pushRow(FrameKind::Optional, tokens_.position(), font)) {
      popDiscarding();
      return false;
    }
  }
  return true;
}

// Undoes the bookkeeping of push() and drops the frame, not its node: a caller that wants to keep
// the row must take its index first and deliver or append it afterwards.
void Parser::popDiscarding() {
  const Frame& frame = frames_.back();
  depth_ -= weight(frame.kind);
  switch (frame.kind) {
    case FrameKind::Group: --openGroups_; break;
    case FrameKind::Left: --openLefts_; break;
    case FrameKind::Environment: --(frame.braceClosed ? openGroups_ : openEnvironments_); break;
    default: break;
  }
  frames_.pop_back();
}

// Loops because one node can complete several frames. In x^2 the 2 completes the Single frame,
// which completes the superscript command, whose result is then appended to the row holding x,
// where the loop stops. Groups, \left pairs, environments and switches stay open until close()
// ends them.
void Parser::deliver(std::uint32_t n) {
  while (true) {
    Frame& frame = frames_.back();
    append(frame.node, n);
    if (frame.kind == FrameKind::Construct) {
      if (++frame.got < frame.wanted) return;
      n = finishConstruct(frame);
    } else if (frame.kind == FrameKind::Single) {
      // Folding comes first because it may change the number of children. A row left with one
      // child is replaced by that child; an empty or longer one is passed on as a row.
      fold(frame.node);
      const Node& row = node(frame.node);
      n = row.first != kNoNode && row.first == row.last ? row.first : frame.node;
    } else {
      return;
    }
    popDiscarding();
  }
}

// A token that would open a frame beyond kMaxDepth: it and what follows up to the end of
// the enclosing group become one error node, found by counting alone, so that this stays
// linear however deep the input goes.
void Parser::cutOff(const Token& t) {
  // The token is read again so that an opener counts itself: for {a}b} the first brace raises
  // depth to 1, its partner lowers it to 0, b is passed over and the last brace stops the scan.
  tokens_.seek(t.begin);
  int depth = 0;
  std::uint32_t stop;
  while (true) {
    const Token s = tokens_.next();
    if (s.kind == TokenKind::End) {
      stop = s.begin;
      break;
    }
    const bool opens =
        s.kind == TokenKind::BeginGroup || s.isCommand("left") || s.isCommand("begin");
    const bool closes = s.kind == TokenKind::EndGroup || s.isCommand("right") || s.isCommand("end");
    const bool separates = s.kind == TokenKind::Align || s.isCommand("\\") || s.isCommand("cr");
    if (opens) {
      ++depth;
    } else if ((closes || separates) && depth == 0) {
      stop = s.begin;
      break;
    } else if (closes) {
      --depth;
    }
  }
  // The stopping token is left out of the error and read again, so that it can still close its own
  // group or separate its cell.
  tokens_.seek(stop);
  deliver(error(t.begin, stop));
}

// Tokens

bool Parser::endsArgument(const Token& t) const {
  // Tokens that cannot begin an argument because they belong to the enclosing row or frame.
  // Meeting one means the command has too few arguments.
  switch (t.kind) {
    case TokenKind::End:
    case TokenKind::EndGroup:
    case TokenKind::Superscript:
    case TokenKind::Subscript:
    case TokenKind::Align:
    case TokenKind::Prime: return true;
    case TokenKind::Command:
      return t.name == "right" || t.name == "middle" || t.name == "end" || t.name == "\\" ||
             t.name == "cr" || t.name == "over" || t.name == "atop" || t.name == "choose";
    default: return false;
  }
}

// The next token starts an argument of the command on top of the stack.
void Parser::argument(const Token& t) {
  // Takes the font by value, since pushing a frame may move the frames and leave c dangling.
  Frame& c = frames_.back();
  const Font font = c.font;
  if (t.kind == TokenKind::BeginGroup) {
    if (!pushRow(FrameKind::Group, t.begin, font)) cutOff(t);
    return;
  }
  if (endsArgument(t)) {
    // Too few arguments: the command and what it had become an error.
    const std::uint32_t e = error(c.begin, t.begin);
    // The command is popped before the error is delivered, so the error lands in the frame
    // beneath, where it may in turn count as an argument. For {x^} the error covers ^ alone, and
    // the rewind below lets the brace close the group.
    popDiscarding();
    deliver(e);
    tokens_.seek(t.begin);
    return;
  }
  if (!pushRow(FrameKind::Single, t.begin, font)) {
    cutOff(t);
    return;
  }
  // Rewinds so that run() reads the token again, this time with the Single frame on top, and
  // item() handles it like any other.
  tokens_.seek(t.begin);
}

void Parser::item(const Token& t) {
  const Font font = frames_.back().font;
  switch (t.kind) {
    case TokenKind::BeginGroup:
      if (!pushRow(FrameKind::Group, t.begin, font)) cutOff(t);
      return;
    case TokenKind::EndGroup: close(Closer::Brace, t); return;
    case TokenKind::Superscript:
    case TokenKind::Subscript: {
      const auto kind =
          t.kind == TokenKind::Superscript ? CommandKind::Superscript : CommandKind::Subscript;
      if (!pushConstruct(t, kind, 0, 1, font)) cutOff(t);
      return;
    }
    case TokenKind::Prime: {
      // A run of primes becomes one node with its length as value, so f''' yields a single mark of
      // 3.
      std::int32_t count = 1;
      std::uint32_t end = t.end;
      while (tokens_.peek().kind == TokenKind::Prime) end = tokens_.next().end, ++count;
      const std::uint32_t n = add(NodeKind::PrimeMark, t.begin, end);
      node(n).value = count;
      deliver(n);
      return;
    }
    case TokenKind::Align: close(Closer::Align, t); return;
    case TokenKind::Tilde: deliver(spaceNode(333, t.begin, t.end)); return;
    case TokenKind::Parameter:
    case TokenKind::MathShift:
    case TokenKind::End: deliver(error(t.begin, t.end)); return;
    case TokenKind::Char: character(t); return;
    case TokenKind::Command: command(t); return;
  }
}

void Parser::character(const Token& t) {
  const Frame& frame = frames_.back();
  // In a one-token argument letters and digits are not gathered: x^23 raises x to 2 and leaves 3
  // in the row.
  const bool single = frame.kind == FrameKind::Single;
  const Font font = frame.font;
  const char32_t c = t.ch;
  if (c == ']') {
    // A bracket closes something only when the innermost frame, switches aside, is an optional
    // argument; elsewhere it falls through and is treated as an ordinary character.
    const int target = findTarget(Closer::Bracket, {});
    if (target >= 0) {
      close(Closer::Bracket, t);
      return;
    }
  }
  if (isAsciiLetter(c)) {
    std::string text(1, static_cast<char>(c));
    std::uint32_t end = t.end;
    // Upright letters in a row make one word (\mathrm{max}, {\rm d}).
    while (font == Font::Roman && !single) {
      const Token n = tokens_.peek();
      if (n.kind != TokenKind::Char || !isAsciiLetter(n.ch)) break;
      text += static_cast<char>(n.ch);
      end = tokens_.next().end;
    }
    deliver(identifier(std::move(text), font, false, t.begin, end));
    return;
  }
  // .5, but not the last part of 1.2.3
  const bool leadingPoint =
      c == '.' && !single &&
      !(t.begin > 0 && isAsciiDigit(static_cast<unsigned char>(f_.source[t.begin - 1]))) &&
      tokens_.peek().kind == TokenKind::Char && isAsciiDigit(tokens_.peek().ch);
  if (isAsciiDigit(c) || leadingPoint) {
    std::string digits(1, static_cast<char>(c));
    std::uint32_t end = t.end;
    // Allows one decimal point per number, and a leading one uses it up. 1.2.3 gives the number
    // 1.2, then a point, then the number 3.
    bool point = leadingPoint;
    while (!single) {
      // Two tokens may have to be read to know whether a point belongs to the number. In 1.x the
      // point is followed by no digit, so the position goes back to before the point.
      const std::uint32_t saved = tokens_.position();
      const Token n = tokens_.next();
      if (n.kind == TokenKind::Char && isAsciiDigit(n.ch)) {
        digits += static_cast<char>(n.ch);
        end = n.end;
        continue;
      }
      if (!point && n.isChar('.')) {
        const Token d = tokens_.next();
        if (d.kind == TokenKind::Char && isAsciiDigit(d.ch)) {
          digits += '.';
          digits += static_cast<char>(d.ch);
          end = d.end;
          point = true;
          continue;
        }
      }
      tokens_.seek(saved);
      break;
    }
    const std::uint32_t n = add(NodeKind::Number, t.begin, end);
    node(n).text = styledText(digits, font);
    deliver(n);
    return;
  }
  if (const Symbol* s = findCharacter(c)) {
    deliver(symbolNode(*s, font, t.begin, t.end));
    return;
  }
  std::string text;
  appendUtf8(text, c);
  deliver(identifier(std::move(text), font, false, t.begin, t.end));
}

void Parser::command(const Token& t) {
  // Commands are looked up before symbols, so a name present in both tables acts as a command. An
  // unknown name becomes an error over that token alone, and what follows is parsed normally.
  if (const Command* c = findCommand(t.name)) {
    runCommand(*c, t);
  } else if (const Symbol* s = findSymbol(t.name)) {
    deliver(symbolNode(*s, frames_.back().font, t.begin, t.end));
  } else {
    deliver(error(t.begin, t.end));
  }
}

// Closing

int Parser::findTarget(Closer closer, std::string_view name) const {
  // Closers without a counter keep this 1, so the early return below does not apply to them.
  std::uint32_t open = 1;
  switch (closer) {
    case Closer::Brace: open = openGroups_; break;
    case Closer::Right: open = openLefts_; break;
    case Closer::End: open = openEnvironments_; break;
    default: break;
  }
  if (open == 0) return -1;
  for (int i = static_cast<int>(frames_.size()) - 1; i >= 0; --i) {
    const Frame& f = frames_[static_cast<std::size_t>(i)];
    // Switches have no closer of their own and end with the frame that holds them, so they are
    // transparent to the search.
    if (f.kind == FrameKind::Switch) continue;
    switch (closer) {
      case Closer::Brace:
        if (f.kind == FrameKind::Group || (f.kind == FrameKind::Environment && f.braceClosed))
          return i;
        break;
      case Closer::Right:
        if (f.kind == FrameKind::Left) return i;
        break;
      case Closer::End:
        if (f.kind == FrameKind::Environment && !f.braceClosed) {
          // The nearest open environment decides. With \begin{a}\begin{b}\end{a} the name b does
          // not match, so the result is -1 and b stays open, rather than a being closed over it.
          return f_.source.compare(f.nameBegin, f.nameLength, name) == 0 ? i : -1;
        }
        break;
      case Closer::Eof:
        if (f.kind == FrameKind::Top) return i;
        break;
      // These belong to the innermost frame or to none.
      case Closer::Bracket: return f.kind == FrameKind::Optional ? i : -1;
      case Closer::Middle: return f.kind == FrameKind::Left ? i : -1;
      case Closer::Align: return f.kind == FrameKind::Environment && f.tabular ? i : -1;
      case Closer::Row:
        return (f.kind == FrameKind::Environment && f.tabular) || f.kind == FrameKind::Top ? i : -1;
    }
  }
  return -1;
}

void Parser::closeSwitch() {
  // A copy, because popDiscarding() destroys the frame while its holder is still needed.
  const Frame frame = frames_.back();
  fold(frame.node);
  node(frame.node).end = tokens_.position();
  append(frame.holder, frame.node);
  node(frame.holder).end = tokens_.position();
  popDiscarding();
  // append() rather than deliver(), which could complete and pop the frame beneath as well;
  // unwind() counts on exactly one frame going per call.
  append(frames_.back().node, frame.holder);
}

// Makes frames_[target] the top: switches above it end there; any other frame above it
// was left open, and the source from the first of those up to `at` becomes one error.
void Parser::unwind(std::size_t target, std::uint32_t at) {
  // Switches directly above the target are kept and ended normally. For {\left( x} the brace
  // targets the group, the \left frame above it is dropped, and the text from \left up to the
  // brace becomes an error inside the group.
  std::size_t k = target + 1;
  while (k < frames_.size() && frames_[k].kind == FrameKind::Switch) ++k;
  if (k < frames_.size()) {
    const std::uint32_t e = error(frames_[k].begin, at);
    while (frames_.size() > k) popDiscarding();
    // Goes into the innermost frame left, which may be a switch; the loop below then closes that
    // switch with the error as its last child.
    append(frames_.back().node, e);
  }
  while (frames_.size() > target + 1) closeSwitch();
}

void Parser::close(Closer closer, const Token& t) {
  std::uint32_t end = t.end;
  std::string_view name;
  std::optional<std::string> delim;
  if (closer == Closer::Right || closer == Closer::Middle) {
    // The delimiter or name is consumed before a target is sought, so that when nothing matches
    // the error covers it too and it is not parsed again as content.
    delim = delimiter();
    end = tokens_.position();
  } else if (closer == Closer::End) {
    const auto r = rawArgument();
    end = tokens_.position();
    if (!r) {
      deliver(error(t.begin, end));
      return;
    }
    name = slice(*r);
  }
  const int target = delim || (closer != Closer::Right && closer != Closer::Middle)
                         ? findTarget(closer, name)
                         : -1;
  if (target < 0) {
    if (closer == Closer::Bracket) {
      deliver(symbolNode(*findCharacter(']'), frames_.back().font, t.begin, t.end));
    } else {
      deliver(error(t.begin, end));
    }
    return;
  }
  // The reference to the frame has to be taken after this, when the target is on top of the stack.
  unwind(static_cast<std::size_t>(target), t.begin);
  Frame& frame = frames_.back();
  switch (closer) {
    case Closer::Brace:
      if (frame.kind == FrameKind::Environment) {
        endEnvironment(frame, end);
        return;
      }
      [[fallthrough]];
    case Closer::Bracket: {
      const std::uint32_t row = frame.node;
      fold(row);
      node(row).end = end;
      // Popped before delivery, or the row would be appended to itself.
      popDiscarding();
      deliver(row);
      return;
    }
    case Closer::Middle:
    case Closer::Right: {
      fold(frame.node);
      // The row ends where \middle or \right begins; the delimiter's own node covers the rest.
      node(frame.node).end = t.begin;
      const std::uint32_t fence = frame.holder;
      append(fence, frame.node);
      if (closer == Closer::Middle) {
        append(fence, operatorNode(*delim, Atom::Rel, flag::Fence | flag::Stretchy | flag::Middle,
                                   t.begin, end));
        // The frame stays open with a fresh row, so the Fenced node receives contents and
        // delimiters in turn: a \middle| b \right) adds the row a, the bar, the row b and the
        // closing parenthesis.
        frame.node = add(NodeKind::Row, end, end);
        return;
      }
      append(fence, operatorNode(*delim, Atom::Close, flag::Fence | flag::Stretchy | flag::Postfix,
                                 t.begin, end));
      node(fence).end = end;
      popDiscarding();
      deliver(fence);
      return;
    }
    case Closer::End: endEnvironment(frame, end); return;
    case Closer::Align: nextCell(frame, end); return;
    case Closer::Row: nextRow(frame, end); return;
    case Closer::Eof:
      // The top level can be tabular as well, in which case it is finished like an environment
      // instead of as a plain row.
      if (frame.tabular) {
        endEnvironment(frame, end);
      } else {
        fold(frame.node);
      }
      return;
  }
}

}  // namespace wren::math
