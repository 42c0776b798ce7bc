// The sample of real-world formulas (tests/samples/math.md) as the engine finds them: every
// formula is found, and each converts without an error.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "markdown/Model.h"
#include "math/Math.h"

namespace wren::md {
namespace {

// Owns a copy of the source text, because the parsed document in the test is a temporary that is
// gone once collecting is done.
struct Found {
  std::string latex;
  bool display;
};

// Recurses into children so that formulas inside emphasis or links are counted too.
void collect(Inlines inlines, std::vector<Found>& out) {
  for (const Inline& i : inlines) {
    if (i.kind == Inline::Kind::math) out.push_back({std::string(i.text()), i.displayMath()});
    collect(i.children(), out);
  }
}

// Asks every block for its list and table whatever its kind, so those accessors have to yield
// something empty for the other kinds.
void collect(Blocks blocks, std::vector<Found>& out) {
  for (const Block& b : blocks) {
    collect(b.inlines(), out);
    collect(b.children(), out);
    for (const MarkdownListItem& item : b.list().items) collect(item.blocks(), out);
    for (const TableCell& cell : b.table().header) collect(cell, out);
    for (const TableRow& row : b.table().rows)
      for (const TableCell& cell : row) collect(cell, out);
    // A math block carries its source as block text, not as an inline, so it is added here and
    // counts as a display.
    if (b.kind == Block::Kind::math) out.push_back({std::string(b.text()), true});
  }
}

TEST(MathSample, EveryFormulaConvertsWithoutErrors) {
  // The test fails, rather than being skipped, if the variable is not set.
  const char* root = std::getenv("WREN_SOURCE_DIR");
  ASSERT_NE(root, nullptr);
  std::ifstream file(std::filesystem::path(root) / "tests/samples/math.md", std::ios::binary);
  ASSERT_TRUE(file) << "tests/samples/math.md";
  // The extra parentheses keep this from being parsed as a function declaration.
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<Found> formulas;
  collect(Markdown::parse(std::move(text)).blocks(), formulas);

  // Fifty named formulas, three in the table, one in a heading, three in the last paragraph.
  EXPECT_EQ(formulas.size(), 57u);
  std::size_t displays = 0;
  for (const Found& f : formulas) {
    const math::Formula formula = math::parse(f.latex);
    EXPECT_FALSE(math::hasErrors(formula)) << f.latex;
    // Converted in the mode in which it was found.
    const std::string mathml = math::toMathML(formula, f.display ? math::Display::Block : math::Display::Inline);
    EXPECT_EQ(mathml.find("<merror"), std::string::npos) << f.latex;
    // Adds 1 for each display, which leaves 57 - 35 = 22 inline formulas.
    displays += f.display;
  }
  EXPECT_EQ(displays, 35u) << "every formula written on lines of its own is a display";
}

}  // namespace
}  // namespace wren::md
