// Office Math (OMML) for Word: the tree written with an explicit stack, each row after
// planRow has said what its n-ary operators and functions apply to and which of its
// delimiters pair up.

#include "math/Commands.h"
#include "math/Layout.h"
#include "math/Math.h"
#include "math/Operands.h"
#include "math/Utf8.h"
#include "math/Xml.h"

namespace wren::math {

namespace {

constexpr std::uint32_t kMaxNesting = 12;

class OmmlWriter {
 public:
  explicit OmmlWriter(const Formula& f) : f_(f) {}

  std::string write(Display display) {
    out_.reserve(f_.source.size() * 10 + 256);
    const bool block = display == Display::Block;
    out_ += block ? "<m:oMathPara><m:oMath>" : "<m:oMath>";
    raw(block ? "</m:oMath></m:oMathPara>" : "</m:oMath>");
    inline_(f_.root);
    run();
    return std::move(out_);
  }

 private:
  struct Task {
    enum Kind : std::uint8_t { Node, Raw, Slice, PushColor, PopColor, Leave } kind;
    std::uint32_t a = 0, b = 0, c = 0;
    std::string_view text;
  };
  void raw(std::string_view text) { stack_.push_back({Task::Raw, 0, 0, 0, text}); }
  void node(std::uint32_t n) { stack_.push_back({Task::Node, n}); }
  void slice(std::uint32_t row, std::uint32_t from, std::uint32_t to) {
    stack_.push_back({Task::Slice, row, from, to});
  }
  // An argument's content: its children when it is a row, else itself.
  void argument(std::string_view open, std::uint32_t n, std::string_view close) {
    raw(close);
    if (n == kNoNode) {
      raw(open);
      return;
    }
    inline_(n);
    raw(open);
  }

  void run() {
    while (!stack_.empty()) {
      const Task t = stack_.back();
      stack_.pop_back();
      switch (t.kind) {
        case Task::Raw: out_ += t.text; break;
        case Task::Node: write(t.a); break;
        case Task::Slice: sliceOf(t.a, t.b, t.c); break;
        case Task::PushColor: colors_.push_back(t.a); break;
        case Task::PopColor: colors_.pop_back(); break;
        case Task::Leave: --scopes_; break;
      }
    }
  }

  // Schedules the children of a row-like node (row, cell) as one run of objects.
  void inline_(std::uint32_t n) {
    const NodeKind k = f_[n].kind;
    if (k != NodeKind::Row && k != NodeKind::TableCell) {
      node(n);
      return;
    }
    RowPlan r = planRow(f_, n);
    const std::size_t m = r.items.size();
    if (m == 0) return;
    rows_.push_back(std::move(r));
    slice(static_cast<std::uint32_t>(rows_.size() - 1), 0, static_cast<std::uint32_t>(m));
  }

  void sliceOf(std::uint32_t row, std::uint32_t from, std::uint32_t to) {
    if (from >= to) return;
    const RowPlan& r = rows_[row];
    const std::uint32_t n = r.items[from];
    // ((((x)))) and \sum\sum\sum x nest in Office Math as deep as the row is long: past
    // a few levels, delimiters and operators stand on their own.
    if (r.match[from] > from && r.match[from] < to && scopes_ < kMaxNesting) {
      const auto close = static_cast<std::uint32_t>(r.match[from]);
      slice(row, close + 1, to);
      ++scopes_;
      stack_.push_back({Task::Leave});
      delimited(row, from, close);
      return;
    }
    const bool operand = (isNary(f_, n) || isFunction(f_, n)) && scopes_ < kMaxNesting;
    const std::uint32_t end = operand ? std::min(std::max(r.end[from], from + 1), to) : from + 1;
    slice(row, end, to);
    if (operand) {
      ++scopes_;
      stack_.push_back({Task::Leave});
    }
    if (operand && isNary(f_, n)) {
      nary(n, row, from + 1, end);
    } else if (operand) {
      raw("</m:e></m:func>");
      slice(row, from + 1, end);
      raw("</m:fName><m:e>");
      node(n);
      raw("<m:func><m:fName>");
    } else {
      node(n);
    }
  }

  // Items open to close of a row as m:d, under the closing delimiter's script if it has one.
  void delimited(std::uint32_t row, std::uint32_t open, std::uint32_t close) {
    const RowPlan& r = rows_[row];
    const std::uint32_t closing = r.items[close];
    const Node& c = f_[closing];
    const Node& end = f_[baseOf(f_, closing)];
    std::uint32_t sub = kNoNode, sup = kNoNode;
    std::string_view element;
    if (isScript(c.kind)) {
      const std::uint32_t second = f_[c.first].next;
      switch (c.kind) {
        case NodeKind::Sub: element = "sSub", sub = second; break;
        case NodeKind::Sup: element = "sSup", sup = second; break;
        default: element = "sSubSup", sub = second, sup = f_[second].next;
      }
      out_ += "<m:" + std::string(element) + "><m:e>";
    }
    out_ += "<m:d><m:dPr><m:begChr m:val=\"";
    appendEscaped(out_, f_[r.items[open]].text);
    out_ += "\"/><m:endChr m:val=\"";
    appendEscaped(out_, end.text);
    // TeX's plain delimiters keep their size.
    out_ += "\"/><m:grow m:val=\"0\"/></m:dPr><m:e>";
    if (isScript(c.kind)) {
      if (element == "sSub")
        raw("</m:sub></m:sSub>");
      else if (element == "sSup")
        raw("</m:sup></m:sSup>");
      else
        raw("</m:sup></m:sSubSup>");
      if (sup != kNoNode) {
        inline_(sup);
        raw(sub != kNoNode ? "</m:sub><m:sup>" : "<m:sup>");
      }
      if (sub != kNoNode) {
        inline_(sub);
        raw("<m:sub>");
      }
      raw("</m:e>");
    }
    raw("</m:e></m:d>");
    slice(row, open + 1, close);
  }

  void nary(std::uint32_t n, std::uint32_t row, std::uint32_t from, std::uint32_t to) {
    const Node& x = f_[n];
    const std::uint32_t base = baseOf(f_, n);
    std::uint32_t sub = kNoNode, sup = kNoNode;
    const std::uint32_t second = base != n ? f_[base].next : kNoNode;
    switch (x.kind) {
      case NodeKind::Sub:
      case NodeKind::Under: sub = second; break;
      case NodeKind::Sup:
      case NodeKind::Over: sup = second; break;
      case NodeKind::SubSup:
      case NodeKind::UnderOver: sub = second, sup = f_[second].next; break;
      default: break;
    }
    const bool under = x.kind == NodeKind::Under || x.kind == NodeKind::Over ||
                       x.kind == NodeKind::UnderOver || (base == n && (x.flags & flag::Limits));
    out_ += "<m:nary><m:naryPr><m:chr m:val=\"";
    appendEscaped(out_, f_[base].text);
    out_ += under ? "\"/><m:limLoc m:val=\"undOvr\"/>" : "\"/><m:limLoc m:val=\"subSup\"/>";
    if (sub == kNoNode) out_ += "<m:subHide m:val=\"1\"/>";
    if (sup == kNoNode) out_ += "<m:supHide m:val=\"1\"/>";
    out_ += "</m:naryPr>";
    raw("</m:e></m:nary>");
    slice(row, from, to);
    raw("<m:e>");
    argument("<m:sup>", sup, "</m:sup>");
    argument("<m:sub>", sub, "</m:sub>");
  }

  void textRun(std::string_view text, std::string_view properties) {
    out_ += "<m:r>";
    out_ += properties;
    if (!colors_.empty()) {
      out_ += "<w:rPr><w:color w:val=\"";
      out_ += std::string_view(f_[colors_.back()].text).substr(1);
      out_ += "\"/></w:rPr>";
    }
    out_ += hasSpace(text) ? "<m:t xml:space=\"preserve\">" : "<m:t>";
    appendEscaped(out_, text);
    out_ += "</m:t></m:r>";
  }

  // Readers trim Unicode spaces as well as ASCII ones (LibreOffice drops a lone U+200B),
  // so any of them asks for xml:space="preserve".
  static bool hasSpace(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
      const char32_t c = decodeUtf8(text, i);
      if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == 0x00A0 ||
          (c >= 0x2000 && c <= 0x200B) || c == 0x202F || c == 0x205F || c == 0x3000) {
        return true;
      }
    }
    return false;
  }

  static bool hasAsciiLetters(std::string_view text) {
    for (const char c : text) {
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
    }
    return false;
  }

  static std::string spaces(std::int32_t width) {
    // The Unicode spaces nearest TeX's: em, en, third, quarter and sixth of an em.
    constexpr std::pair<std::int32_t, std::string_view> kSpaces[] = {
        {1000, "\u2003"}, {500, "\u2002"}, {300, "\u2004"},
        {220, "\u2005"},  {150, "\u2006"}, {60, "\u200A"}};
    std::string out;
    for (const auto& [size, space] : kSpaces) {
      while (width >= size) {
        out += space;
        width -= size;
      }
    }
    return out;
  }

  // Marks (m:acc), rules (m:bar), and braces and arrows over or under (m:groupChr).
  void accent(const Node& x) {
    const std::uint32_t base = x.first;
    const Accent& a = accentAt(x.value);
    switch (a.shape) {
      case AccentShape::Group:
        out_ += "<m:groupChr><m:groupChrPr><m:chr m:val=\"";
        out_ += a.character;
        out_ += a.under ? "\"/><m:pos m:val=\"bot\"/><m:vertJc m:val=\"top\"/>"
                        : "\"/><m:pos m:val=\"top\"/><m:vertJc m:val=\"bot\"/>";
        out_ += "</m:groupChrPr>";
        argument("<m:e>", base, "</m:e></m:groupChr>");
        return;
      case AccentShape::Bar:
        out_ += a.under ? "<m:bar><m:barPr><m:pos m:val=\"bot\"/></m:barPr>"
                        : "<m:bar><m:barPr><m:pos m:val=\"top\"/></m:barPr>";
        argument("<m:e>", base, "</m:e></m:bar>");
        return;
      case AccentShape::Mark:
        out_ += "<m:acc><m:accPr><m:chr m:val=\"";
        out_ += a.combining;
        out_ += "\"/></m:accPr>";
        argument("<m:e>", base, "</m:e></m:acc>");
        return;
    }
  }

  void table(std::uint32_t n) {
    const Node& t = f_[n];
    std::vector<std::uint32_t> rows;
    std::size_t columns = 0, cells = 0;
    for (std::uint32_t r = t.first; r != kNoNode; r = f_[r].next) {
      rows.push_back(r);
      const std::size_t count = f_.childCount(r);
      columns = std::max(columns, count);
      cells += count;
    }
    const auto style = static_cast<TableStyle>(t.variant);
    if ((style == TableStyle::Gather || style == TableStyle::Substack) && columns <= 1) {
      out_ += "<m:eqArr>";
      raw("</m:eqArr>");
      for (std::size_t i = rows.size(); i-- > 0;) argument("<m:e>", f_[rows[i]].first, "</m:e>");
      return;
    }
    // Every row of m:m has a cell in each column; a table too ragged to pad in linear
    // time is left ragged.
    const bool pad = rows.size() * columns <= 4 * cells + 64;
    out_ += "<m:m><m:mPr><m:mcs>";
    const std::vector<Column> given = columnsOf(t);
    for (std::size_t c = 0; c < columns;) {
      const char align = columnAt(t, given, static_cast<std::int32_t>(c)).align;
      std::size_t same = c + 1;
      while (same < columns && columnAt(t, given, static_cast<std::int32_t>(same)).align == align)
        ++same;
      out_ += "<m:mc><m:mcPr><m:count m:val=\"";
      out_ += std::to_string(same - c);
      out_ += align == 'l'   ? "\"/><m:mcJc m:val=\"left\"/>"
              : align == 'r' ? "\"/><m:mcJc m:val=\"right\"/>"
                             : "\"/><m:mcJc m:val=\"center\"/>";
      out_ += "</m:mcPr></m:mc>";
      c = same;
    }
    out_ += "</m:mcs></m:mPr>";
    raw("</m:m>");
    for (std::size_t i = rows.size(); i-- > 0;) {
      raw("</m:mr>");
      const std::uint32_t row = rows[i];
      if (pad) {
        for (std::size_t k = f_.childCount(row); k < columns; ++k) raw("<m:e></m:e>");
      }
      std::vector<std::uint32_t> rowCells;
      for (std::uint32_t c = f_[row].first; c != kNoNode; c = f_[c].next) rowCells.push_back(c);
      for (std::size_t k = rowCells.size(); k-- > 0;) argument("<m:e>", rowCells[k], "</m:e>");
      raw("<m:mr>");
    }
  }

  void write(std::uint32_t n) {
    const Node& x = f_[n];
    switch (x.kind) {
      case NodeKind::Row:
      case NodeKind::TableCell: inline_(n); return;
      case NodeKind::Identifier: {
        const bool upright = (x.flags & (flag::Upright | flag::Function)) ||
                             (codePointCount(x.text) > 1 && hasAsciiLetters(x.text));
        textRun(x.text, upright ? "<m:rPr><m:sty m:val=\"p\"/></m:rPr>" : "");
        return;
      }
      case NodeKind::Operator:
        if (x.text.empty()) return;
        // "&=": an invisible term before the relation, as amsmath puts {} there, so that it
        // is not read as lacking its left side.
        if (x.flags & flag::Infix) textRun("\u200B", "");
        textRun(x.text, (x.flags & flag::Function) ? "<m:rPr><m:sty m:val=\"p\"/></m:rPr>" : "");
        return;
      case NodeKind::Number: textRun(x.text, ""); return;
      case NodeKind::Text: textRun(x.text, "<m:rPr><m:nor/></m:rPr>"); return;
      case NodeKind::Error:
        // As normal text, which Word shows as written rather than as mathematics.
        textRun(f_.sourceOf(n), "<m:rPr><m:nor/></m:rPr>");
        return;
      case NodeKind::Space:
        if (x.value > 0) textRun(spaces(x.value), "");
        return;
      case NodeKind::Fraction: {
        out_ += (x.flags & flag::NoBar) ? "<m:f><m:fPr><m:type m:val=\"noBar\"/></m:fPr>" : "<m:f>";
        argument("<m:den>", f_[x.first].next, "</m:den></m:f>");
        argument("<m:num>", x.first, "</m:num>");
        return;
      }
      case NodeKind::SquareRoot:
        out_ += "<m:rad><m:radPr><m:degHide m:val=\"1\"/></m:radPr><m:deg></m:deg>";
        argument("<m:e>", x.first, "</m:e></m:rad>");
        return;
      case NodeKind::Root:
        out_ += "<m:rad>";
        argument("<m:e>", x.first, "</m:e></m:rad>");
        argument("<m:deg>", f_[x.first].next, "</m:deg>");
        return;
      case NodeKind::Sub:
        out_ += "<m:sSub>";
        argument("<m:sub>", f_[x.first].next, "</m:sub></m:sSub>");
        argument("<m:e>", x.first, "</m:e>");
        return;
      case NodeKind::Sup:
        out_ += "<m:sSup>";
        argument("<m:sup>", f_[x.first].next, "</m:sup></m:sSup>");
        argument("<m:e>", x.first, "</m:e>");
        return;
      case NodeKind::SubSup: {
        const std::uint32_t sub = f_[x.first].next;
        out_ += "<m:sSubSup>";
        argument("<m:sup>", f_[sub].next, "</m:sup></m:sSubSup>");
        argument("<m:sub>", sub, "</m:sub>");
        argument("<m:e>", x.first, "</m:e>");
        return;
      }
      case NodeKind::Under:
      case NodeKind::Over:
        if (x.flags & (flag::Accent | flag::Brace)) {
          accent(x);
          return;
        }
        out_ += x.kind == NodeKind::Under ? "<m:limLow>" : "<m:limUpp>";
        argument("<m:lim>", f_[x.first].next,
                 x.kind == NodeKind::Under ? "</m:lim></m:limLow>" : "</m:lim></m:limUpp>");
        argument("<m:e>", x.first, "</m:e>");
        return;
      case NodeKind::UnderOver: {
        const std::uint32_t under = f_[x.first].next;
        out_ += "<m:limUpp><m:e><m:limLow>";
        argument("<m:lim>", f_[under].next, "</m:lim></m:limUpp>");
        argument("<m:lim>", under, "</m:lim></m:limLow></m:e>");
        argument("<m:e>", x.first, "</m:e>");
        return;
      }
      case NodeKind::Fenced: {
        std::vector<std::uint32_t> parts;
        std::string_view separator;
        bool hasSeparator = false;
        for (std::uint32_t c = f_[x.first].next; c != kNoNode && c != x.last; c = f_[c].next) {
          if (f_[c].kind == NodeKind::Operator && (f_[c].flags & flag::Middle)) {
            if (!hasSeparator) separator = f_[c].text, hasSeparator = true;
          } else {
            parts.push_back(c);
          }
        }
        out_ += "<m:d><m:dPr><m:begChr m:val=\"";
        appendEscaped(out_, f_[x.first].text);
        out_ += '"';
        out_ += "/>";
        if (hasSeparator) {
          out_ += "<m:sepChr m:val=\"";
          appendEscaped(out_, separator);
          out_ += "\"/>";
        }
        out_ += "<m:endChr m:val=\"";
        appendEscaped(out_, f_[x.last].text);
        out_ += "\"/></m:dPr>";
        raw("</m:d>");
        for (std::size_t i = parts.size(); i-- > 0;) argument("<m:e>", parts[i], "</m:e>");
        return;
      }
      case NodeKind::Table: table(n); return;
      case NodeKind::Style:
        if (!x.text.empty()) {
          stack_.push_back({Task::PopColor});
          inline_(x.first);
          stack_.push_back({Task::PushColor, n});
        } else {
          inline_(x.first);
        }
        return;
      case NodeKind::Boxed:
        out_ += "<m:borderBox>";
        argument("<m:e>", x.first, "</m:e></m:borderBox>");
        return;
      case NodeKind::Phantom:
        out_ += "<m:phant><m:phantPr><m:show m:val=\"0\"/>";
        if (x.variant == kVerticalPhantom) out_ += "<m:zeroWid m:val=\"1\"/>";
        if (x.variant == kHorizontalPhantom)
          out_ += "<m:zeroAsc m:val=\"1\"/><m:zeroDesc m:val=\"1\"/>";
        out_ += "</m:phantPr>";
        argument("<m:e>", x.first, "</m:e></m:phant>");
        return;
      default: return;
    }
  }

  const Formula& f_;
  std::string out_;
  std::vector<Task> stack_;
  std::vector<RowPlan> rows_;
  std::vector<std::uint32_t> colors_;
  std::uint32_t scopes_ = 0;  // delimiters, n-ary operators and functions being written
};

}  // namespace

std::string toOMML(const Formula& formula, Display display) {
  return OmmlWriter(formula).write(display);
}

}  // namespace wren::math
