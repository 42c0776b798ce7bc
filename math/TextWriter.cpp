// Linear text in the manner of UnicodeMath: x², x_(i+1), (a+b)/c, √(x), ∑_(i=1)^n, with
// Unicode super- and subscript characters wherever a whole script has them.

#include "math/Commands.h"
#include "math/Layout.h"
#include "math/Math.h"
#include "math/Utf8.h"

namespace wren::math {

namespace {

// Returns 0 when the character has no superscript form, which makes scriptEnd() keep the ^
// notation for the whole script. 1, 2 and 3 need their own cases because Unicode has them in
// Latin-1; 4 to 9 go by offset, so '5' gives U+2075.
char32_t superscript(char32_t c) {
  switch (c) {
    case '0': return 0x2070;
    case '1': return 0x00B9;
    case '2': return 0x00B2;
    case '3': return 0x00B3;
    case '+': return 0x207A;
    case '-':
    case 0x2212: return 0x207B;
    case '=': return 0x207C;
    case '(': return 0x207D;
    case ')': return 0x207E;
    case 'n': return 0x207F;
    case 'i': return 0x2071;
    case 0x2032:
    case 0x2033:
    case 0x2034:
    case 0x2057: return c;  // primes are superscripts already
    default: return c >= '4' && c <= '9' ? 0x2070 + (c - '0') : 0;
  }
}

char32_t subscript(char32_t c) {
  if (c >= '0' && c <= '9') return 0x2080 + (c - '0');
  switch (c) {
    case '+': return 0x208A;
    case '-':
    case 0x2212: return 0x208B;
    case '=': return 0x208C;
    case '(': return 0x208D;
    case ')': return 0x208E;
    case 'a': return 0x2090;
    case 'e': return 0x2091;
    case 'o': return 0x2092;
    case 'x': return 0x2093;
    case 'h': return 0x2095;
    case 'k': return 0x2096;
    case 'l': return 0x2097;
    case 'm': return 0x2098;
    case 'n': return 0x2099;
    case 'p': return 0x209A;
    case 's': return 0x209B;
    case 't': return 0x209C;
    case 'i': return 0x1D62;
    case 'r': return 0x1D63;
    case 'u': return 0x1D64;
    case 'v': return 0x1D65;
    case 'j': return 0x2C7C;
    default: return 0;
  }
}

// Walks the formula with an explicit stack of tasks in place of recursion, so deep nesting uses
// heap memory rather than the call stack. The last task pushed runs first, so methods that queue
// several pieces push them in reverse of reading order. Text is appended to out_; only scriptEnd()
// and the final trim take any back.
class TextWriter {
 public:
  explicit TextWriter(const Formula& f) : f_(f) {}

  std::string write() {
    out_.reserve(f_.source.size() * 2);
    node(f_.root);
    run();
    while (!out_.empty() && out_.back() == ' ') out_.pop_back();
    return std::move(out_);
  }

 private:
  // text is a view, so what it points to must last until run() reaches the task.
  struct Task {
    enum Kind : std::uint8_t { Node, Raw, After, ScriptBegin, ScriptEnd } kind;
    std::uint32_t node = 0;
    std::string_view text;
    bool flag = false;  // ScriptBegin, ScriptEnd: a superscript
  };
  // Holds offsets rather than pointers, because out_ can reallocate while the script is being
  // written.
  struct Script {
    std::size_t start;   // where its text begins
    std::size_t prefix;  // "^" or "^(" before it
    bool parenthesised;
  };

  void node(std::uint32_t n) { stack_.push_back({Task::Node, n}); }
  void raw(std::string_view text) { stack_.push_back({Task::Raw, 0, text}); }
  // ScriptEnd lies beneath ScriptBegin, and the body that scriptBegin() queues lands above it, so
  // ScriptEnd runs only once the whole script, nested ones included, is in out_.
  void script(std::uint32_t n, bool sup) {
    stack_.push_back({Task::ScriptEnd, n, {}, sup});
    stack_.push_back({Task::ScriptBegin, n, {}, sup});
  }

  // Two neighbours may both ask for a gap and still get one space; the start of the text and an
  // opening parenthesis get none.
  void space() {
    if (!out_.empty() && out_.back() != ' ' && out_.back() != '(') out_ += ' ';
  }

  void run() {
    while (!stack_.empty()) {
      // Must be a copy, since the handlers push on to stack_ and may move its storage.
      const Task t = stack_.back();
      stack_.pop_back();
      switch (t.kind) {
        case Task::Raw: out_ += t.text; break;
        case Task::Node: write(t.node); break;
        case Task::After: after(t.node); break;
        case Task::ScriptBegin: scriptBegin(t.node, t.flag); break;
        case Task::ScriptEnd: scriptEnd(t.flag); break;
      }
    }
  }

  // A part that needs no parentheses around it in a fraction or a script.
  bool simple(std::uint32_t n) const {
    const Node* x = &f_[n];
    // Looks through one level of Row only. An empty row stays a Row, reaches the default and gets
    // parentheses.
    if (x->kind == NodeKind::Row && x->first != kNoNode && x->first == x->last) x = &f_[x->first];
    switch (x->kind) {
      case NodeKind::Identifier:
      case NodeKind::Number:
      case NodeKind::Text:
      case NodeKind::Fenced:
      case NodeKind::SquareRoot:
      case NodeKind::Root: return true;
      case NodeKind::Operator: return x->atom != Atom::Bin && x->atom != Atom::Rel;
      case NodeKind::Sub:
      case NodeKind::Sup: {
        const Node& b = f_[x->first];
        return b.kind == NodeKind::Identifier || b.kind == NodeKind::Number;
      }
      default: return false;
    }
  }

  void part(std::uint32_t n) {
    if (simple(n)) {
      node(n);
    } else {
      raw(")");
      node(n);
      raw("(");
    }
  }

  // Siblings link forwards only, so they are gathered in scratch_ and pushed from last to first.
  // With row set, an After task runs straight after each child but the last, since after() reads
  // the next sibling without checking that there is one.
  void children(std::uint32_t n, bool row) {
    const std::size_t mark = scratch_.size();
    for (std::uint32_t c = f_[n].first; c != kNoNode; c = f_[c].next) scratch_.push_back(c);
    for (std::size_t i = scratch_.size(); i-- > mark;) {
      if (row && f_[scratch_[i]].next != kNoNode) stack_.push_back({Task::After, scratch_[i]});
      node(scratch_[i]);
    }
    scratch_.resize(mark);
  }

  // The space after a function name or a large operator, before what it applies to.
  void after(std::uint32_t n) {
    const Node& x = f_[n];
    const Node& next = f_[x.next];
    // A unary sign counts as ordinary because it writes no space of its own, so the gap in sin −x
    // has to come from here.
    const Atom nextAtom = (next.flags & flag::Unary) ? Atom::Ord : next.atom;
    if (x.flags & flag::Function) {
      if (next.kind != NodeKind::Fenced && nextAtom != Atom::Open) space();
    } else if (x.atom == Atom::Op) {
      if (nextAtom != Atom::Rel && nextAtom != Atom::Bin && nextAtom != Atom::Punct &&
          nextAtom != Atom::Close)
        space();
    }
  }

  void scriptBegin(std::uint32_t n, bool sup) {
    const bool parenthesised = !simple(n);
    const std::size_t before = out_.size();
    out_ += sup ? "^" : "_";
    if (parenthesised) out_ += '(';
    // start lies past the prefix, so scriptEnd() tests the body alone. The closing parenthesis
    // waits until it is known whether the conversion succeeds.
    scripts_.push_back({out_.size(), out_.size() - before, parenthesised});
    node(n);
  }

  // x^2 becomes x², x_i becomes xᵢ, when every character of the script has such a form.
  void scriptEnd(bool sup) {
    const Script s = scripts_.back();
    scripts_.pop_back();
    const std::string_view tail = std::string_view(out_).substr(s.start);
    std::string converted;
    // The limit of 16 counts spaces too. An empty row fails here and comes out as ^() or _().
    bool ok = !tail.empty() && codePointCount(tail) <= 16;
    for (std::size_t i = 0; ok && i < tail.size();) {
      const char32_t c = decodeUtf8(tail, i);
      if (c == ' ') continue;
      const char32_t m = sup ? superscript(c) : subscript(c);
      if (m == 0)
        ok = false;
      else
        appendUtf8(converted, m);
    }
    if (ok && !converted.empty()) {
      // Cuts off the prefix along with the body. For n + 1 over x, start is 3 and prefix 2, so
      // x^(n + 1 shrinks to x and becomes xⁿ⁺¹, without the spaces. In a + 1 the a has no
      // superscript, which leaves x^(a + 1).
      out_.resize(s.start - s.prefix);
      out_ += converted;
    } else if (s.parenthesised) {
      out_ += ')';
    }
  }

  void scripts(std::uint32_t n) {
    const Node& x = f_[n];
    const std::uint32_t second = f_[x.first].next;
    switch (x.kind) {
      case NodeKind::Sub:
      case NodeKind::Under: script(second, false); break;
      case NodeKind::Sup:
      case NodeKind::Over: script(second, true); break;
      // The children are base, lower, upper. The upper script is pushed first to be written last,
      // so a sum from i = 1 to n gives ∑ᵢ₌₁ⁿ.
      default: script(f_[second].next, true); script(second, false);
    }
    node(x.first);
  }

  // A group of one is that one.
  const Node& single(std::uint32_t n) const {
    const Node& x = f_[n];
    return x.kind == NodeKind::Row && x.first != kNoNode && x.first == x.last ? f_[x.first] : x;
  }

  void accent(const Node& x) {
    const Accent& a = accentAt(x.value);
    const Node& base = single(x.first);
    const bool one = (base.kind == NodeKind::Identifier || base.kind == NodeKind::Number) &&
                     codePointCount(base.text) == 1;
    if (a.shape == AccentShape::Group) {
      raw(")");
      node(x.first);
      raw("(");
      raw(a.character);
    } else if (one) {
      raw(a.combining);
      node(x.first);
    } else {
      // A combining mark attaches to the character before it, so it is pushed first to be written
      // last. With a longer base it follows the closing parenthesis.
      raw(a.combining);
      raw(")");
      node(x.first);
      raw("(");
    }
  }

  void write(std::uint32_t n) {
    const Node& x = f_[n];
    switch (x.kind) {
      case NodeKind::Row:
      case NodeKind::TableCell:
      case NodeKind::Style:
      case NodeKind::Boxed: children(n, true); return;
      case NodeKind::Identifier:
      case NodeKind::Number:
      case NodeKind::Text: out_ += x.text; return;
      case NodeKind::Error: out_ += f_.sourceOf(n); return;
      case NodeKind::Operator: {
        // A relation is spaced on both sides and a unary sign on neither, so a=−b gives a = −b.
        // Punctuation gets only the space after it.
        const bool spaced =
            !(x.flags & flag::Unary) && (x.atom == Atom::Rel || x.atom == Atom::Bin);
        if (spaced) space();
        out_ += x.text;
        if (spaced || x.atom == Atom::Punct) out_ += ' ';
        return;
      }
      case NodeKind::Space:
        // A value below 150 writes nothing; any other adds at most one space, however large it is.
        if (x.value >= 150) space();
        return;
      case NodeKind::Fraction:
        if (x.flags & flag::NoBar) {
          node(f_[x.first].next);
          raw("\u00A6");
          node(x.first);
        } else {
          // The first child is the numerator: a + b over c gives (a + b)/c.
          part(f_[x.first].next);
          raw("/");
          part(x.first);
        }
        return;
      case NodeKind::SquareRoot:
        part(x.first);
        raw("\u221A");
        return;
      case NodeKind::Root: {
        const Node& index = single(f_[x.first].next);
        // Index 3 or 4 has a sign of its own, as in ∛x or ∛(x + 1). Any other index goes before
        // the radicand inside the parentheses, so index n with radicand x gives √(n&x).
        if (index.kind == NodeKind::Number && (index.text == "3" || index.text == "4")) {
          part(x.first);
          raw(index.text == "3" ? "\u221B" : "\u221C");
        } else {
          raw(")");
          node(x.first);
          raw("&");
          node(f_[x.first].next);
          raw("\u221A(");
        }
        return;
      }
      case NodeKind::Under:
      case NodeKind::Over:
        if (x.flags & (flag::Accent | flag::Brace)) {
          accent(x);
          return;
        }
        scripts(n);
        return;
      case NodeKind::Sub:
      case NodeKind::Sup:
      case NodeKind::SubSup:
      case NodeKind::UnderOver: scripts(n); return;
      case NodeKind::Fenced: children(n, false); return;
      case NodeKind::Table: {
        const auto style = static_cast<TableStyle>(x.variant);
        const std::string_view cellSeparator = style == TableStyle::Align ? "" : ", ";
        // Lists cells and separators in reading order, to be pushed backwards below. kNoNode marks
        // a row break and kNoNode - 1 a cell break, so neither may be a real node index. Rows a b
        // and c d give a, b; c, d, while Align style puts nothing between cells.
        std::vector<std::uint32_t> items;
        for (std::uint32_t r = x.first; r != kNoNode; r = f_[r].next) {
          if (!items.empty()) items.push_back(kNoNode);
          for (std::uint32_t c = f_[r].first; c != kNoNode; c = f_[c].next) {
            if (c != f_[r].first) items.push_back(kNoNode - 1);
            items.push_back(c);
          }
        }
        for (std::size_t i = items.size(); i-- > 0;) {
          if (items[i] == kNoNode)
            raw("; ");
          else if (items[i] == kNoNode - 1)
            raw(cellSeparator);
          else
            node(items[i]);
        }
        return;
      }
      default: return;  // phantoms take room but show nothing
    }
  }

  const Formula& f_;
  std::string out_;
  std::vector<Task> stack_;
  std::vector<std::uint32_t> scratch_;
  std::vector<Script> scripts_;
};

}  // namespace

std::string toLinearText(const Formula& formula) { return TextWriter(formula).write(); }

}  // namespace wren::math
