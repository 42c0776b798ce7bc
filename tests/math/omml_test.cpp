// LaTeX to Office Math: the elements Word builds each construct from, read back as XML.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "math/Math.h"
#include "tests/math/OmmlSkeleton.h"

namespace wren::math {
namespace {

using testing::ommlSkeleton;

// The skeleton inside <m:oMath>.
std::string omml(const std::string& latex) {
  // A skeleton with no value means the output did not read back as XML. The raw XML is then
  // returned as text, so the comparison fails with the offending output in its message instead of
  // a dereference of an empty optional.
  const auto skeleton = ommlSkeleton(toOMML(parse(latex), Display::Inline));
  if (!skeleton) return "not well-formed: " + toOMML(parse(latex), Display::Inline);
  // Inline output starts with this wrapper, so a skeleton beginning oMathPara( would be reported
  // as unexpected. The prefix test comes before back(), which therefore never sees an empty
  // string.
  const std::string prefix = "oMath(";
  if (skeleton->rfind(prefix, 0) != 0 || skeleton->back() != ')') return "unexpected: " + *skeleton;
  // Takes off the prefix and the closing parenthesis: oMath("x") has 10 characters, so substr(6,
  // 3) leaves the quoted x. The oMath() of an empty formula gives an empty string.
  return skeleton->substr(prefix.size(), skeleton->size() - prefix.size() - 1);
}

// In a skeleton an element's properties stand in braces and its children in parentheses, with run
// text in quotes. Marks before the quote belong to the run: p on upright math, n on plain text and
// on errors, #RRGGBB for a colour.
struct Case {
  std::string latex;
  std::string skeleton;
};

// EXPECT_EQ lets the remaining cases run after a mismatch, and the streamed LaTeX tells which row
// of the table failed.
void expectCases(const std::vector<Case>& cases) {
  for (const auto& c : cases) EXPECT_EQ(omml(c.latex), c.skeleton) << c.latex;
}

// These compare the optional itself with a string, so output that is not well-formed fails here
// too. Block display wraps the same oMath in oMathPara, and empty input still yields the oMath
// element.
TEST(OMML, InlineAndBlock) {
  EXPECT_EQ(ommlSkeleton(toOMML(parse("x"), Display::Inline)), "oMath(\"x\")");
  EXPECT_EQ(ommlSkeleton(toOMML(parse("x"), Display::Block)), "oMathPara(oMath(\"x\"))");
  EXPECT_EQ(ommlSkeleton(toOMML(parse(""), Display::Inline)), "oMath()");
}

// Text changes on its way into a run: a typed hyphen becomes the minus sign, the trailing space of
// \text a no-break space, and \quad and \, space characters in runs of their own.
TEST(OMML, RunsAndTheirStyles) {
  // Colour is carried by each run. \color lasts to the end of its group, so in the braced case the
  // exponent outside stays uncoloured. An unknown command becomes an n run of its own source, and
  // what follows it still converts.
  expectCases({
      {"x+1", "\"x\" \"+\" \"1\""},
      {"a-b", "\"a\" \"−\" \"b\""},
      // Word italicises single letters itself; upright ones say so.
      {"\\mathrm{d}x \\Gamma \\mathrm{max}", "p\"d\" \"x\" p\"Γ\" p\"max\""},
      {"\\mathbb{R} \\mathbf{v}", "\"ℝ\" \"𝐯\""},
      {"\\text{if } x", "n\"if\u00A0\" \"x\""},
      {"\\color{red} x + y", "#FF0000\"x\" #FF0000\"+\" #FF0000\"y\""},
      {"{\\color{blue} x}^2", "sSup(e(#0000FF\"x\") sup(\"2\"))"},
      {"a\\quad b\\,c", "\"a\" \"\u2003\" \"b\" \"\u2006\" \"c\""},
      {"\\foo + \\frac{", "n\"\\foo\" \"+\" n\"\\frac{\""},
      {"a < b \\& c", "\"a\" \"<\" \"b\" \"&\" \"c\""},
  });
}

// An absent part keeps its element: a plain \sqrt has an empty deg hidden by degHide=1. A
// subscript and a superscript on one base make a single sSubSup rather than one script nested in
// the other.
TEST(OMML, FractionsScriptsAndRoots) {
  // \binom and \atop share the bar-less fraction; \binom adds a delimiter around it, without the
  // grow=0 that typed parentheses get.
  expectCases({
      {"\\frac{a}{b}", "f(num(\"a\") den(\"b\"))"},
      {"\\frac{a+b}{2}", "f(num(\"a\" \"+\" \"b\") den(\"2\"))"},
      {"{a \\atop b}", "f{type=noBar}(num(\"a\") den(\"b\"))"},
      {"\\binom{n}{k}", "d{begChr=( endChr=)}(e(f{type=noBar}(num(\"n\") den(\"k\"))))"},
      {"x^2", "sSup(e(\"x\") sup(\"2\"))"},
      {"x_i", "sSub(e(\"x\") sub(\"i\"))"},
      {"x_i^2", "sSubSup(e(\"x\") sub(\"i\") sup(\"2\"))"},
      {"x'", "sSup(e(\"x\") sup(\"′\"))"},
      {"x^{a+b}", "sSup(e(\"x\") sup(\"a\" \"+\" \"b\"))"},
      {"\\sqrt{x}", "rad{degHide=1}(deg() e(\"x\"))"},
      {"\\sqrt[3]{x+1}", "rad(deg(\"3\") e(\"x\" \"+\" \"1\"))"},
  });
}

// A missing limit leaves an empty sub or sup with subHide or supHide set to 1. Sums and products
// put limits under and over, integrals beside the sign, unless \limits moves them.
TEST(OMML, LargeOperatorsTakeTheirOperand) {
  // In the \int_0^1 case the operand collects f, the parenthesised x, the thin space, d and x,
  // then stops at the equals sign, which stays outside the nary. With nothing to take, e is left
  // empty.
  expectCases({
      {"\\sum_{i=1}^n i^2",
       "nary{chr=∑ limLoc=undOvr}(sub(\"i\" \"=\" \"1\") sup(\"n\") e(sSup(e(\"i\") sup(\"2\"))))"},
      {"\\sum x", "nary{chr=∑ limLoc=undOvr subHide=1 supHide=1}(sub() sup() e(\"x\"))"},
      {"\\prod_{k} a_k",
       "nary{chr=∏ limLoc=undOvr supHide=1}(sub(\"k\") sup() e(sSub(e(\"a\") sub(\"k\"))))"},
      // The operand runs to the next relation or binary operator at its level.
      {"\\int_0^1 f(x)\\,dx = 1",
       "nary{chr=∫ limLoc=subSup}(sub(\"0\") sup(\"1\") e(\"f\" d{begChr=( endChr=) grow=0}(e(\"x\")) \"\u2006\" \"d\" \"x\")) \"=\" \"1\""},
      {"\\sum_i a_i + \\sum_j b_j",
       "nary{chr=∑ limLoc=undOvr supHide=1}(sub(\"i\") sup() e(sSub(e(\"a\") sub(\"i\")))) \"+\" nary{chr=∑ limLoc=undOvr supHide=1}(sub(\"j\") sup() e(sSub(e(\"b\") sub(\"j\"))))"},
      // Parentheses count as one term, so a comma inside them stops nothing.
      {"\\sum_i f(a, b), c",
       "nary{chr=∑ limLoc=undOvr supHide=1}(sub(\"i\") sup() e(\"f\" d{begChr=( endChr=) grow=0}(e(\"a\" \",\" \"b\")))) \",\" \"c\""},
      {"\\sum_i \\sum_j a_{ij}",
       "nary{chr=∑ limLoc=undOvr supHide=1}(sub(\"i\") sup() e(nary{chr=∑ limLoc=undOvr supHide=1}(sub(\"j\") sup() e(sSub(e(\"a\") sub(\"i\" \"j\"))))))"},
      {"\\int\\limits_a^b", "nary{chr=∫ limLoc=undOvr}(sub(\"a\") sup(\"b\") e())"},
      {"\\oint_C \\mathbf{F}", "nary{chr=∮ limLoc=subSup supHide=1}(sub(\"C\") sup() e(\"𝐅\"))"},
      {"(\\sum_i x_i)",
       "d{begChr=( endChr=) grow=0}(e(nary{chr=∑ limLoc=undOvr supHide=1}(sub(\"i\") sup() e(sSub(e(\"x\") sub(\"i\"))))))"},
  });
}

// Scripts and limits on the name go inside fName, so \sin^2 squares the name and not its argument.
TEST(OMML, FunctionsTakeTheirArgument) {
  // A second function ends an argument that already holds something, as in \sin x \cos y, but
  // becomes the argument when it comes first, as in \sin\cos x. A relation straight after the name
  // leaves e empty.
  expectCases({
      {"\\sin x", "func(fName(p\"sin\") e(\"x\"))"},
      {"\\sin 2x + 1", "func(fName(p\"sin\") e(\"2\" \"x\")) \"+\" \"1\""},
      {"\\sin(x+1) + 1",
       "func(fName(p\"sin\") e(d{begChr=( endChr=) grow=0}(e(\"x\" \"+\" \"1\")))) \"+\" \"1\""},
      {"\\sin x \\cos y", "func(fName(p\"sin\") e(\"x\")) func(fName(p\"cos\") e(\"y\"))"},
      {"\\sin\\cos x", "func(fName(p\"sin\") e(func(fName(p\"cos\") e(\"x\"))))"},
      {"\\log_2 n", "func(fName(sSub(e(p\"log\") sub(\"2\"))) e(\"n\"))"},
      {"\\sin^2\\theta", "func(fName(sSup(e(p\"sin\") sup(\"2\"))) e(\"θ\"))"},
      {"\\lim_{x\\to 0} f(x)",
       "func(fName(limLow(e(p\"lim\") lim(\"x\" \"→\" \"0\"))) e(\"f\" d{begChr=( endChr=) grow=0}(e(\"x\"))))"},
      {"\\max = 1", "func(fName(p\"max\") e()) \"=\" \"1\""},
      {"\\operatorname{sgn} x", "func(fName(p\"sgn\") e(\"x\"))"},
  });
}

// \middle splits the content into several e elements and sets sepChr. A dot gives an empty begChr,
// and a script after \right takes the whole delimiter as its base. \big makes ordinary runs, not a
// delimiter object.
TEST(OMML, Delimiters) {
  expectCases({
      {"\\left( x \\right)", "d{begChr=( endChr=)}(e(\"x\"))"},
      {"\\left[ \\frac ab \\right]", "d{begChr=[ endChr=]}(e(f(num(\"a\") den(\"b\"))))"},
      {"\\left\\{ x \\middle| y \\right\\}", "d{begChr={ sepChr=| endChr=}}(e(\"x\") e(\"y\"))"},
      {"\\left. x \\right|_0", "sSub(e(d{begChr= endChr=|}(e(\"x\"))) sub(\"0\"))"},
      {"\\left\\langle a \\right\\rangle", "d{begChr=⟨ endChr=⟩}(e(\"a\"))"},
      {"\\big( x \\big)", "\"(\" \"x\" \")\""},
  });
}

TEST(OMML, DelimitersThatPairUpAreDelimiterObjects) {
  // Typed delimiters carry grow=0, which tells them apart from the \left and \right pairs above.
  const std::string paren = "d{begChr=( endChr=) grow=0}";
  // Different brackets may pair, as in [0, 1). A bar opens and closes with the same character, so
  // |a| + |b| must come out as two pairs side by side, while a lone bar within parentheses stays a
  // run.
  expectCases({
      {"f(x)", "\"f\" " + paren + "(e(\"x\"))"},
      {"(x+y)^n", "sSup(e(" + paren + "(e(\"x\" \"+\" \"y\"))) sup(\"n\"))"},
      {"(a)_i^2", "sSubSup(e(" + paren + "(e(\"a\"))) sub(\"i\") sup(\"2\"))"},
      {"[0, 1)", "d{begChr=[ endChr=) grow=0}(e(\"0\" \",\" \"1\"))"},
      {"((a))", paren + "(e(" + paren + "(e(\"a\"))))"},
      {"|x| < 1", "d{begChr=| endChr=| grow=0}(e(\"x\")) \"<\" \"1\""},
      {"\\|v\\|^2", "sSup(e(d{begChr=‖ endChr=‖ grow=0}(e(\"v\"))) sup(\"2\"))"},
      {"|a| + |b|",
       "d{begChr=| endChr=| grow=0}(e(\"a\")) \"+\" d{begChr=| endChr=| grow=0}(e(\"b\"))"},
      // What does not pair stays as written.
      {"(x", "\"(\" \"x\""},
      {"x)", "\"x\" \")\""},
      {"(a|b)", paren + "(e(\"a\" \"|\" \"b\"))"},
  });
}

// mcs lists column counts with their alignment, merging equal neighbours: two centred columns read
// 2center, while lcr reads 1left,1center,1right.
TEST(OMML, Matrices) {
  const std::string abcd = "mr(e(\"a\") e(\"b\")) mr(e(\"c\") e(\"d\"))";
  // In aligned, the cell that opens with a relation starts with a zero-width space. Single-column
  // stacks, from gathered, \substack or a bare line break, become eqArr instead of m.
  expectCases({
      {"\\begin{matrix} a & b \\\\ c & d \\end{matrix}", "m{mcs=2center}(" + abcd + ")"},
      {"\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}",
       "d{begChr=( endChr=)}(e(m{mcs=2center}(" + abcd + ")))"},
      {"\\begin{bmatrix} a & b \\\\ c & d \\end{bmatrix}",
       "d{begChr=[ endChr=]}(e(m{mcs=2center}(" + abcd + ")))"},
      {"\\begin{vmatrix} a & b \\\\ c & d \\end{vmatrix}",
       "d{begChr=| endChr=|}(e(m{mcs=2center}(" + abcd + ")))"},
      // Every row has a cell in every column.
      {"\\begin{matrix} a & b \\\\ c \\end{matrix}",
       "m{mcs=2center}(mr(e(\"a\") e(\"b\")) mr(e(\"c\") e()))"},
      {"\\begin{cases} 1 & x > 0 \\\\ 0 & \\text{else} \\end{cases}",
       "d{begChr={ endChr=}(e(m{mcs=2left}(mr(e(\"1\") e(\"x\" \">\" \"0\")) mr(e(\"0\") e(n\"else\")))))"},
      {"\\begin{aligned} a &= b \\\\ c &= d \\end{aligned}",
       "m{mcs=1right,1left}(mr(e(\"a\") e(\"\u200B\" \"=\" \"b\")) mr(e(\"c\") e(\"\u200B\" \"=\" \"d\")))"},
      {"\\begin{array}{lcr} a & b & c \\end{array}",
       "m{mcs=1left,1center,1right}(mr(e(\"a\") e(\"b\") e(\"c\")))"},
      {"\\begin{gathered} a \\\\ b \\end{gathered}", "eqArr(e(\"a\") e(\"b\"))"},
      {"a \\\\ b", "eqArr(e(\"a\") e(\"b\"))"},
      {"\\sum_{\\substack{i<n \\\\ j<m}} a",
       "nary{chr=∑ limLoc=undOvr supHide=1}(sub(eqArr(e(\"i\" \"<\" \"n\") e(\"j\" \"<\" \"m\"))) sup() e(\"a\"))"},
  });
}

// \bar is an accent with a combining character, while \overline is a bar element. A label on a
// brace becomes a limit around the groupChr, not a script.
TEST(OMML, AccentsBarsAndBraces) {
  // groupChr's vertJc is opposite to its pos. With two labels on an arrow, the lower limit is
  // built first and the upper one wraps it.
  expectCases({
      {"\\hat x", "acc{chr=\u0302}(e(\"x\"))"},
      {"\\widehat{xy}", "acc{chr=\u0302}(e(\"x\" \"y\"))"},
      {"\\bar x \\vec v \\dot x \\ddot x \\tilde x",
       "acc{chr=\u0305}(e(\"x\")) acc{chr=\u20D7}(e(\"v\")) acc{chr=\u0307}(e(\"x\")) acc{chr=\u0308}(e(\"x\")) acc{chr=\u0303}(e(\"x\"))"},
      {"\\overline{AB}", "bar{pos=top}(e(\"A\" \"B\"))"},
      {"\\underline{x}", "bar{pos=bot}(e(\"x\"))"},
      {"\\overrightarrow{AB}", "groupChr{chr=→ pos=top vertJc=bot}(e(\"A\" \"B\"))"},
      {"\\overbrace{a+b}^{n}",
       "limUpp(e(groupChr{chr=⏞ pos=top vertJc=bot}(e(\"a\" \"+\" \"b\"))) lim(\"n\"))"},
      {"\\underbrace{a+b}_{n}",
       "limLow(e(groupChr{chr=⏟ pos=bot vertJc=top}(e(\"a\" \"+\" \"b\"))) lim(\"n\"))"},
      {"\\overset{!}{=}", "limUpp(e(\"=\") lim(\"!\"))"},
      {"\\underset{x}{y}", "limLow(e(\"y\") lim(\"x\"))"},
      {"\\xleftarrow[a]{b}",
       "limUpp(e(limLow(e(\"←\") lim(\"\u2005\" \"a\" \"\u2005\"))) lim(\"\u2005\" \"b\" \"\u2005\"))"},
  });
}

// The phantoms differ in which dimensions they zero: the width for \vphantom, ascent and descent
// for \hphantom.
TEST(OMML, BoxesPhantomsAndErrors) {
  // An error keeps its source as an n run. In x^2^3 the first exponent survives and just ^3 is the
  // error; an unknown environment takes the rest of the input with it.
  expectCases({
      {"\\boxed{x}", "borderBox(e(\"x\"))"},
      {"\\phantom{x}", "phant{show=0}(e(\"x\"))"},
      {"\\vphantom{x}", "phant{show=0 zeroWid=1}(e(\"x\"))"},
      {"\\hphantom{x}", "phant{show=0 zeroAsc=1 zeroDesc=1}(e(\"x\"))"},
      {"\\frac{a}", "n\"\\frac{a}\""},
      {"x^2^3", "sSup(e(\"x\") sup(\"2\")) n\"^3\""},
      {"\\begin{foo} x", "n\"\\begin{foo} x\""},
  });
}

}  // namespace
}  // namespace wren::math
