// When a row closes, its scripts, primes, \limits and infix fractions are attached to what
// they belong to, and binary operators without two operands become ordinary symbols.

#include "math/Layout.h"
#include "math/Parser.h"

namespace wren::math {

namespace {

// Covers one to four primes; anything above three gives the quadruple prime, so callers split
// longer runs.
std::string_view primeCharacter(std::int32_t count) {
  switch (count) {
    case 1: return "\u2032";
    case 2: return "\u2033";
    case 3: return "\u2034";
    default: return "\u2057";
  }
}

}  // namespace

// A superscript of prime characters alone.
bool Parser::primes(std::uint32_t n) const {
  // Accepts a single prime or a row made up of primes; an empty row is not one.
  const Node& x = f_.nodes[n];
  if (x.kind == NodeKind::Operator) return isPrime(x.text);
  if (x.kind != NodeKind::Row || x.first == kNoNode) return false;
  for (std::uint32_t c = x.first; c != kNoNode; c = f_.nodes[c].next) {
    if (f_.nodes[c].kind != NodeKind::Operator || !isPrime(f_.nodes[c].text)) return false;
  }
  return true;
}

// A sign already found to lack an operand counts as ordinary for its neighbours. In "--x" the
// first '-' is made ordinary, so the second has a left operand and stays binary.
Atom Parser::effectiveAtom(std::uint32_t n) const {
  const Node& x = f_.nodes[n];
  return (x.flags & flag::Unary) ? Atom::Ord : x.atom;
}

// Takes the children off the row and puts them back one by one, holding each base in p until its
// scripts are known. Infix fractions and then operators are settled last, since both depend on the
// finished list.
void Parser::fold(std::uint32_t row) {
  struct Pending {
    std::uint32_t base = kNoNode, sub = kNoNode, sup = kNoNode;
    bool primesOnly = false;  // sup holds primes, to which a ^ may still add
    int limits = 0;           // 1 for \limits, -1 for \nolimits
    std::uint32_t end = 0;
  } p;

  std::uint32_t c = node(row).first;
  node(row).first = node(row).last = kNoNode;

  const auto flush = [&] {
    if (p.base == kNoNode) return;
    if (p.sub == kNoNode && p.sup == kNoNode) {
      append(row, p.base);
      p = {};
      return;
    }
    Node& b = node(p.base);
    bool under = false;
    // ForceLimits wins even over \nolimits.
    if (p.limits == 1 || (b.flags & flag::ForceLimits)) {
      under = true;
    } else if (p.limits == 0 && (b.flags & flag::Limits)) {
      under = true;
      // lim and max are operators once they carry limits: only those can move them.
      if (b.kind == NodeKind::Identifier) b.kind = NodeKind::Operator;
      // Set only when the placement comes from the operator itself; an explicit \limits does not
      // make the limits movable.
      if (b.kind == NodeKind::Operator) b.flags |= flag::MovableLimits;
    }
    NodeKind kind;
    if (p.sub != kNoNode && p.sup != kNoNode)
      kind = under ? NodeKind::UnderOver : NodeKind::SubSup;
    else if (p.sub != kNoNode)
      kind = under ? NodeKind::Under : NodeKind::Sub;
    else
      kind = under ? NodeKind::Over : NodeKind::Sup;
    // Copied out before add(), so that no reference to the base is held while the node storage
    // grows.
    const Atom atom = node(p.base).atom;
    const std::uint32_t flags = node(p.base).flags & flag::Function;
    const std::uint32_t s = add(kind, node(p.base).begin, p.end);
    node(s).atom = atom;
    node(s).flags = flags | (p.primesOnly ? flag::Primes : 0u);
    append(s, p.base);
    if (p.sub != kNoNode) append(s, p.sub);
    if (p.sup != kNoNode) append(s, p.sup);
    append(row, s);
    p = {};
  };
  const auto base = [&](std::uint32_t at) {
    if (p.base == kNoNode) p.base = add(NodeKind::Row, at, at);  // ^2 with nothing before it
  };
  // The pending base goes out first to keep source order: a^b^c gives a^b and then an error
  // spanning ^c.
  const auto misplaced = [&](std::uint32_t marker) {
    flush();
    append(row, error(node(marker).begin, node(marker).end));
  };

  std::uint32_t infix = kNoNode, numerator = kNoNode;
  while (c != kNoNode) {
    // Saved first, because appending c relinks it.
    const std::uint32_t next = node(c).next;
    node(c).next = kNoNode;
    const NodeKind kind = node(c).kind;
    const std::uint32_t begin = node(c).begin, end = node(c).end;
    switch (kind) {
      case NodeKind::SubMark:
        if (p.sub != kNoNode) {
          misplaced(c);
          break;
        }
        base(begin);
        p.sub = node(c).first;
        p.end = node(c).end;
        break;
      case NodeKind::SupMark:
        if (p.sup != kNoNode && !p.primesOnly) {
          misplaced(c);
          break;
        }
        base(begin);
        if (p.sup != kNoNode) {
          append(p.sup, node(c).first);  // x'^2: the prime and the 2 share one superscript
          p.primesOnly = false;
        } else {
          p.sup = node(c).first;
          p.primesOnly = primes(p.sup);  // f^\prime is f'
          // While primesOnly is set, sup must be a Row, as a later ^ appends to it. The `row`
          // declared inside hides the one being folded.
          if (p.primesOnly && node(p.sup).kind != NodeKind::Row) {
            const std::uint32_t row = add(NodeKind::Row, begin, end);
            append(row, p.sup);
            p.sup = row;
          }
        }
        p.end = node(c).end;
        break;
      case NodeKind::PrimeMark: {
        if (p.sup != kNoNode) {
          misplaced(c);
          break;
        }
        const std::int32_t count = node(c).value;
        base(begin);
        p.sup = add(NodeKind::Row, begin, end);
        // Six primes become a quadruple and a double: left runs 6, 2, -2.
        for (std::int32_t left = count; left > 0; left -= 4) {
          append(p.sup,
                 operatorNode(primeCharacter(left > 4 ? 4 : left), Atom::Ord, 0, begin, end));
        }
        p.primesOnly = true;
        p.end = end;
        break;
      }
      case NodeKind::LimitsMark:
      case NodeKind::NoLimitsMark:
      case NodeKind::DisplayLimitsMark:
        // Limits need an operator before them. If several follow one base the last wins, and
        // \displaylimits goes back to the operator's own default.
        if (p.base == kNoNode || node(p.base).atom != Atom::Op) {
          misplaced(c);
          break;
        }
        p.limits = kind == NodeKind::LimitsMark ? 1 : kind == NodeKind::NoLimitsMark ? -1 : 0;
        break;
      case NodeKind::InfixFractionMark:
        flush();
        // One row can be split only once; a second mark becomes an error inside the denominator.
        if (infix != kNoNode) {
          append(row, error(begin, end));
          break;
        }
        infix = c;
        // The numerator takes over the whole list gathered so far, leaving the row empty to
        // collect the denominator.
        numerator = add(NodeKind::Row, node(row).begin, begin);
        node(numerator).first = node(row).first;
        node(numerator).last = node(row).last;
        node(row).first = node(row).last = kNoNode;
        break;
      default:
        flush();
        p.base = c;
        p.end = end;
    }
    c = next;
  }
  flush();

  if (infix != kNoNode) {
    // {a \over b}: everything before and everything after.
    const std::uint32_t denominator = add(NodeKind::Row, node(infix).end, node(row).end);
    node(denominator).first = node(row).first;
    node(denominator).last = node(row).last;
    node(row).first = node(row).last = kNoNode;
    const std::uint32_t fraction = add(NodeKind::Fraction, node(row).begin, node(row).end);
    node(fraction).atom = Atom::Inner;
    append(fraction, numerator);
    append(fraction, denominator);
    const auto kind = static_cast<InfixKind>(node(infix).variant);
    if (kind != kOver) node(fraction).flags |= flag::NoBar;
    append(row,
           kind == kChoose ? fenced(fraction, "(", ")", node(row).begin, node(row).end) : fraction);
  }

  // TeX's rule: a binary operator with no operand on its left or right is an ordinary
  // symbol (the sign in -x, a = -b, (+1)).
  Atom before = Atom::Open;
  // The start of the row counts as an opening and its end as a closing delimiter. In a+-b the '+'
  // stays binary, because a binary neighbour on the right is not a missing operand, while the '-'
  // sees a Bin before it and becomes ordinary.
  for (std::uint32_t i = node(row).first; i != kNoNode; i = node(i).next) {
    Node& x = node(i);
    if (x.kind == NodeKind::Operator && x.atom == Atom::Bin) {
      const bool leftMissing = before == Atom::Bin || before == Atom::Rel || before == Atom::Open ||
                               before == Atom::Punct || before == Atom::Op;
      const std::uint32_t n = x.next;
      const Atom after = n == kNoNode ? Atom::Close : effectiveAtom(n);
      const bool rightMissing = after == Atom::Rel || after == Atom::Close || after == Atom::Punct;
      if (leftMissing || rightMissing) x.flags |= flag::Unary;
    }
    before = effectiveAtom(i);
  }
}

}  // namespace wren::math
