// MathML Core, written from the tree with an explicit stack. Operators get the attributes
// TeX's spacing and sizing need spelled out (stretchy, largeop, movablelimits, lspace and
// rspace), rather than left to each browser's operator dictionary.

#include "math/Commands.h"
#include "math/Layout.h"
#include "math/Math.h"
#include "math/Utf8.h"
#include "math/Xml.h"

namespace wren::math {

namespace {

// TeX's delimiter sizes from \big to \Bigg, as the glyph each one settles on.
constexpr std::string_view kDelimiterSizes[] = {"", "1.2em", "1.8em", "2.4em", "3em"};

class MathMLWriter {
 public:
  explicit MathMLWriter(const Formula& f) : f_(f) {}

  std::string write(Display display) {
    out_.reserve(f_.source.size() * 8 + 256);
    out_ += "<math xmlns=\"http://www.w3.org/1998/Math/MathML\" display=\"";
    out_ += display == Display::Block ? "block" : "inline";
    out_ += "\"><semantics><mrow>";
    raw("</mrow>");
    children(f_.root, true);
    run();
    out_ += "<annotation encoding=\"application/x-tex\">";
    appendEscaped(out_, f_.source);
    out_ += "</annotation></semantics></math>";
    return std::move(out_);
  }

 private:
  struct Task {
    enum Kind : std::uint8_t { Open, Raw, Apply, EndTable } kind;
    std::uint32_t node;
    std::string_view text;
    bool inRow = false;  // Open: an item of a row rather than an argument
  };
  struct Table {
    std::uint32_t node;
    std::vector<Column> columns;
  };

  void raw(std::string_view text) { stack_.push_back({Task::Raw, kNoNode, text}); }
  void open(std::uint32_t n, bool inRow = false) { stack_.push_back({Task::Open, n, {}, inRow}); }

  void children(std::uint32_t n, bool row) {
    const std::size_t mark = scratch_.size();
    for (std::uint32_t c = f_[n].first; c != kNoNode; c = f_[c].next) scratch_.push_back(c);
    for (std::size_t i = scratch_.size(); i-- > mark;) {
      const std::uint32_t c = scratch_[i];
      if (row && (f_[c].flags & flag::Function) && f_[c].next != kNoNode) {
        stack_.push_back({Task::Apply, c, {}});
      }
      open(c, row);
    }
    scratch_.resize(mark);
  }

  void run() {
    while (!stack_.empty()) {
      const Task t = stack_.back();
      stack_.pop_back();
      switch (t.kind) {
        case Task::Raw: out_ += t.text; break;
        case Task::Open: node(t.node, t.inRow); break;
        case Task::Apply: apply(t.node); break;
        case Task::EndTable: tables_.pop_back(); break;
      }
    }
  }

  // Function application after sin, log_2 or lim: with TeX's thin space before an
  // operand, none before a parenthesis.
  void apply(std::uint32_t n) {
    const std::uint32_t next = f_[n].next;
    Atom atom = f_[next].atom;
    if (f_[next].flags & flag::Unary) atom = Atom::Ord;
    if (f_[next].kind == NodeKind::Fenced) atom = Atom::Open;
    const bool space = atom == Atom::Ord || atom == Atom::Op || atom == Atom::Inner;
    out_ += space ? "<mo rspace=\"0.167em\">&#x2061;</mo>" : "<mo>&#x2061;</mo>";
  }

  void token(std::string_view tag, std::string_view attributes, std::string_view text) {
    out_ += '<';
    out_ += tag;
    out_ += attributes;
    out_ += '>';
    appendEscaped(out_, text);
    out_ += "</";
    out_ += tag;
    out_ += '>';
  }

  // The children of a node whose content is a row anyway (msqrt, mstyle, mphantom): a
  // single row among them needs no mrow of its own.
  void contents(std::uint32_t n) {
    const Node& x = f_[n];
    if (x.first != kNoNode && x.first == x.last && f_[x.first].kind == NodeKind::Row) {
      children(x.first, true);
    } else {
      children(n, true);
    }
  }

  void element(std::string_view start, std::string_view end, std::uint32_t n, bool row = false) {
    out_ += start;
    raw(end);
    children(n, row);
  }

  void operatorNode(const Node& o) {
    if (o.text.empty()) return;  // \left. and \right.
    std::string attributes;
    if (o.flags & flag::Fence) attributes += " fence=\"true\"";
    if (o.flags & flag::Stretchy) attributes += " stretchy=\"true\"";
    if (o.flags & flag::Fixed) attributes += " stretchy=\"false\"";
    if (o.variant > 0 && o.variant < 5) {
      attributes += " symmetric=\"true\" minsize=\"";
      attributes += kDelimiterSizes[o.variant];
      attributes += "\" maxsize=\"";
      attributes += kDelimiterSizes[o.variant];
      attributes += '"';
    }
    if (o.flags & flag::Prefix) attributes += " form=\"prefix\"";
    if (o.flags & flag::Postfix) attributes += " form=\"postfix\"";
    if (o.flags & flag::Infix) attributes += " form=\"infix\"";
    if (o.flags & flag::LargeOp) attributes += " largeop=\"true\"";
    if (o.flags & flag::MovableLimits) attributes += " movablelimits=\"true\"";
    // Spacing TeX gives none: ordinary symbols, signs, \middle, and function names, whose
    // space comes from the function application after them.
    const bool ordinary =
        o.atom == Atom::Ord && !(o.flags & (flag::Stretchy | flag::Accent)) && !isPrime(o.text);
    if ((o.flags & (flag::Unary | flag::Middle | flag::Function)) || ordinary)
      attributes += " lspace=\"0\" rspace=\"0\"";
    // Alone in its row, a \big delimiter grows about its own centre (the math axis), not
    // towards the height of what stands beside it.
    const bool sized = o.variant > 0 && o.variant < 5;
    if (sized) out_ += "<mrow>";
    token("mo", attributes, o.text);
    if (sized) out_ += "</mrow>";
  }

  std::string cellStyle(std::int32_t column) {
    const Table& table = tables_.back();
    const Node& t = f_[table.node];
    const auto style = static_cast<TableStyle>(t.variant);
    const Column c = columnAt(t, table.columns, column);
    std::string s;
    if (c.align == 'l') s += "text-align:left;";
    if (c.align == 'r') s += "text-align:right;";
    if (style == TableStyle::Align) {
      // amsmath's pairs: right-aligned left sides flush against left-aligned right sides.
      s += column % 2 == 0 ? "padding-right:0;" : "padding-left:0;";
      if (column % 2 == 0 && column > 0) s += "padding-left:1em;";
    }
    if (style == TableStyle::Cases && column > 0) s += "padding-left:1em;";
    if (style == TableStyle::Substack) s += "padding:0;";
    if (c.ruleLeft) s += "border-left:0.06em solid;";
    if (c.ruleRight) s += "border-right:0.06em solid;";
    if (s.empty()) return s;
    s.pop_back();
    return " style=\"" + s + "\"";
  }

  void node(std::uint32_t n, bool inRow) {
    const Node& x = f_[n];
    switch (x.kind) {
      case NodeKind::Row:
        // A group of one operator in a row keeps its mrow, which spaces it as an ordinary
        // symbol ({-}, {=}); as an argument it may stay an embellished operator.
        if (x.first != kNoNode && x.first == x.last &&
            (!inRow || f_[x.first].kind != NodeKind::Operator)) {
          open(x.first);
        } else {
          element("<mrow>", "</mrow>", n, true);
        }
        return;
      case NodeKind::Identifier:
        token("mi",
              (x.flags & flag::Upright) && codePointCount(x.text) == 1 ? " mathvariant=\"normal\""
                                                                       : "",
              x.text);
        return;
      case NodeKind::Number: token("mn", "", x.text); return;
      case NodeKind::Operator: operatorNode(x); return;
      case NodeKind::Text: token("mtext", "", x.text); return;
      case NodeKind::Space:
        out_ += "<mspace width=\"";
        out_ += ems(x.value);
        out_ += "\"/>";
        return;
      case NodeKind::Fraction: {
        const auto style = static_cast<FractionStyle>(x.variant);
        if (style == FractionStyle::Display) {
          out_ += "<mstyle displaystyle=\"true\" scriptlevel=\"0\">";
          raw("</mstyle>");
        } else if (style == FractionStyle::Text) {
          out_ += "<mstyle displaystyle=\"false\" scriptlevel=\"0\">";
          raw("</mstyle>");
        }
        out_ += (x.flags & flag::NoBar) ? "<mfrac linethickness=\"0\">" : "<mfrac>";
        raw("</mfrac>");
        if (style == FractionStyle::Continued) {
          // Both parts of a continued fraction stay in display style.
          constexpr std::string_view kDisplay = "<mstyle displaystyle=\"true\" scriptlevel=\"0\">";
          raw("</mstyle>");
          open(f_[x.first].next);
          raw(kDisplay);
          raw("</mstyle>");
          open(x.first);
          raw(kDisplay);
        } else {
          children(n, false);
        }
        return;
      }
      case NodeKind::SquareRoot:
        out_ += "<msqrt>";
        raw("</msqrt>");
        contents(n);
        return;
      case NodeKind::Root: element("<mroot>", "</mroot>", n); return;
      case NodeKind::Sub: element("<msub>", "</msub>", n); return;
      case NodeKind::Sup:
        if (x.flags & flag::Primes) {
          // A prime is a raised character already; as a superscript it would shrink.
          out_ += "<mrow>";
          raw("</mrow>");
          children(f_[x.first].next, false);
          open(x.first);
          return;
        }
        element("<msup>", "</msup>", n);
        return;
      case NodeKind::SubSup:
        if (x.flags & flag::Primes) {
          const std::uint32_t sub = f_[x.first].next;
          out_ += "<mrow><msub>";
          raw("</mrow>");
          children(f_[sub].next, false);
          raw("</msub>");
          open(sub);
          open(x.first);
          return;
        }
        element("<msubsup>", "</msubsup>", n);
        return;
      case NodeKind::Under:
        // A brace stays full size, as an accent does; its label is a script.
        element(
            (x.flags & (flag::Accent | flag::Brace)) ? "<munder accentunder=\"true\">" : "<munder>",
            "</munder>", n);
        return;
      case NodeKind::Over:
        if ((x.flags & flag::Accent) && accentAt(x.value).shape == AccentShape::Bar) {
          // A rule, as TeX draws it: no overline character sits close enough.
          out_ += "<mrow style=\"border-top:0.065em solid;padding-top:0.1em\">";
          raw("</mrow>");
          if (f_[x.first].kind == NodeKind::Row) {
            children(x.first, true);
          } else {
            open(x.first);
          }
          return;
        }
        element((x.flags & (flag::Accent | flag::Brace)) ? "<mover accent=\"true\">" : "<mover>",
                "</mover>", n);
        return;
      case NodeKind::UnderOver: element("<munderover>", "</munderover>", n); return;
      case NodeKind::Fenced: element("<mrow>", "</mrow>", n); return;
      case NodeKind::Table: {
        const auto style = static_cast<TableStyle>(x.variant);
        out_ += x.value ? "<mtable displaystyle=\"true\"" : "<mtable displaystyle=\"false\"";
        if (style == TableStyle::SmallMatrix) out_ += " scriptlevel=\"1\"";
        out_ += '>';
        tables_.push_back({n, columnsOf(x)});
        stack_.push_back({Task::EndTable, n, {}});
        raw("</mtable>");
        children(n, false);
        return;
      }
      case NodeKind::TableRow: element("<mtr>", "</mtr>", n); return;
      case NodeKind::TableCell:
        out_ += "<mtd";
        out_ += cellStyle(x.value);
        out_ += '>';
        raw("</mtd>");
        children(n, true);
        return;
      case NodeKind::Style: {
        out_ += "<mstyle";
        if (!x.text.empty()) {
          out_ += " mathcolor=\"";
          appendEscaped(out_, x.text);
          out_ += '"';
        }
        switch (static_cast<MathStyle>(x.value)) {
          case MathStyle::Display: out_ += " displaystyle=\"true\" scriptlevel=\"0\""; break;
          case MathStyle::Text: out_ += " displaystyle=\"false\" scriptlevel=\"0\""; break;
          case MathStyle::Script: out_ += " displaystyle=\"false\" scriptlevel=\"1\""; break;
          case MathStyle::ScriptScript: out_ += " displaystyle=\"false\" scriptlevel=\"2\""; break;
          case MathStyle::Unchanged: break;
        }
        out_ += '>';
        raw("</mstyle>");
        contents(n);
        return;
      }
      case NodeKind::Boxed:
        // MathML Core has no menclose; a CSS border is what every engine draws.
        out_ += "<mrow style=\"border:0.067em solid;padding:0.2em\">";
        raw("</mrow>");
        contents(n);
        return;
      case NodeKind::Phantom:
        if (x.variant == kHorizontalPhantom) {
          out_ += "<mpadded height=\"0\" depth=\"0\"><mphantom>";
          raw("</mphantom></mpadded>");
        } else if (x.variant == kVerticalPhantom) {
          out_ += "<mpadded width=\"0\"><mphantom>";
          raw("</mphantom></mpadded>");
        } else {
          out_ += "<mphantom>";
          raw("</mphantom>");
        }
        contents(n);
        return;
      case NodeKind::Error:
        out_ += "<merror><mtext>";
        appendEscaped(out_, f_.sourceOf(n));
        out_ += "</mtext></merror>";
        return;
      default: return;  // markers are folded away before any writer sees the tree
    }
  }

  const Formula& f_;
  std::string out_;
  std::vector<Task> stack_;
  std::vector<std::uint32_t> scratch_;
  std::vector<Table> tables_;
};

}  // namespace

std::string toMathML(const Formula& formula, Display display) {
  return MathMLWriter(formula).write(display);
}

}  // namespace wren::math
