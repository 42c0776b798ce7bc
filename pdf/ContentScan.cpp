#include "pdf/ContentScan.h"

#include <qpdf/Pl_String.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

namespace wren::pdf {

namespace {

constexpr int kMostFormDepth = 12;   // forms drawing forms; deeper ones are left as they are
constexpr std::size_t kMostSaves = 4096;  // q without Q beyond this is not followed

struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  // `m` applied first, then this: what `cm` does to the current matrix.
  Matrix after(const Matrix& m) const {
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

bool isPathOperator(std::string_view op) {
  return op == "m" || op == "l" || op == "c" || op == "v" || op == "y" || op == "h" || op == "re" || op == "W" ||
         op == "W*";
}

bool isPaintOperator(std::string_view op) {
  return op == "f" || op == "F" || op == "f*" || op == "B" || op == "B*" || op == "b" || op == "b*" || op == "S" ||
         op == "s" || op == "n";
}

bool isFillOnly(std::string_view op) { return op == "f" || op == "F" || op == "f*"; }

class Scanner : public QPDFObjectHandle::TokenFilter {
 public:
  Scanner(const std::set<Mark>& marks, std::set<QPDFObjGen>& rewritten, GlyphUse& glyphs, QPDFObjectHandle resources,
          Matrix matrix, int depth, std::vector<MarkBox>& found)
      : marks_(marks), rewritten_(rewritten), glyphs_(glyphs), resources_(resources), depth_(depth), found_(found) {
    state_.matrix = matrix;
  }

  int openSaves() const { return static_cast<int>(saved_.size()); }

  void handleToken(const QPDFTokenizer::Token& token) override {
    using T = QPDFTokenizer;
    switch (token.getType()) {
      case T::tt_word:
        handleOperator(token);
        return;
      case T::tt_integer:
      case T::tt_real:
        if (std::optional<double> value = readNumber(token.getValue())) numbers_.push_back(*value);
        break;
      case T::tt_name:
        name_ = token.getValue();
        break;
      case T::tt_string:
        strings_.push_back(token.getValue());
        break;
      default:
        break;
    }
    pending_ += token.getRawValue();
  }

  void handleEOF() override {
    // A path never painted, and anything after the last operator, stay as they were.
    write(path_);
    write(pending_);
    path_.clear();
    pending_.clear();
  }

 private:
  struct State {
    Matrix matrix;
    std::optional<Mark> fill;
    QPDFObjGen font;
    bool twoByteFont = false;
  };

  void handleOperator(const QPDFTokenizer::Token& token) {
    const std::string& op = token.getValue();
    std::string text = std::move(pending_);
    text += token.getRawValue();
    pending_.clear();
    if (isPathOperator(op)) {
      extendPath(op);
      path_ += text;
    } else if (isPaintOperator(op)) {
      if (isFillOnly(op) && state_.fill && havePath_) {
        found_.push_back({*state_.fill, pathBox_});
        path_.clear();  // the mark's background is left out
      } else {
        write(path_);
        write(text);
        path_.clear();
      }
      havePath_ = false;
    } else {
      write(path_);
      path_.clear();
      havePath_ = false;
      write(text);
      apply(op);
    }
    numbers_.clear();
    strings_.clear();
    name_.clear();
  }

  void addPoint(double x, double y) {
    double px = 0, py = 0;
    state_.matrix.apply(x, y, px, py);
    if (!havePath_) {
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
    auto channel = [](double v) { return static_cast<Mark>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
    const Mark mark = channel(r) << 16 | channel(g) << 8 | channel(b);
    if (!marks_.contains(mark)) return std::nullopt;
    return mark;
  }

  QPDFObjectHandle resource(const char* kind) {
    if (!resources_.isDictionary()) return QPDFObjectHandle::newNull();
    QPDFObjectHandle group = resources_.getKey(kind);
    if (!group.isDictionary() || name_.empty()) return QPDFObjectHandle::newNull();
    return group.getKey(name_);
  }

  void selectFont() {
    QPDFObjectHandle font = resource("/Font");
    state_.font = font.getObjGen();
    state_.twoByteFont = font.isDictionary() && font.getKey("/Subtype").isNameAndEquals("/Type0") &&
                         font.getKey("/Encoding").isNameAndEquals("/Identity-H") && font.isIndirect();
  }

  void countGlyphs() {
    if (!state_.twoByteFont) return;
    std::set<std::uint16_t>& used = glyphs_[state_.font];
    for (const std::string& s : strings_) {
      for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        used.insert(static_cast<std::uint16_t>(static_cast<unsigned char>(s[i]) << 8 | static_cast<unsigned char>(s[i + 1])));
      }
    }
  }

  void drawForm() {
    QPDFObjectHandle form = resource("/XObject");
    if (depth_ >= kMostFormDepth || !form.isStream()) return;
    QPDFObjectHandle dict = form.getDict();
    if (!dict.getKey("/Subtype").isNameAndEquals("/Form")) return;
    Matrix matrix = state_.matrix;
    if (std::optional<Matrix> own = readMatrix(dict.getKey("/Matrix"))) matrix = matrix.after(*own);
    QPDFObjectHandle formResources = dict.getKey("/Resources");
    if (!formResources.isDictionary()) formResources = resources_;
    const std::size_t before = found_.size();
    std::string content;
    Pl_String sink("form content", nullptr, content);
    Scanner inner(marks_, rewritten_, glyphs_, formResources, matrix, depth_ + 1, found_);
    QPDFPageObjectHelper(form).filterContents(&inner, &sink);
    if (found_.size() != before && form.isIndirect() && rewritten_.insert(form.getObjGen()).second) {
      form.replaceStreamData(content, QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
    }
  }

  const std::set<Mark>& marks_;
  std::set<QPDFObjGen>& rewritten_;
  GlyphUse& glyphs_;
  QPDFObjectHandle resources_;
  int depth_;
  std::vector<MarkBox>& found_;

  State state_;
  std::vector<State> saved_;
  std::string pending_;  // operands since the last operator, as written
  std::string path_;     // the path being built, as written
  Box pathBox_;
  bool havePath_ = false;
  std::vector<double> numbers_;
  std::vector<std::string> strings_;
  std::string name_;
};

}  // namespace

PageScan scanPage(QPDFObjectHandle page, const std::set<Mark>& marks, std::set<QPDFObjGen>& rewritten,
                  GlyphUse& glyphs) {
  PageScan scan;
  QPDFPageObjectHelper helper(page);
  QPDFObjectHandle resources = helper.getAttribute("/Resources", false);
  Pl_String sink("page content", nullptr, scan.content);
  Scanner scanner(marks, rewritten, glyphs, resources, Matrix{}, 0, scan.marks);
  helper.filterContents(&scanner, &sink);
  scan.openSaves = scanner.openSaves();
  return scan;
}

}  // namespace wren::pdf
