/*
 * Replays just enough of a page's content to find fills in the colours of the given marks, record
 * their boxes and copy the content without them. scanPage joins the page's streams and runs a
 * Scanner, which gathers operands until an operator arrives and follows the matrix, fill colour
 * and font through q and Q. Do starts a nested Scanner on a form, sharing the found marks, the
 * glyph sets and the set of rewritten forms. The original content is copied in stretches, one
 * before each dropped fill and one at the end.
 */
#include "pdf/ContentScan.h"

#include <qpdf/Pl_String.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "pdf/ContentLexer.h"

namespace wren::pdf {

namespace {

constexpr int kMostFormDepth = 12;   // forms drawing forms; deeper ones are left as they are
constexpr std::size_t kMostSaves = 4096;  // q without Q beyond this is not followed

struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  // `m` applied first, then this: what `cm` does to the current matrix.
  Matrix after(const Matrix& m) const {
    // With this scaling by 2 and m moving by (10, 0), the origin goes first to 10 and then to 20,
    // so the new e is 20.
    return {m.a * a + m.b * c,       m.a * b + m.b * d,       m.c * a + m.d * c,
            m.c * b + m.d * d,       m.e * a + m.f * c + e,   m.e * b + m.f * d + f};
  }
  void apply(double x, double y, double& outX, double& outY) const {
    outX = a * x + c * y + e;
    outY = b * x + d * y + f;
  }
};

std::optional<double> readNumber(std::string_view text) {
  double value = 0;
  // PDF numbers never carry an exponent; a leading '+' is allowed.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be a number: 1-2 is refused, not cut to 1. The scanner then lacks an
  // operand, and operators that check their operand count ignore the call.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<Matrix> readMatrix(QPDFObjectHandle array) {
  if (!array.isArray() || array.getArrayNItems() != 6) return std::nullopt;
  double v[6];
  for (int i = 0; i < 6; ++i) {
    QPDFObjectHandle item = array.getArrayItem(i);
    if (!item.isNumber()) return std::nullopt;
    v[i] = item.getNumericValue();
  }
  return Matrix{v[0], v[1], v[2], v[3], v[4], v[5]};
}

// W and W* belong here because they only mark the path for clipping; the path stays open until a
// paint operator.
bool isPathOperator(std::string_view op) {
  return op == "m" || op == "l" || op == "c" || op == "v" || op == "y" || op == "h" || op == "re" || op == "W" ||
         op == "W*";
}

bool isPaintOperator(std::string_view op) {
  return op == "f" || op == "F" || op == "f*" || op == "B" || op == "B*" || op == "b" || op == "b*" || op == "S" ||
         op == "s" || op == "n";
}

bool isFillOnly(std::string_view op) { return op == "f" || op == "F" || op == "f*"; }

// Scans one stream, a page's or a form's, and serves for a single scan, as copied_, changed_ and
// the saved states are not reset. What it holds by reference is shared with nested scanners.
class Scanner {
 public:
  Scanner(const std::set<Mark>& marks, std::set<QPDFObjGen>& rewritten, GlyphUse& glyphs, QPDFObjectHandle resources,
          Matrix matrix, int depth, std::vector<MarkBox>& found)
      : marks_(marks), rewritten_(rewritten), glyphs_(glyphs), resources_(resources), depth_(depth), found_(found) {
    state_.matrix = matrix;
  }

  int openSaves() const { return static_cast<int>(saved_.size()); }

  // Reads `content`; true when marks were taken out, `out` then holds what is left.
  bool scan(std::string_view content, std::string& out) {
    content_ = content;
    ContentLexer lexer(content);
    for (ContentToken token = lexer.next(); token.kind != ContentToken::End; token = lexer.next()) {
      if (token.kind == ContentToken::Operator) {
        handleOperator(token.text, operandsStart_ != kNone ? operandsStart_ : token.start, lexer.position(), out);
        continue;
      }
      if (operandsStart_ == kNone) operandsStart_ = token.start;
      if (token.kind == ContentToken::Number) {
        if (std::optional<double> value = readNumber(token.text)) numbers_.push_back(*value);
      } else if (token.kind == ContentToken::Name) {
        // Only the last name before an operator is kept: the font for Tf, the object for Do.
        name_ = token.text;
      } else if (token.kind == ContentToken::String && state_.twoByteFont) {
        strings_.push_back(token.text);
      }
    }
    // Copies what follows the last dropped fill. If nothing was dropped, out stays untouched and
    // the caller keeps the original.
    if (changed_) out.append(content, copied_);
    return changed_;
  }

 private:
  static constexpr std::size_t kNone = std::string_view::npos;

  struct State {
    Matrix matrix;
    std::optional<Mark> fill;
    QPDFObjGen font;
    bool twoByteFont = false;
  };

  // `op` with its operands, from `start` to `end` in the content.
  void handleOperator(std::string_view op, std::size_t start, std::size_t end, std::string& out) {
    if (isPathOperator(op)) {
      if (pathStart_ == kNone) pathStart_ = start;
      extendPath(op);
    } else {
      if (isPaintOperator(op) && isFillOnly(op) && state_.fill && havePath_) {
        // The mark's background, path and all, is left out.
        found_.push_back({*state_.fill, pathBox_});
        // The cut runs from the path's first operand to the end of the fill operator: q 0 0 9 9 re
        // f Q keeps only the q and the Q with the spaces beside them.
        const std::size_t from = pathStart_ != kNone ? pathStart_ : start;
        out.append(content_, copied_, from - copied_);
        copied_ = end;
        changed_ = true;
      }
      // An operator that does not build the path ends it, so its start and box cannot leak into a
      // later fill.
      pathStart_ = kNone;
      havePath_ = false;
      if (!isPaintOperator(op)) apply(op);
    }
    operandsStart_ = kNone;
    numbers_.clear();
    strings_.clear();
    name_ = {};
  }

  void addPoint(double x, double y) {
    double px = 0, py = 0;
    state_.matrix.apply(x, y, px, py);
    if (!havePath_) {
      // The first point sets all four edges; growing from a zeroed Box would stretch every path to
      // the origin.
      pathBox_ = {px, py, px, py};
      havePath_ = true;
      return;
    }
    pathBox_.left = std::min(pathBox_.left, px);
    pathBox_.right = std::max(pathBox_.right, px);
    pathBox_.bottom = std::min(pathBox_.bottom, py);
    pathBox_.top = std::max(pathBox_.top, py);
  }

  void extendPath(std::string_view op) {
    const std::vector<double>& n = numbers_;
    if (op == "re" && n.size() == 4) {
      // All four corners are needed, since under a rotation any of them can be an extreme, and
      // width or height may be negative.
      addPoint(n[0], n[1]);
      addPoint(n[0] + n[2], n[1]);
      addPoint(n[0], n[1] + n[3]);
      addPoint(n[0] + n[2], n[1] + n[3]);
    } else if ((op == "m" || op == "l") && n.size() == 2) {
      addPoint(n[0], n[1]);
    } else if ((op == "v" || op == "y") && n.size() == 4) {
      addPoint(n[0], n[1]);
      addPoint(n[2], n[3]);
    } else if (op == "c" && n.size() == 6) {
      // Control points count as well. A Bezier curve stays within the hull of its points, so the
      // box can be larger than the curve but not smaller.
      addPoint(n[0], n[1]);
      addPoint(n[2], n[3]);
      addPoint(n[4], n[5]);
    }
  }

  void apply(std::string_view op) {
    const std::vector<double>& n = numbers_;
    if (op == "q") {
      if (saved_.size() < kMostSaves) saved_.push_back(state_);
    } else if (op == "Q") {
      if (!saved_.empty()) {
        state_ = saved_.back();
        saved_.pop_back();
      }
    } else if (op == "cm" && n.size() == 6) {
      state_.matrix = state_.matrix.after({n[0], n[1], n[2], n[3], n[4], n[5]});
    } else if (op == "rg" && n.size() == 3) {
      state_.fill = markOf(n[0], n[1], n[2]);
    } else if (op == "g" || op == "k" || op == "sc" || op == "scn" || op == "cs") {
      // These change the fill in ways not compared with the marks, so an earlier mark colour must
      // not stay in force.
      state_.fill.reset();
    } else if (op == "Tf") {
      selectFont();
    } else if (op == "Tj" || op == "'" || op == "\"" || op == "TJ") {
      countGlyphs();
    } else if (op == "Do") {
      drawForm();
    }
  }

  std::optional<Mark> markOf(double r, double g, double b) const {
    // Rounding brings decimals back to 0-255, where cutting off could miss a mark by one: 0.2 0.4
    // 1 gives 0x3366FF.
    auto channel = [](double v) { return static_cast<Mark>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    const Mark mark = channel(r) << 16 | channel(g) << 8 | channel(b);
    if (marks_.count(mark) == 0) return std::nullopt;
    return mark;
  }

  QPDFObjectHandle resource(const char* kind) {
    if (!resources_.isDictionary() || name_.empty()) return QPDFObjectHandle::newNull();
    QPDFObjectHandle group = resources_.getKey(kind);
    if (!group.isDictionary()) return QPDFObjectHandle::newNull();
    return group.getKey(ContentLexer::nameText(name_));
  }

  void selectFont() {
    QPDFObjectHandle font = resource("/Font");
    state_.font = font.getObjGen();
    // With Identity-H each code is two bytes and is itself the character id. The font must be
    // indirect because its object number is the key in glyphs_.
    state_.twoByteFont = font.isDictionary() && font.getKey("/Subtype").isNameAndEquals("/Type0") &&
                         font.getKey("/Encoding").isNameAndEquals("/Identity-H") && font.isIndirect();
  }

  void countGlyphs() {
    if (!state_.twoByteFont) return;
    std::set<std::uint16_t>& used = glyphs_[state_.font];
    for (std::string_view written : strings_) {
      const std::string s = ContentLexer::stringBytes(written);
      // The high byte comes first: 01 2C is 300. An odd last byte is ignored.
      for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        used.insert(static_cast<std::uint16_t>(static_cast<unsigned char>(s[i]) << 8 | static_cast<unsigned char>(s[i + 1])));
      }
    }
  }

  void drawForm() {
    QPDFObjectHandle form = resource("/XObject");
    // The depth limit also stops a form that draws itself.
    if (depth_ >= kMostFormDepth || !form.isStream()) return;
    QPDFObjectHandle dict = form.getDict();
    if (!dict.getKey("/Subtype").isNameAndEquals("/Form")) return;
    Matrix matrix = state_.matrix;
    // The form's own matrix applies before the one in force at Do, so boxes found inside come out
    // in the page's space.
    if (std::optional<Matrix> own = readMatrix(dict.getKey("/Matrix"))) matrix = matrix.after(*own);
    QPDFObjectHandle formResources = dict.getKey("/Resources");
    if (!formResources.isDictionary()) formResources = resources_;
    std::shared_ptr<Buffer> data = form.getStreamData(qpdf_dl_generalized);
    // A view into data, which must stay alive until the inner scan is done.
    const std::string_view content(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
    std::string left;
    Scanner inner(marks_, rewritten_, glyphs_, formResources, matrix, depth_ + 1, found_);
    // The scan comes first so that glyphs are gathered at each drawing; insert succeeds once per
    // object, so a form's stream is replaced only once.
    if (inner.scan(content, left) && form.isIndirect() && rewritten_.insert(form.getObjGen()).second) {
      form.replaceStreamData(left, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    }
  }

  const std::set<Mark>& marks_;
  std::set<QPDFObjGen>& rewritten_;
  GlyphUse& glyphs_;
  QPDFObjectHandle resources_;
  int depth_;
  std::vector<MarkBox>& found_;

  std::string_view content_;
  std::size_t copied_ = 0;        // the content before this is in the output
  bool changed_ = false;
  State state_;
  std::vector<State> saved_;
  std::size_t operandsStart_ = kNone;  // the first operand since the last operator
  std::size_t pathStart_ = kNone;      // the path being built
  Box pathBox_;
  bool havePath_ = false;
  std::vector<double> numbers_;
  std::vector<std::string_view> strings_;
  std::string_view name_;
};

}  // namespace

PageScan scanPage(QPDFObjectHandle page, const std::set<Mark>& marks, std::set<QPDFObjGen>& rewritten,
                  GlyphUse& glyphs) {
  PageScan scan;
  QPDFPageObjectHelper helper(page);
  QPDFObjectHandle resources = helper.getAttribute("/Resources", false);
  std::string content;
  Pl_String sink("page content", nullptr, content);
  helper.pipeContents(&sink);
  Scanner scanner(marks, rewritten, glyphs, resources, Matrix{}, 0, scan.marks);
  scan.changed = scanner.scan(content, scan.content);
  scan.openSaves = scanner.openSaves();
  return scan;
}

}  // namespace wren::pdf
