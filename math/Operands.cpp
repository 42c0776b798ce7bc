#include "math/Operands.h"

#include "math/Layout.h"

namespace wren::math {

namespace {

bool isOperand(const Formula& f, std::uint32_t n) { return !isNary(f, n) && !isFunction(f, n); }

bool isStop(const Formula& f, std::uint32_t n) {
  const Node& x = f[n];
  if (x.kind == NodeKind::Text) return true;
  if (x.kind == NodeKind::Space) return x.value >= 1000;
  if (x.kind != NodeKind::Operator || (x.flags & flag::Unary)) return false;
  return x.atom == Atom::Rel || x.atom == Atom::Bin || x.atom == Atom::Punct;
}

}  // namespace

bool isNary(const Formula& f, std::uint32_t n) {
  const Node& b = f[baseOf(f, n)];
  return b.kind == NodeKind::Operator && (b.flags & flag::LargeOp);
}

bool isFunction(const Formula& f, std::uint32_t n) {
  return (f[n].flags & flag::Function) && !isNary(f, n);
}

bool isFence(const Node& o) {
  return o.kind == NodeKind::Operator && o.atom == Atom::Ord && (o.flags & flag::Fixed) &&
         (o.text == "|" || o.text == "\u2016");
}

RowPlan planRow(const Formula& f, std::uint32_t row) {
  RowPlan r;
  for (std::uint32_t c = f[row].first; c != kNoNode; c = f[c].next) r.items.push_back(c);
  const std::size_t m = r.items.size();
  const auto base = [&](std::size_t k) -> const Node& { return f[baseOf(f, r.items[k])]; };

  // Delimiters that pair up: the closing one may carry a script, as in (x+y)^n; fences
  // pair with the next of their kind.
  std::vector<std::int64_t>& match = r.match;
  match.assign(m, -1);
  struct Opening {
    std::size_t at;
    bool fence;
  };
  std::vector<Opening> opens;
  for (std::size_t k = 0; k < m; ++k) {
    const std::uint32_t item = r.items[k];
    const bool bare = baseOf(f, item) == item;
    // A closing delimiter may carry a sub- or superscript; one under an accent or a
    // brace (\dot) is no delimiter.
    const NodeKind kind = f[item].kind;
    if (!bare && kind != NodeKind::Sub && kind != NodeKind::Sup && kind != NodeKind::SubSup) continue;
    const Node& b = base(k);
    if (b.kind != NodeKind::Operator) continue;
    if (isFence(b)) {
      if (!opens.empty() && opens.back().fence && f[r.items[opens.back().at]].text == b.text) {
        match[opens.back().at] = static_cast<std::int64_t>(k);
        opens.pop_back();
      } else if (bare) {
        opens.push_back({k, true});
      }
    } else if (b.atom == Atom::Open && bare) {
      opens.push_back({k, false});
    } else if (b.atom == Atom::Close) {
      while (!opens.empty() && opens.back().fence) opens.pop_back();
      if (!opens.empty()) {
        match[opens.back().at] = static_cast<std::int64_t>(k);
        opens.pop_back();
      }
    }
  }

  // A closing delimiter ends an operand begun inside it.
  const auto stops = [&](std::size_t k) {
    return isStop(f, r.items[k]) ||
           (base(k).kind == NodeKind::Operator && base(k).atom == Atom::Close);
  };
  const auto term = [&](std::size_t k) {
    return match[k] >= 0 ? static_cast<std::size_t>(match[k]) + 1 : k + 1;
  };
  // stop[k]: the first stop at or after k, parenthesised terms skipped whole.
  std::vector<std::uint32_t> stop(m + 1, static_cast<std::uint32_t>(m));
  for (std::size_t k = m; k-- > 0;) {
    if (match[k] >= 0)
      stop[k] = stop[term(k)];
    else
      stop[k] = stops(k) ? static_cast<std::uint32_t>(k) : stop[k + 1];
  }
  // Right to left, so that \sin\cos x finds the end of \cos x already known. Each item is
  // looked at once by the function before it at most: the whole plan is linear.
  r.end.assign(m, 0);
  for (std::size_t k = m; k-- > 0;) {
    const std::uint32_t item = r.items[k];
    std::size_t end = k + 1;
    if (isNary(f, item)) {
      end = stop[k + 1];
    } else if (isFunction(f, item) && k + 1 < m && !stops(k + 1)) {
      if (!isOperand(f, r.items[k + 1])) {
        end = r.end[k + 1];
      } else {
        // sin 2x, sin(x): the terms up to the next stop, function or operator.
        std::size_t j = k + 1;
        while (j < m && !stops(j) && isOperand(f, r.items[j])) j = term(j);
        end = j;
      }
    }
    r.end[k] = static_cast<std::uint32_t>(end);
  }
  return r;
}

}  // namespace wren::math
