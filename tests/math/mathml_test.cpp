// LaTeX to MathML Core, construct by construct: what each becomes inside the formula's
// outer <mrow>.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "math/Math.h"
#include "tests/math/MathTestSupport.h"

namespace wren::math {
namespace {

using testing::mathmlBody;

// Pairs a piece of LaTeX with the exact MathML expected for it; most tests here are lists of such
// pairs handed to expectCases, which converts each one through mathmlBody and compares strings.
// The comparison is textual, so attribute order, character references and the presence of an mrow
// all count. The last few tests call toMathML themselves, because they check what lies around the
// body: the math element, its display attribute and the annotation that keeps the source.
struct Case {
  // Backslashes are doubled for C++, so the four in a matrix row reach the parser as two, which is
  // a TeX row break.
  std::string latex;
  // Serialised form, not a tree: markup that renders the same but orders its attributes
  // differently does not match.
  std::string mathml;
};

// Rows are independent of each other: each is parsed afresh, and a mismatch does not stop the
// rest.
void expectCases(const std::vector<Case>& cases) {
  // The LaTeX is streamed into the failure message because the loop gives the same source position
  // for each row.
  for (const auto& c : cases) EXPECT_EQ(mathmlBody(c.latex), c.mathml) << c.latex;
}

// A number takes one decimal point at most, so 1.2.3 splits into 1.2, a point and 3, while a space
// between digits is dropped and 1 000 becomes one number. Hyphen and asterisk are replaced by the
// mathematical signs U+2212 and U+2217. Parentheses carry stretchy="false" because MathML
// stretches them by default, and TeX grows a delimiter only when told to with \left or \right.
TEST(MathML, LettersNumbersAndOperators) {
  // Whether a minus is a sign depends on what stands before it. In a-b it has a left operand and
  // carries no attributes, so the renderer's operator spacing applies. At the start, after the
  // relation in a=-b and after the parenthesis in (+1) there is no operand, so lspace and rspace
  // are set to 0. The slash and the single bars are also set without space, although they are
  // operators.
  expectCases({
      {"x", "<mi>x</mi>"},
      {"xy", "<mi>x</mi><mi>y</mi>"},
      {"12.5+3", "<mn>12.5</mn><mo>+</mo><mn>3</mn>"},
      {".5", "<mn>.5</mn>"},
      {"1.2.3", "<mn>1.2</mn><mo lspace=\"0\" rspace=\"0\">.</mo><mn>3</mn>"},
      {"1 000", "<mn>1000</mn>"},
      {"a-b", "<mi>a</mi><mo>−</mo><mi>b</mi>"},
      {"a*b", "<mi>a</mi><mo>∗</mo><mi>b</mi>"},
      // Signs are spaced as ordinary symbols, as TeX does.
      {"-a", "<mo lspace=\"0\" rspace=\"0\">−</mo><mi>a</mi>"},
      {"a=-b", "<mi>a</mi><mo>=</mo><mo lspace=\"0\" rspace=\"0\">−</mo><mi>b</mi>"},
      {"(+1)",
       "<mo stretchy=\"false\">(</mo><mo lspace=\"0\" rspace=\"0\">+</mo><mn>1</mn>"
       "<mo stretchy=\"false\">)</mo>"},
      {"a \\cdot b \\times c \\div d \\pm e",
       "<mi>a</mi><mo>⋅</mo><mi>b</mi><mo>×</mo><mi>c</mi><mo>÷</mo><mi>d</mi><mo>±</mo><mi>e</mi>"},
      {"a<b>c", "<mi>a</mi><mo>&lt;</mo><mi>b</mi><mo>&gt;</mo><mi>c</mi>"},
      {"f: A", "<mi>f</mi><mo>:</mo><mi>A</mi>"},
      {"x, y; z", "<mi>x</mi><mo>,</mo><mi>y</mi><mo>;</mo><mi>z</mi>"},
      {"n!", "<mi>n</mi><mo stretchy=\"false\">!</mo>"},
      {"a/b", "<mi>a</mi><mo lspace=\"0\" rspace=\"0\">/</mo><mi>b</mi>"},
      {"|x|",
       "<mo stretchy=\"false\" lspace=\"0\" rspace=\"0\">|</mo><mi>x</mi>"
       "<mo stretchy=\"false\" lspace=\"0\" rspace=\"0\">|</mo>"},
      {"α ≤ β", "<mi>α</mi><mo>≤</mo><mi>β</mi>"},
      {"Γ", "<mi mathvariant=\"normal\">Γ</mi>"},
  });
}

// An mi holding one character is shown in italics by default, which suits the small letters;
// upright capitals therefore need mathvariant="normal". Watch the look-alike pairs: \epsilon gives
// U+03F5 and \varepsilon U+03B5, and \phi gives U+03D5 while \varphi gives U+03C6. They are easily
// swapped in a symbol table, and some fonts hide the difference.
TEST(MathML, GreekLetters) {
  // The commands are run together without spaces, so these rows also show that a command name ends
  // at the next backslash. Each letter must get its own mi: several letters in one mi would be
  // read as a single upright name.
  expectCases({
      {"\\alpha\\beta\\gamma\\delta\\epsilon\\zeta\\eta\\theta\\iota\\kappa\\lambda\\mu",
       "<mi>α</mi><mi>β</mi><mi>γ</mi><mi>δ</mi><mi>ϵ</mi><mi>ζ</mi><mi>η</mi><mi>θ</mi><mi>ι</mi>"
       "<mi>κ</mi><mi>λ</mi><mi>μ</mi>"},
      {"\\nu\\xi\\omicron\\pi\\rho\\sigma\\tau\\upsilon\\phi\\chi\\psi\\omega",
       "<mi>ν</mi><mi>ξ</mi><mi>ο</mi><mi>π</mi><mi>ρ</mi><mi>σ</mi><mi>τ</mi><mi>υ</mi><mi>ϕ</mi>"
       "<mi>χ</mi><mi>ψ</mi><mi>ω</mi>"},
      {"\\varepsilon\\vartheta\\varkappa\\varpi\\varrho\\varsigma\\varphi",
       "<mi>ε</mi><mi>ϑ</mi><mi>ϰ</mi><mi>ϖ</mi><mi>ϱ</mi><mi>ς</mi><mi>φ</mi>"},
      // Capitals are upright in TeX unless \var… asks for italic.
      {"\\Gamma\\Delta\\Theta\\Lambda\\Xi\\Pi",
       "<mi mathvariant=\"normal\">Γ</mi><mi mathvariant=\"normal\">Δ</mi>"
       "<mi mathvariant=\"normal\">Θ</mi><mi mathvariant=\"normal\">Λ</mi>"
       "<mi mathvariant=\"normal\">Ξ</mi><mi mathvariant=\"normal\">Π</mi>"},
      {"\\Sigma\\Upsilon\\Phi\\Psi\\Omega",
       "<mi mathvariant=\"normal\">Σ</mi><mi mathvariant=\"normal\">Υ</mi>"
       "<mi mathvariant=\"normal\">Φ</mi><mi mathvariant=\"normal\">Ψ</mi>"
       "<mi mathvariant=\"normal\">Ω</mi>"},
      {"\\varGamma\\varOmega", "<mi>Γ</mi><mi>Ω</mi>"},
  });
}

// The element and its attributes follow the TeX class of the symbol. Letter-like symbols such as
// \infty become mi, relations and binary operators become a plain mo with the renderer's own
// spacing, and \forall, \exists and \neg become an mo with zero spacing, since TeX treats them as
// ordinary symbols. Brackets written without \left or \right keep their natural size through
// stretchy="false".
TEST(MathML, Symbols) {
  // \ldots and \cdots each stand for a fixed character, but \dots is settled by its neighbours:
  // the plus signs in a+\dots+b give U+22EF and the commas in a,\dots,b give U+2026. In the last
  // row the ampersand comes out as a character reference, since a bare one would break the XML.
  expectCases({
      {"\\infty\\partial\\emptyset\\aleph\\hbar\\ell",
       "<mi>∞</mi><mi>∂</mi><mi>∅</mi><mi>ℵ</mi><mi>ℏ</mi><mi>ℓ</mi>"},
      {"\\nabla f", "<mi mathvariant=\"normal\">∇</mi><mi>f</mi>"},
      {"\\forall x \\exists y \\neg p",
       "<mo lspace=\"0\" rspace=\"0\">∀</mo><mi>x</mi><mo lspace=\"0\" rspace=\"0\">∃</mo>"
       "<mi>y</mi><mo lspace=\"0\" rspace=\"0\">¬</mo><mi>p</mi>"},
      {"a \\leq b \\geq c \\neq d \\approx e \\equiv f \\sim g \\simeq h \\cong i \\propto j",
       "<mi>a</mi><mo>≤</mo><mi>b</mi><mo>≥</mo><mi>c</mi><mo>≠</mo><mi>d</mi><mo>≈</mo><mi>e</mi>"
       "<mo>≡</mo><mi>f</mi><mo>∼</mo><mi>g</mi><mo>≃</mo><mi>h</mi><mo>≅</mo><mi>i</mi><mo>∝</mo>"
       "<mi>j</mi>"},
      {"A \\subset B \\subseteq C \\cup D \\cap E \\setminus F \\in G \\notin H",
       "<mi>A</mi><mo>⊂</mo><mi>B</mi><mo>⊆</mo><mi>C</mi><mo>∪</mo><mi>D</mi><mo>∩</mo><mi>E</mi>"
       "<mo>∖</mo><mi>F</mi><mo>∈</mo><mi>G</mi><mo>∉</mo><mi>H</mi>"},
      {"p \\land q \\lor r \\implies s \\iff t",
       "<mi>p</mi><mo>∧</mo><mi>q</mi><mo>∨</mo><mi>r</mi><mo>⟹</mo><mi>s</mi><mo>⟺</mo><mi>t</mi>"},
      {"a \\to b \\gets c \\mapsto d \\hookrightarrow e \\Rightarrow f \\Longleftarrow g "
       "\\longleftrightarrow h",
       "<mi>a</mi><mo>→</mo><mi>b</mi><mo>←</mo><mi>c</mi><mo>↦</mo><mi>d</mi><mo>↪</mo><mi>e</mi>"
       "<mo>⇒</mo><mi>f</mi><mo>⟸</mo><mi>g</mi><mo>⟷</mo><mi>h</mi>"},
      {"\\ldots\\cdots\\vdots\\ddots",
       "<mo lspace=\"0\" rspace=\"0\">…</mo><mo lspace=\"0\" rspace=\"0\">⋯</mo>"
       "<mo lspace=\"0\" rspace=\"0\">⋮</mo><mo lspace=\"0\" rspace=\"0\">⋱</mo>"},
      // \dots is centred between operators, low between commas.
      {"a+\\dots+b",
       "<mi>a</mi><mo>+</mo><mo lspace=\"0\" rspace=\"0\">⋯</mo><mo>+</mo><mi>b</mi>"},
      {"a,\\dots,b",
       "<mi>a</mi><mo>,</mo><mo lspace=\"0\" rspace=\"0\">…</mo><mo>,</mo><mi>b</mi>"},
      {"\\langle x \\rangle \\lfloor y \\rfloor \\lceil z \\rceil",
       "<mo stretchy=\"false\">⟨</mo><mi>x</mi><mo stretchy=\"false\">⟩</mo>"
       "<mo stretchy=\"false\">⌊</mo><mi>y</mi><mo stretchy=\"false\">⌋</mo>"
       "<mo stretchy=\"false\">⌈</mo><mi>z</mi><mo stretchy=\"false\">⌉</mo>"},
      {"\\{ x \\}", "<mo stretchy=\"false\">{</mo><mi>x</mi><mo stretchy=\"false\">}</mo>"},
      {"\\| x \\|",
       "<mo stretchy=\"false\" lspace=\"0\" rspace=\"0\">‖</mo><mi>x</mi>"
       "<mo stretchy=\"false\" lspace=\"0\" rspace=\"0\">‖</mo>"},
      {"\\$ \\% \\& \\# \\_", "<mi>$</mi><mi>%</mi><mi>&amp;</mi><mi>#</mi><mi>_</mi>"},
  });
}

// A function name is followed by the invisible operator U+2061, which ties it to its argument. Its
// rspace supplies the thin space of \sin x and is left off before a parenthesis. When nothing
// follows, the operator is missing too: in \sup\inf\max\min the first three names have one and the
// last has none. Scripts bind to the name first, so \sin^2 x has the operator after the whole
// msup.
TEST(MathML, FunctionNames) {
  // A name is an mi until it takes limits. Bare \max stays an mi, but in \max_x it becomes an mo,
  // because movablelimits works only on operators; the zero lspace and rspace then cancel the
  // spacing an mo would bring. \log_2 sets its script beside the name and so remains an mi. The
  // one-letter \operatorname{d} needs mathvariant="normal" to be upright, while sgn is upright by
  // having several letters.
  expectCases({
      {"\\sin x", "<mi>sin</mi><mo rspace=\"0.167em\">&#x2061;</mo><mi>x</mi>"},
      // No space before a parenthesis.
      {"\\cos(x)",
       "<mi>cos</mi><mo>&#x2061;</mo><mo stretchy=\"false\">(</mo><mi>x</mi>"
       "<mo stretchy=\"false\">)</mo>"},
      {"\\tan\\theta", "<mi>tan</mi><mo rspace=\"0.167em\">&#x2061;</mo><mi>θ</mi>"},
      {"\\sin^2 x",
       "<msup><mi>sin</mi><mn>2</mn></msup><mo rspace=\"0.167em\">&#x2061;</mo><mi>x</mi>"},
      {"\\log_2 n",
       "<msub><mi>log</mi><mn>2</mn></msub><mo rspace=\"0.167em\">&#x2061;</mo><mi>n</mi>"},
      {"\\ln\\exp\\det\\dim\\ker\\arg\\deg\\gcd\\Pr",
       "<mi>ln</mi><mo rspace=\"0.167em\">&#x2061;</mo><mi>exp</mi>"
       "<mo rspace=\"0.167em\">&#x2061;</mo><mi>det</mi><mo rspace=\"0.167em\">&#x2061;</mo>"
       "<mi>dim</mi><mo rspace=\"0.167em\">&#x2061;</mo><mi>ker</mi>"
       "<mo rspace=\"0.167em\">&#x2061;</mo><mi>arg</mi><mo rspace=\"0.167em\">&#x2061;</mo>"
       "<mi>deg</mi><mo rspace=\"0.167em\">&#x2061;</mo><mi>gcd</mi>"
       "<mo rspace=\"0.167em\">&#x2061;</mo><mi>Pr</mi>"},
      {"\\sup\\inf\\max\\min",
       "<mi>sup</mi><mo rspace=\"0.167em\">&#x2061;</mo><mi>inf</mi>"
       "<mo rspace=\"0.167em\">&#x2061;</mo><mi>max</mi><mo rspace=\"0.167em\">&#x2061;</mo>"
       "<mi>min</mi>"},
      // With limits the name becomes an operator that can move them aside in inline style.
      {"\\lim_{n\\to\\infty} a_n",
       "<munder><mo movablelimits=\"true\" lspace=\"0\" rspace=\"0\">lim</mo><mrow><mi>n</mi>"
       "<mo>→</mo><mi>∞</mi></mrow></munder><mo rspace=\"0.167em\">&#x2061;</mo><msub><mi>a</mi>"
       "<mi>n</mi></msub>"},
      {"\\max_x f",
       "<munder><mo movablelimits=\"true\" lspace=\"0\" rspace=\"0\">max</mo><mi>x</mi></munder>"
       "<mo rspace=\"0.167em\">&#x2061;</mo><mi>f</mi>"},
      {"\\limsup_n",
       "<munder><mo movablelimits=\"true\" lspace=\"0\" rspace=\"0\">lim\u2009sup</mo><mi>n</mi>"
       "</munder>"},
      {"\\operatorname{sgn} x", "<mi>sgn</mi><mo rspace=\"0.167em\">&#x2061;</mo><mi>x</mi>"},
      {"\\operatorname{arg\\,max}", "<mi>arg\u2009max</mi>"},
      {"\\operatorname*{argmax}_x f",
       "<munder><mo movablelimits=\"true\" lspace=\"0\" rspace=\"0\">argmax</mo><mi>x</mi></munder>"
       "<mo rspace=\"0.167em\">&#x2061;</mo><mi>f</mi>"},
      {"\\operatorname{d}", "<mi mathvariant=\"normal\">d</mi>"},
  });
}

// Script elements have a fixed number of children in a fixed order: base, then lower, then upper.
// So x_i^2 and x^2_i give the same msubsup, a missing base is filled by an empty mrow, and a
// script of several parts is wrapped in one mrow, while a single part such as the 12 in x^{12} is
// not. In {}_a^b X the scripts belong to the empty group, not to the X after it.
TEST(MathML, ScriptsAndLimits) {
  // movablelimits="true" appears when limits come from the operator's own default, as in
  // \sum_{i=1}^n, and lets inline style move them to the side. An explicit \limits leaves it out
  // so that the limits stay above and below, even when the command comes between the scripts as in
  // \sum_i\limits^n. Apostrophes in a row merge into one character, two giving U+2033, but
  // \prime\prime stays two characters. A superscript after a prime shares its script, so f'^2
  // raises the prime and the 2 together.
  expectCases({
      {"x^2", "<msup><mi>x</mi><mn>2</mn></msup>"},
      {"x_i", "<msub><mi>x</mi><mi>i</mi></msub>"},
      {"x_i^2", "<msubsup><mi>x</mi><mi>i</mi><mn>2</mn></msubsup>"},
      {"x^2_i", "<msubsup><mi>x</mi><mi>i</mi><mn>2</mn></msubsup>"},
      {"x^{12}", "<msup><mi>x</mi><mn>12</mn></msup>"},
      // A script without braces is one token.
      {"x^12", "<msup><mi>x</mi><mn>1</mn></msup><mn>2</mn>"},
      {"x^{y^z}", "<msup><mi>x</mi><msup><mi>y</mi><mi>z</mi></msup></msup>"},
      {"^2", "<msup><mrow></mrow><mn>2</mn></msup>"},
      {"{}_a^b X", "<msubsup><mrow></mrow><mi>a</mi><mi>b</mi></msubsup><mi>X</mi>"},
      {"x^\\alpha", "<msup><mi>x</mi><mi>α</mi></msup>"},
      {"\\sum_{i=1}^n i",
       "<munderover><mo largeop=\"true\" movablelimits=\"true\">∑</mo><mrow><mi>i</mi><mo>=</mo>"
       "<mn>1</mn></mrow><mi>n</mi></munderover><mi>i</mi>"},
      {"\\prod_k", "<munder><mo largeop=\"true\" movablelimits=\"true\">∏</mo><mi>k</mi></munder>"},
      {"\\coprod\\bigcup\\bigcap\\bigoplus\\bigotimes\\bigvee\\bigwedge",
       "<mo largeop=\"true\">∐</mo><mo largeop=\"true\">⋃</mo><mo largeop=\"true\">⋂</mo>"
       "<mo largeop=\"true\">⨁</mo><mo largeop=\"true\">⨂</mo><mo largeop=\"true\">⋁</mo>"
       "<mo largeop=\"true\">⋀</mo>"},
      {"\\sum\\nolimits_i", "<msub><mo largeop=\"true\">∑</mo><mi>i</mi></msub>"},
      // Integrals take their limits beside them unless told.
      {"\\int_0^1", "<msubsup><mo largeop=\"true\">∫</mo><mn>0</mn><mn>1</mn></msubsup>"},
      {"\\int\\limits_0^1",
       "<munderover><mo largeop=\"true\">∫</mo><mn>0</mn><mn>1</mn></munderover>"},
      {"\\iint\\iiint\\oint",
       "<mo largeop=\"true\">∬</mo><mo largeop=\"true\">∭</mo><mo largeop=\"true\">∮</mo>"},
      {"\\oint_C", "<msub><mo largeop=\"true\">∮</mo><mi>C</mi></msub>"},
      {"\\sum_i\\limits^n",
       "<munderover><mo largeop=\"true\">∑</mo><mi>i</mi><mi>n</mi></munderover>"},
      {"\\mathop{T}_a^b",
       "<munderover><mo movablelimits=\"true\">T</mo><mi>a</mi><mi>b</mi></munderover>"},
      // A prime is a raised character already: it follows its base rather than shrinking.
      {"x'", "<mrow><mi>x</mi><mo>′</mo></mrow>"},
      {"f''(x)",
       "<mrow><mi>f</mi><mo>″</mo></mrow><mo stretchy=\"false\">(</mo><mi>x</mi>"
       "<mo stretchy=\"false\">)</mo>"},
      {"f'''", "<mrow><mi>f</mi><mo>‴</mo></mrow>"},
      {"x_1'", "<mrow><msub><mi>x</mi><mn>1</mn></msub><mo>′</mo></mrow>"},
      {"f'^2", "<msup><mi>f</mi><mrow><mo>′</mo><mn>2</mn></mrow></msup>"},
      {"x^\\prime", "<mrow><mi>x</mi><mo>′</mo></mrow>"},
      {"x^{\\prime\\prime}", "<mrow><mi>x</mi><mo>′</mo><mo>′</mo></mrow>"},
  });
}

// Unbraced arguments are one token each, so \frac12 is 1 over 2 although the same digits elsewhere
// form the number 12. The size commands differ in where the mstyle sits: \dfrac wraps the whole
// fraction, \cfrac wraps numerator and denominator separately so that both keep full size, and
// \dbinom wraps only the fraction inside its parentheses. \over, \atop and \choose split the group
// they stand in and end in the same markup as the command forms.
TEST(MathML, FractionsAndRoots) {
  // msqrt accepts any number of children as an implied row, so \sqrt{x+1} has no mrow. mroot takes
  // exactly two, so \sqrt[n]{x+1} must wrap its radicand, and the index comes second although it
  // is written first in LaTeX. In \sqrt\frac12 the unbraced argument is the complete fraction with
  // both its digits.
  expectCases({
      {"\\frac{a}{b}", "<mfrac><mi>a</mi><mi>b</mi></mfrac>"},
      {"\\frac12", "<mfrac><mn>1</mn><mn>2</mn></mfrac>"},
      {"\\frac{a+b}{c}", "<mfrac><mrow><mi>a</mi><mo>+</mo><mi>b</mi></mrow><mi>c</mi></mfrac>"},
      {"\\dfrac{a}{b}",
       "<mstyle displaystyle=\"true\" scriptlevel=\"0\"><mfrac><mi>a</mi><mi>b</mi></mfrac>"
       "</mstyle>"},
      {"\\tfrac{a}{b}",
       "<mstyle displaystyle=\"false\" scriptlevel=\"0\"><mfrac><mi>a</mi><mi>b</mi></mfrac>"
       "</mstyle>"},
      {"\\cfrac{1}{2+x}",
       "<mfrac><mstyle displaystyle=\"true\" scriptlevel=\"0\"><mn>1</mn></mstyle>"
       "<mstyle displaystyle=\"true\" scriptlevel=\"0\"><mrow><mn>2</mn><mo>+</mo><mi>x</mi></mrow>"
       "</mstyle></mfrac>"},
      {"\\binom{n}{k}",
       "<mrow><mo fence=\"true\" stretchy=\"true\" form=\"prefix\">(</mo>"
       "<mfrac linethickness=\"0\"><mi>n</mi><mi>k</mi></mfrac>"
       "<mo fence=\"true\" stretchy=\"true\" form=\"postfix\">)</mo></mrow>"},
      {"\\dbinom nk",
       "<mrow><mo fence=\"true\" stretchy=\"true\" form=\"prefix\">(</mo>"
       "<mstyle displaystyle=\"true\" scriptlevel=\"0\"><mfrac linethickness=\"0\"><mi>n</mi>"
       "<mi>k</mi></mfrac></mstyle><mo fence=\"true\" stretchy=\"true\" form=\"postfix\">)</mo>"
       "</mrow>"},
      {"\\tbinom nk",
       "<mrow><mo fence=\"true\" stretchy=\"true\" form=\"prefix\">(</mo>"
       "<mstyle displaystyle=\"false\" scriptlevel=\"0\"><mfrac linethickness=\"0\"><mi>n</mi>"
       "<mi>k</mi></mfrac></mstyle><mo fence=\"true\" stretchy=\"true\" form=\"postfix\">)</mo>"
       "</mrow>"},
      {"{a \\over b}", "<mfrac><mi>a</mi><mi>b</mi></mfrac>"},
      {"{a \\atop b}", "<mfrac linethickness=\"0\"><mi>a</mi><mi>b</mi></mfrac>"},
      {"{n \\choose k}",
       "<mrow><mo fence=\"true\" stretchy=\"true\" form=\"prefix\">(</mo>"
       "<mfrac linethickness=\"0\"><mi>n</mi><mi>k</mi></mfrac>"
       "<mo fence=\"true\" stretchy=\"true\" form=\"postfix\">)</mo></mrow>"},
      {"\\sqrt{x}", "<msqrt><mi>x</mi></msqrt>"},
      {"\\sqrt{x+1}", "<msqrt><mi>x</mi><mo>+</mo><mn>1</mn></msqrt>"},
      {"\\sqrt[3]{x}", "<mroot><mi>x</mi><mn>3</mn></mroot>"},
      {"\\sqrt[n]{x+1}", "<mroot><mrow><mi>x</mi><mo>+</mo><mn>1</mn></mrow><mi>n</mi></mroot>"},
      {"\\sqrt\\frac12", "<msqrt><mfrac><mn>1</mn><mn>2</mn></mfrac></msqrt>"},
  });
}

// Delimiters from \left and \right stretch around the mrow that they share with their content, and
// the two sides need not match: a floor may open and a ceiling close. A script after \right
// attaches to that whole mrow, as in the row ending in |_0. The \big family does not measure
// content at all; equal minsize and maxsize fix the height at 1.2em, 1.8em, 2.4em or 3em.
TEST(MathML, Delimiters) {
  // The side is stated through form because characters such as the vertical bar look the same on
  // both sides, and MathML would otherwise infer it from the position in the row. Rows append the
  // character and the end tag.
  const std::string open = "<mo fence=\"true\" stretchy=\"true\" form=\"prefix\">";
  // Counterpart for the right side. Rows where \left or \right is given a point leave out the
  // matching string, so the mrow then has one fence only.
  const std::string close = "<mo fence=\"true\" stretchy=\"true\" form=\"postfix\">";
  // A \middle delimiter stretches with the outer pair but has no form, and its spacing is set to
  // 0. Each \big delimiter sits in its own mrow and needs no partner, so the row ending in
  // \biggl\langle converts without an error. The l, r and m variants give the same markup as the
  // plain command: \bigl( and \big( are identical here.
  expectCases({
      {"\\left( x \\right)", "<mrow>" + open + "(</mo><mi>x</mi>" + close + ")</mo></mrow>"},
      {"\\left[ \\frac ab \\right]",
       "<mrow>" + open + "[</mo><mfrac><mi>a</mi><mi>b</mi></mfrac>" + close + "]</mo></mrow>"},
      {"\\left\\{ x \\middle| y \\right\\}",
       "<mrow>" + open +
           "{</mo><mi>x</mi><mo fence=\"true\" stretchy=\"true\" lspace=\"0\" rspace=\"0\">|</mo>"
           "<mi>y</mi>" +
           close + "}</mo></mrow>"},
      {"\\left\\langle a \\right\\rangle",
       "<mrow>" + open + "⟨</mo><mi>a</mi>" + close + "⟩</mo></mrow>"},
      {"\\left< a \\right>", "<mrow>" + open + "⟨</mo><mi>a</mi>" + close + "⟩</mo></mrow>"},
      {"\\left\\lfloor x \\right\\rceil",
       "<mrow>" + open + "⌊</mo><mi>x</mi>" + close + "⌉</mo></mrow>"},
      {"\\left\\| x \\right\\|", "<mrow>" + open + "‖</mo><mi>x</mi>" + close + "‖</mo></mrow>"},
      {"\\left\\vert x \\right\\Vert",
       "<mrow>" + open + "|</mo><mi>x</mi>" + close + "‖</mo></mrow>"},
      // '.' is no delimiter at all.
      {"\\left. x \\right|_0", "<msub><mrow><mi>x</mi>" + close + "|</mo></mrow><mn>0</mn></msub>"},
      {"\\left[ x \\right.", "<mrow>" + open + "[</mo><mi>x</mi></mrow>"},
      {"\\left( a \\middle/ b \\middle\\| c \\right)",
       "<mrow>" + open +
           "(</mo><mi>a</mi><mo fence=\"true\" stretchy=\"true\" lspace=\"0\" rspace=\"0\">/</mo>"
           "<mi>b</mi><mo fence=\"true\" stretchy=\"true\" lspace=\"0\" rspace=\"0\">‖</mo>"
           "<mi>c</mi>" +
           close + ")</mo></mrow>"},
      {"\\big( \\Big[ \\bigg\\{ \\Bigg|",
       "<mrow>"
       "<mo fence=\"true\" stretchy=\"true\" symmetric=\"true\" minsize=\"1.2em\" maxsize=\"1.2em\">(</mo>"
       "</mrow><mrow>"
       "<mo fence=\"true\" stretchy=\"true\" symmetric=\"true\" minsize=\"1.8em\" maxsize=\"1.8em\">[</mo>"
       "</mrow><mrow>"
       "<mo fence=\"true\" stretchy=\"true\" symmetric=\"true\" minsize=\"2.4em\" maxsize=\"2.4em\">{</mo>"
       "</mrow><mrow>"
       "<mo fence=\"true\" stretchy=\"true\" symmetric=\"true\" minsize=\"3em\" maxsize=\"3em\">|</mo>"
       "</mrow>"},
      {"\\bigl( x \\bigr) \\Bigm| \\biggl\\langle",
       "<mrow>"
       "<mo fence=\"true\" stretchy=\"true\" symmetric=\"true\" minsize=\"1.2em\" maxsize=\"1.2em\">(</mo>"
       "</mrow><mi>x</mi><mrow>"
       "<mo fence=\"true\" stretchy=\"true\" symmetric=\"true\" minsize=\"1.2em\" maxsize=\"1.2em\">)</mo>"
       "</mrow><mrow>"
       "<mo fence=\"true\" stretchy=\"true\" symmetric=\"true\" minsize=\"1.8em\" maxsize=\"1.8em\">|</mo>"
       "</mrow><mrow>"
       "<mo fence=\"true\" stretchy=\"true\" symmetric=\"true\" minsize=\"2.4em\" maxsize=\"2.4em\">⟨</mo>"
       "</mrow>"},
      {"\\left\\uparrow x \\right\\Downarrow",
       "<mrow>" + open + "↑</mo><mi>x</mi>" + close + "⇓</mo></mrow>"},
  });
}

// Plain accents keep their size with stretchy="false", while \widehat, \widetilde, the long arrows
// and the braces stretch over their base. The accent marks are ordinary spacing characters rather
// than combining ones, for example an en dash for \bar and two middle dots for \ddot. \overline is
// the exception: it has no mover and is drawn as the top border of an mrow.
TEST(MathML, AccentsAndStacks) {
  expectCases({
      {"\\hat x", "<mover accent=\"true\"><mi>x</mi><mo stretchy=\"false\">^</mo></mover>"},
      {"\\widehat{xy}",
       "<mover accent=\"true\"><mrow><mi>x</mi><mi>y</mi></mrow><mo stretchy=\"true\">^</mo>"
       "</mover>"},
      {"\\bar x", "<mover accent=\"true\"><mi>x</mi><mo stretchy=\"false\">–</mo></mover>"},
      {"\\vec v", "<mover accent=\"true\"><mi>v</mi><mo stretchy=\"false\">→</mo></mover>"},
      {"\\dot x", "<mover accent=\"true\"><mi>x</mi><mo stretchy=\"false\">·</mo></mover>"},
      {"\\ddot x", "<mover accent=\"true\"><mi>x</mi><mo stretchy=\"false\">··</mo></mover>"},
      {"\\tilde a", "<mover accent=\"true\"><mi>a</mi><mo stretchy=\"false\">~</mo></mover>"},
      {"\\widetilde{ab}",
       "<mover accent=\"true\"><mrow><mi>a</mi><mi>b</mi></mrow><mo stretchy=\"true\">~</mo>"
       "</mover>"},
      {"\\check x \\breve x \\acute x \\grave x \\mathring x",
       "<mover accent=\"true\"><mi>x</mi><mo stretchy=\"false\">ˇ</mo></mover>"
       "<mover accent=\"true\"><mi>x</mi><mo stretchy=\"false\">˘</mo></mover>"
       "<mover accent=\"true\"><mi>x</mi><mo stretchy=\"false\">´</mo></mover>"
       "<mover accent=\"true\"><mi>x</mi><mo stretchy=\"false\">`</mo></mover>"
       "<mover accent=\"true\"><mi>x</mi><mo stretchy=\"false\">∘</mo></mover>"},
      // A rule, as TeX draws it.
      {"\\overline{AB}",
       "<mrow style=\"border-top:0.065em solid;padding-top:0.1em\"><mi>A</mi><mi>B</mi></mrow>"},
      {"\\underline{x}",
       "<munder accentunder=\"true\"><mi>x</mi><mo stretchy=\"true\">_</mo></munder>"},
      {"\\overrightarrow{AB}",
       "<mover accent=\"true\"><mrow><mi>A</mi><mi>B</mi></mrow><mo stretchy=\"true\">→</mo>"
       "</mover>"},
      {"\\overbrace{a+b}",
       "<mover accent=\"true\"><mrow><mi>a</mi><mo>+</mo><mi>b</mi></mrow>"
       "<mo stretchy=\"true\">⏞</mo></mover>"},
      // Labels on braces go over and under them in every style.
      {"\\overbrace{a+b}^{2}",
       "<mover><mover accent=\"true\"><mrow><mi>a</mi><mo>+</mo><mi>b</mi></mrow>"
       "<mo stretchy=\"true\">⏞</mo></mover><mn>2</mn></mover>"},
      {"\\underbrace{a+b}_{n}",
       "<munder><munder accentunder=\"true\"><mrow><mi>a</mi><mo>+</mo><mi>b</mi></mrow>"
       "<mo stretchy=\"true\">⏟</mo></munder><mi>n</mi></munder>"},
      {"\\underbrace{a}_{n} + b",
       "<munder><munder accentunder=\"true\"><mi>a</mi><mo stretchy=\"true\">⏟</mo></munder>"
       "<mi>n</mi></munder><mo>+</mo><mi>b</mi>"},
      {"\\overset{!}{=}", "<mover><mo>=</mo><mo stretchy=\"false\">!</mo></mover>"},
      {"\\underset{x}{y}", "<munder><mi>y</mi><mi>x</mi></munder>"},
      {"a \\stackrel{def}{=} b",
       "<mi>a</mi><mover><mo>=</mo><mrow><mi>d</mi><mi>e</mi><mi>f</mi></mrow></mover><mi>b</mi>"},
      {"\\xrightarrow{f}",
       "<mover><mo stretchy=\"true\">→</mo><mrow><mspace width=\"0.278em\"/><mi>f</mi>"
       "<mspace width=\"0.278em\"/></mrow></mover>"},
      {"\\xleftarrow[a]{b}",
       "<munderover><mo stretchy=\"true\">←</mo><mrow><mspace width=\"0.278em\"/><mi>a</mi>"
       "<mspace width=\"0.278em\"/></mrow><mrow><mspace width=\"0.278em\"/><mi>b</mi>"
       "<mspace width=\"0.278em\"/></mrow></munderover>"},
  });
}

// Letters are replaced by characters of Unicode's mathematical alphabets, which have gaps.
// \mathbb{A} is U+1D538, but \mathbb{R} is U+211D from an older block, and italic h is U+210E;
// adding a fixed offset to the letter would land on an unassigned code point. The rows with R, C,
// H, L, B and h cover such exceptions, so keep them when changing the mapping.
TEST(MathML, Fonts) {
  // \mathrm joins letters into one mi, so max needs no attribute while the single d does. Bold
  // keeps the slant a letter already had under \boldsymbol: \alpha becomes bold italic, \Gamma
  // bold upright. A font reaches into nested constructs, as both parts of the fraction show, but
  // operators have no styled form, so the plus in \mathbf{a+1} stays as it is. Digits change
  // character yet remain mn.
  expectCases({
      // Core keeps mathvariant for "normal" only; the other fonts are characters.
      {"\\mathrm{d}x", "<mi mathvariant=\"normal\">d</mi><mi>x</mi>"},
      {"\\mathrm{max}", "<mi>max</mi>"},
      {"{\\rm d}x", "<mi mathvariant=\"normal\">d</mi><mi>x</mi>"},
      {"\\mathrm{\\alpha}", "<mi mathvariant=\"normal\">α</mi>"},
      {"\\mathbb{R}\\mathbb{N}\\mathbb{Z}\\mathbb{C}\\mathbb{Q}\\mathbb{H}\\mathbb{P}\\mathbb{A}"
       "\\mathbb 1",
       "<mi>ℝ</mi><mi>ℕ</mi><mi>ℤ</mi><mi>ℂ</mi><mi>ℚ</mi><mi>ℍ</mi><mi>ℙ</mi><mi>𝔸</mi><mn>𝟙</mn>"},
      {"\\mathcal{L}\\mathcal{A}\\mathcal{B}\\mathscr{H}",
       "<mi>ℒ</mi><mi>𝒜</mi><mi>ℬ</mi><mi>ℋ</mi>"},
      {"\\mathfrak{g}\\mathfrak{R}\\mathfrak{C}", "<mi>𝔤</mi><mi>ℜ</mi><mi>ℭ</mi>"},
      {"\\mathbf{v}\\mathbf{0}\\mathbf{\\Gamma}", "<mi>𝐯</mi><mn>𝟎</mn><mi>𝚪</mi>"},
      {"\\boldsymbol{\\alpha}\\boldsymbol{x}\\boldsymbol\\Gamma\\bm{\\mu}",
       "<mi>𝜶</mi><mi>𝒙</mi><mi>𝚪</mi><mi>𝝁</mi>"},
      {"\\mathit{h}\\mathsf{A}\\mathtt{x}\\mathtt{1}", "<mi>ℎ</mi><mi>𝖠</mi><mi>𝚡</mi><mn>𝟷</mn>"},
      {"\\mathbf{a+1}", "<mrow><mi>𝐚</mi><mo>+</mo><mn>𝟏</mn></mrow>"},
      {"\\mathbf{\\frac{a}{b}}", "<mfrac><mi>𝐚</mi><mi>𝐛</mi></mfrac>"},
      // A font without Greek leaves the letter as it was.
      {"\\mathbb{\\Gamma}", "<mi mathvariant=\"normal\">Γ</mi>"},
  });
}

// Spaces at the ends of a text become U+00A0 so that they survive, while a run of spaces inside
// shrinks to one ordinary space. Inner braces only group and are dropped, and a tie gives U+00A0.
// An unknown command inside text is kept as literal characters, unlike in math mode, where it
// becomes an merror.
TEST(MathML, Text) {
  // The text fonts use the same mathematical alphabets as the math fonts, so \textbf{ab1} changes
  // the characters and leaves the mtext without attributes. As with scripts, \text without braces
  // takes one token.
  expectCases({
      // Token elements drop white space at their ends; TeX keeps it.
      {"x \\text{ if } y", "<mi>x</mi><mtext>\u00A0if\u00A0</mtext><mi>y</mi>"},
      {"\\text{two  words}", "<mtext>two words</mtext>"},
      {"\\textrm{a}\\mbox{b}\\textnormal{c}", "<mtext>a</mtext><mtext>b</mtext><mtext>c</mtext>"},
      {"\\textbf{ab1}\\textit{x}\\texttt{y}\\textsf{z}",
       "<mtext>𝐚𝐛𝟏</mtext><mtext>𝑥</mtext><mtext>𝚢</mtext><mtext>𝗓</mtext>"},
      {"\\text{\\{a\\} 50\\% \\$}", "<mtext>{a} 50% $</mtext>"},
      {"\\text{a {b} c}", "<mtext>a b c</mtext>"},
      {"\\text{x~y}", "<mtext>x\u00A0y</mtext>"},
      {"\\text{\\unknown}", "<mtext>\\unknown</mtext>"},
      {"\\text x", "<mtext>x</mtext>"},
  });
}

// Widths are converted to em, with 18mu to one em: \, is 3mu or 0.167em, \: is 4mu or 0.222em, and
// \; is 5mu or 0.278em. \! is the negative of the first and pulls its neighbours together, so a
// negative width has to pass through unchanged.
TEST(MathML, Spaces) {
  // \mkern18mu comes out as 1em, and \hspace{10pt} as 1em too, which fixes the conversion at ten
  // points to the em. Spaces typed in the source add nothing: a \enspace b has a single mspace,
  // whereas the backslash-space and the tie are real spaces of 0.333em.
  expectCases({
      {"a\\,b\\:c\\;d\\!e",
       "<mi>a</mi><mspace width=\"0.167em\"/><mi>b</mi><mspace width=\"0.222em\"/><mi>c</mi>"
       "<mspace width=\"0.278em\"/><mi>d</mi><mspace width=\"-0.167em\"/><mi>e</mi>"},
      {"a\\quad b\\qquad c",
       "<mi>a</mi><mspace width=\"1em\"/><mi>b</mi><mspace width=\"2em\"/><mi>c</mi>"},
      {"a\\ b~c",
       "<mi>a</mi><mspace width=\"0.333em\"/><mi>b</mi><mspace width=\"0.333em\"/><mi>c</mi>"},
      {"\\hspace{1em}\\mkern18mu\\kern-0.5em\\hspace{10pt}",
       "<mspace width=\"1em\"/><mspace width=\"1em\"/><mspace width=\"-0.5em\"/>"
       "<mspace width=\"1em\"/>"},
      {"a \\enspace b", "<mi>a</mi><mspace width=\"0.5em\"/><mi>b</mi>"},
  });
}

// An environment becomes an mtable, and its name decides the fences, the cell styles and
// displaystyle. Matrices, cases and arrays use false, so their fractions are set small; dcases,
// the align and gather families and bare lines use true. Text alignment and gaps are written as
// CSS on each mtd, which means that a change to a column rule alters the expected string of every
// cell in that column.
TEST(MathML, Environments) {
  // The same stretchy fences as \left and \right produce, so brackets grow with the table. The
  // cases rows use only this one.
  const std::string open = "<mo fence=\"true\" stretchy=\"true\" form=\"prefix\">";
  // Used without an opening partner by rcases, whose brace stands on the right.
  const std::string close = "<mo fence=\"true\" stretchy=\"true\" form=\"postfix\">";
  // Two plain rows shared by the matrix variants. The cells are the same each time, so a failure
  // in one variant alone points to its fences or table attributes. The rows with \\[2pt], \hline
  // and a final row break also expect exactly this, as none of them leaves a trace in the table.
  const std::string abcd =
      "<mtr><mtd><mi>a</mi></mtd><mtd><mi>b</mi></mtd></mtr><mtr><mtd><mi>c</mi></mtd><mtd>"
      "<mi>d</mi></mtd></mtr>";
  // Needed in the cells of cases, dcases and rcases because an mtd is centred by default. Columns
  // after the first add a left padding of 1em to set the condition apart from the value.
  const std::string left = "text-align:left";
  // Aligned columns alternate right and left, with zero padding where the two meet; in align* with
  // four columns the third gets 1em on its left to separate the pairs. An operator that opens a
  // cell would count as a prefix, and a plus would then be spaced as a sign, so it is given
  // form="infix". In an array a centred column needs no style, each bar becomes a border of the
  // neighbouring cell, and *{2}{r} expands to two right-aligned columns.
  expectCases({
      {"\\begin{matrix} a & b \\\\ c & d \\end{matrix}",
       "<mtable displaystyle=\"false\">" + abcd + "</mtable>"},
      {"\\begin{pmatrix} a & b \\\\ c & d \\end{pmatrix}",
       "<mrow>" + open + "(</mo><mtable displaystyle=\"false\">" + abcd + "</mtable>" + close +
           ")</mo></mrow>"},
      {"\\begin{bmatrix} a & b \\\\ c & d \\end{bmatrix}",
       "<mrow>" + open + "[</mo><mtable displaystyle=\"false\">" + abcd + "</mtable>" + close +
           "]</mo></mrow>"},
      {"\\begin{Bmatrix} a & b \\\\ c & d \\end{Bmatrix}",
       "<mrow>" + open + "{</mo><mtable displaystyle=\"false\">" + abcd + "</mtable>" + close +
           "}</mo></mrow>"},
      {"\\begin{vmatrix} a & b \\\\ c & d \\end{vmatrix}",
       "<mrow>" + open + "|</mo><mtable displaystyle=\"false\">" + abcd + "</mtable>" + close +
           "|</mo></mrow>"},
      {"\\begin{Vmatrix} a & b \\\\ c & d \\end{Vmatrix}",
       "<mrow>" + open + "‖</mo><mtable displaystyle=\"false\">" + abcd + "</mtable>" + close +
           "‖</mo></mrow>"},
      {"\\begin{smallmatrix} a & b \\\\ c & d \\end{smallmatrix}",
       "<mtable displaystyle=\"false\" scriptlevel=\"1\">" + abcd + "</mtable>"},
      // A row break before \end makes no empty row.
      {"\\begin{matrix} a & b \\\\ c & d \\\\ \\end{matrix}",
       "<mtable displaystyle=\"false\">" + abcd + "</mtable>"},
      {"\\begin{matrix} a & b \\\\[2pt] c & d \\end{matrix}",
       "<mtable displaystyle=\"false\">" + abcd + "</mtable>"},
      {"\\begin{matrix} a & b \\\\ \\hline c & d \\end{matrix}",
       "<mtable displaystyle=\"false\">" + abcd + "</mtable>"},
      {"\\begin{cases} 1 & x > 0 \\\\ 0 & \\text{otherwise} \\end{cases}",
       "<mrow>" + open + "{</mo><mtable displaystyle=\"false\"><mtr><mtd style=\"" + left +
           "\"><mn>1</mn></mtd><mtd style=\"" +
           left +
           ";padding-left:1em\"><mi>x</mi><mo>&gt;</mo><mn>0</mn></mtd></mtr><mtr><mtd style=\"" +
           left + "\"><mn>0</mn></mtd><mtd style=\"" + left +
           ";padding-left:1em\"><mtext>otherwise</mtext></mtd></mtr></mtable></mrow>"},
      {"\\begin{dcases} a \\end{dcases}",
       "<mrow>" + open + "{</mo><mtable displaystyle=\"true\"><mtr><mtd style=\"" + left +
           "\"><mi>a</mi></mtd></mtr></mtable></mrow>"},
      {"\\begin{rcases} a \\end{rcases}",
       "<mrow><mtable displaystyle=\"false\"><mtr><mtd style=\"" + left +
           "\"><mi>a</mi></mtd></mtr></mtable>" + close + "}</mo></mrow>"},
      // Right sides flush against left sides; "&=" keeps the relation's spacing.
      {"\\begin{aligned} a &= b + c \\\\ &= d \\end{aligned}",
       "<mtable displaystyle=\"true\"><mtr><mtd style=\"text-align:right;padding-right:0\">"
       "<mi>a</mi></mtd><mtd style=\"text-align:left;padding-left:0\"><mo form=\"infix\">=</mo>"
       "<mi>b</mi><mo>+</mo><mi>c</mi></mtd></mtr><mtr>"
       "<mtd style=\"text-align:right;padding-right:0\"></mtd>"
       "<mtd style=\"text-align:left;padding-left:0\"><mo form=\"infix\">=</mo><mi>d</mi></mtd>"
       "</mtr></mtable>"},
      {"\\begin{align*} x &= 1 & y &= 2 \\end{align*}",
       "<mtable displaystyle=\"true\"><mtr><mtd style=\"text-align:right;padding-right:0\">"
       "<mi>x</mi></mtd><mtd style=\"text-align:left;padding-left:0\"><mo form=\"infix\">=</mo>"
       "<mn>1</mn></mtd><mtd style=\"text-align:right;padding-right:0;padding-left:1em\"><mi>y</mi>"
       "</mtd><mtd style=\"text-align:left;padding-left:0\"><mo form=\"infix\">=</mo><mn>2</mn>"
       "</mtd></mtr></mtable>"},
      {"\\begin{align} x &= 1 \\end{align}",
       "<mtable displaystyle=\"true\"><mtr><mtd style=\"text-align:right;padding-right:0\">"
       "<mi>x</mi></mtd><mtd style=\"text-align:left;padding-left:0\"><mo form=\"infix\">=</mo>"
       "<mn>1</mn></mtd></mtr></mtable>"},
      {"\\begin{aligned} &+ b \\end{aligned}",
       "<mtable displaystyle=\"true\"><mtr><mtd style=\"text-align:right;padding-right:0\"></mtd>"
       "<mtd style=\"text-align:left;padding-left:0\"><mo form=\"infix\">+</mo><mi>b</mi></mtd>"
       "</mtr></mtable>"},
      {"\\begin{gathered} a \\\\ b \\end{gathered}",
       "<mtable displaystyle=\"true\"><mtr><mtd><mi>a</mi></mtd></mtr><mtr><mtd><mi>b</mi></mtd>"
       "</mtr></mtable>"},
      {"\\begin{gather*} a \\end{gather*}",
       "<mtable displaystyle=\"true\"><mtr><mtd><mi>a</mi></mtd></mtr></mtable>"},
      {"\\begin{array}{l|cr} a & b & c \\\\ \\hline d & e & f \\end{array}",
       "<mtable displaystyle=\"false\"><mtr>"
       "<mtd style=\"text-align:left;border-right:0.06em solid\"><mi>a</mi></mtd><mtd><mi>b</mi>"
       "</mtd><mtd style=\"text-align:right\"><mi>c</mi></mtd></mtr><mtr>"
       "<mtd style=\"text-align:left;border-right:0.06em solid\"><mi>d</mi></mtd><mtd><mi>e</mi>"
       "</mtd><mtd style=\"text-align:right\"><mi>f</mi></mtd></mtr></mtable>"},
      {"\\begin{array}{|c|} x \\end{array}",
       "<mtable displaystyle=\"false\"><mtr>"
       "<mtd style=\"border-left:0.06em solid;border-right:0.06em solid\"><mi>x</mi></mtd></mtr>"
       "</mtable>"},
      {"\\begin{array}{*{2}{r}} 1 & 2 \\end{array}",
       "<mtable displaystyle=\"false\"><mtr><mtd style=\"text-align:right\"><mn>1</mn></mtd>"
       "<mtd style=\"text-align:right\"><mn>2</mn></mtd></mtr></mtable>"},
      {"\\sum_{\\substack{i<n \\\\ j<m}}",
       "<munder><mo largeop=\"true\" movablelimits=\"true\">∑</mo><mtable displaystyle=\"false\">"
       "<mtr><mtd style=\"padding:0\"><mi>i</mi><mo>&lt;</mo><mi>n</mi></mtd></mtr><mtr>"
       "<mtd style=\"padding:0\"><mi>j</mi><mo>&lt;</mo><mi>m</mi></mtd></mtr></mtable></munder>"},
      // A colour in a cell ends with the cell.
      {"\\begin{matrix} \\color{red} a & b \\end{matrix}",
       "<mtable displaystyle=\"false\"><mtr><mtd><mstyle mathcolor=\"#FF0000\"><mi>a</mi></mstyle>"
       "</mtd><mtd><mi>b</mi></mtd></mtr></mtable>"},
      // Lines of a formula without an environment are centred rows.
      {"a \\\\ b",
       "<mtable displaystyle=\"true\"><mtr><mtd><mi>a</mi></mtd></mtr><mtr><mtd><mi>b</mi></mtd>"
       "</mtr></mtable>"},
      {"\\begin{equation} x \\end{equation}", "<mi>x</mi>"},
  });
}

// \color reaches to the end of the enclosing group, cell or \left pair, so in \color{red}{x} + y
// the plus and the y are red as well; \textcolor colours only its argument. Colour values are
// normalised to a hash and six capital hex digits: the short form #abc doubles each digit to
// #AABBCC, and an rgb part of 0.5 is 127.5 of 255, which rounds up to 128 or hex 80.
TEST(MathML, ColourBoxesNegationAndModulo) {
  // \not uses the ready-made negated character where Unicode has one, such as U+2260 for =, and
  // otherwise appends the combining stroke U+0338, as for \perp. \hphantom keeps the width and
  // zeroes height and depth, while \vphantom zeroes only the width. \mathbin{x} directly after a
  // relation has no left operand, so it gets zero spacing like a sign. \label and \nonumber
  // produce no markup.
  expectCases({
      {"\\color{red} x + y",
       "<mstyle mathcolor=\"#FF0000\"><mi>x</mi><mo>+</mo><mi>y</mi></mstyle>"},
      {"{\\color{blue} x} + y",
       "<mstyle mathcolor=\"#0000FF\"><mi>x</mi></mstyle><mo>+</mo><mi>y</mi>"},
      // \color switches for the rest of the group, braces or not.
      {"\\color{red}{x} + y",
       "<mstyle mathcolor=\"#FF0000\"><mi>x</mi><mo>+</mo><mi>y</mi></mstyle>"},
      {"\\textcolor{green}{x}+y",
       "<mstyle mathcolor=\"#00FF00\"><mi>x</mi></mstyle><mo>+</mo><mi>y</mi>"},
      {"\\color{#ff8000}x", "<mstyle mathcolor=\"#FF8000\"><mi>x</mi></mstyle>"},
      {"\\color{#abc}x", "<mstyle mathcolor=\"#AABBCC\"><mi>x</mi></mstyle>"},
      {"\\color[HTML]{00ff00}x", "<mstyle mathcolor=\"#00FF00\"><mi>x</mi></mstyle>"},
      {"\\color[rgb]{1,0.5,0}x", "<mstyle mathcolor=\"#FF8000\"><mi>x</mi></mstyle>"},
      {"\\left( \\color{red} x \\right)",
       "<mrow><mo fence=\"true\" stretchy=\"true\" form=\"prefix\">(</mo>"
       "<mstyle mathcolor=\"#FF0000\"><mi>x</mi></mstyle>"
       "<mo fence=\"true\" stretchy=\"true\" form=\"postfix\">)</mo></mrow>"},
      {"\\displaystyle\\frac ab",
       "<mstyle displaystyle=\"true\" scriptlevel=\"0\"><mfrac><mi>a</mi><mi>b</mi></mfrac>"
       "</mstyle>"},
      {"{\\scriptstyle x}", "<mstyle displaystyle=\"false\" scriptlevel=\"1\"><mi>x</mi></mstyle>"},
      {"\\boxed{x=1}",
       "<mrow style=\"border:0.067em solid;padding:0.2em\"><mi>x</mi><mo>=</mo><mn>1</mn></mrow>"},
      {"\\fbox{ok}", "<mrow style=\"border:0.067em solid;padding:0.2em\"><mtext>ok</mtext></mrow>"},
      {"\\phantom{x}", "<mphantom><mi>x</mi></mphantom>"},
      {"\\hphantom{y}\\vphantom{z}",
       "<mpadded height=\"0\" depth=\"0\"><mphantom><mi>y</mi></mphantom></mpadded>"
       "<mpadded width=\"0\"><mphantom><mi>z</mi></mphantom></mpadded>"},
      {"a \\not= b", "<mi>a</mi><mo>≠</mo><mi>b</mi>"},
      {"\\not\\in \\not\\subset \\not< \\not\\equiv", "<mo>∉</mo><mo>⊄</mo><mo>≮</mo><mo>≢</mo>"},
      {"\\not\\perp", "<mo>⊥\u0338</mo>"},
      {"a \\bmod b", "<mi>a</mi><mo>mod</mo><mi>b</mi>"},
      {"a \\equiv b \\pmod{n}",
       "<mi>a</mi><mo>≡</mo><mi>b</mi><mrow><mspace width=\"1em\"/><mo stretchy=\"false\">(</mo>"
       "<mi>mod</mi><mspace width=\"0.333em\"/><mi>n</mi><mo stretchy=\"false\">)</mo></mrow>"},
      {"a \\mod n",
       "<mi>a</mi><mrow><mspace width=\"1em\"/><mi>mod</mi><mspace width=\"0.333em\"/><mi>n</mi>"
       "</mrow>"},
      {"a \\pod{n}",
       "<mi>a</mi><mrow><mspace width=\"1em\"/><mo stretchy=\"false\">(</mo><mi>n</mi>"
       "<mo stretchy=\"false\">)</mo></mrow>"},
      {"a \\mathrel{\\star} \\mathbin{x} \\mathord{+}",
       "<mi>a</mi><mo>⋆</mo><mo lspace=\"0\" rspace=\"0\">x</mo>"
       "<mo lspace=\"0\" rspace=\"0\">+</mo>"},
      {"x \\tag{1}", "<mi>x</mi><mrow><mspace width=\"2em\"/><mtext>(1)</mtext></mrow>"},
      {"x \\label{eq:one} \\nonumber", "<mi>x</mi>"},
  });
}

// A part that cannot be parsed becomes an merror showing its source, and parsing goes on after it,
// so the rest of the formula is still converted. How much source it holds depends on the failure:
// a stray brace holds itself, a command lacking an argument holds what it had read, and an
// unclosed group holds everything up to the end.
TEST(MathML, ErrorsHoldTheirSource) {
  // The argument is pasted in as it is, so rows must pass it already escaped, as the stray
  // ampersand and the second prime do.
  const auto error = [](const std::string& source) {
    return "<merror><mtext>" + source + "</mtext></merror>";
  };
  // The error stays as small as the construct allows. \left x fails alone for want of a delimiter,
  // which leaves \right) without a partner and gives a second error. In {\left( a } b the closing
  // brace still ends the group, so b converts normally. A wrong \end inside a matrix is an error
  // in its cell, and the table continues to its own \end. In \frac\displaystyle x the error fills
  // the numerator, so the mfrac keeps its two children.
  expectCases({
      {"\\foo{x}", error("\\foo") + "<mi>x</mi>"},
      {"\\frac{a}", error("\\frac{a}")},
      {"\\frac{a}}b", error("\\frac{a}") + error("}") + "<mi>b</mi>"},
      {"{a+b", error("{a+b")},
      {"a}b", "<mi>a</mi>" + error("}") + "<mi>b</mi>"},
      {"a & b", "<mi>a</mi>" + error("&amp;") + "<mi>b</mi>"},
      {"\\right)", error("\\right)")},
      {"\\left( x", error("\\left( x")},
      {"\\left( x \\right", error("\\left( x \\right")},
      {"\\left x \\right)", error("\\left x") + error("\\right)")},
      {"\\middle|", error("\\middle|")},
      {"x^2^3", "<msup><mi>x</mi><mn>2</mn></msup>" + error("^3")},
      {"x_1_2", "<msub><mi>x</mi><mn>1</mn></msub>" + error("_2")},
      {"x'^2'", "<msup><mi>x</mi><mrow><mo>′</mo><mn>2</mn></mrow></msup>" + error("&#39;")},
      {"x^", "<mi>x</mi>" + error("^")},
      {"x\\limits", "<mi>x</mi>" + error("\\limits")},
      {"\\sqrt[3", error("\\sqrt[3")},
      {"\\begin{matrix} a", error("\\begin{matrix} a")},
      {"\\end{matrix}", error("\\end{matrix}")},
      {"\\begin{foo} a \\end{foo}", error("\\begin{foo} a \\end{foo}")},
      {"\\begin{matrix} a \\end{pmatrix} \\end{matrix}",
       "<mtable displaystyle=\"false\"><mtr><mtd><mi>a</mi>" + error("\\end{pmatrix}") +
           "</mtd></mtr></mtable>"},
      {"{\\left( a } b", error("\\left( a ") + "<mi>b</mi>"},
      {"\\color{nosuch}x", error("\\color{nosuch}") + "<mi>x</mi>"},
      {"\\text{abc", error("\\text{abc")},
      {"a \\over b \\over c",
       "<mfrac><mi>a</mi><mrow><mi>b</mi>" + error("\\over") + "<mi>c</mi></mrow></mfrac>"},
      {"#1 $", error("#") + "<mn>1</mn>" + error("$")},
      {"\\", error("\\")},
      {"\\frac\\displaystyle x", "<mfrac>" + error("\\displaystyle") + "<mi>x</mi></mfrac>"},
      {"\\not\\frac", error("\\not") + error("\\frac")},
  });
}

// Source text reaches the output by three routes: text content, error content and the annotation.
// Each has to escape the XML special characters, and a single formula goes through all three here,
// so one forgotten route shows up in the comparison.
TEST(MathML, EscapesEverywhereAndKeepsTheSourceAsAnnotation) {
  // Holds the five special characters <, >, &, " and '. The quotes occur twice: in the \text,
  // which converts, and in a colour that is not valid and so ends up inside an merror.
  const std::string latex = "\\text{<a href=\"x\">&'} < b \\color{#abc'\"}";
  const std::string m = toMathML(parse(latex), Display::Inline);
  // The whole element is compared, which also fixes the wrapper: semantics holds exactly one mrow
  // with the formula, followed by the annotation with the source, spaces included.
  EXPECT_EQ(
      m,
      "<math xmlns=\"http://www.w3.org/1998/Math/MathML\" display=\"inline\"><semantics><mrow>"
      "<mtext>&lt;a href=&quot;x&quot;&gt;&amp;&#39;</mtext><mo>&lt;</mo><mi>b</mi><merror>"
      "<mtext>\\color{#abc&#39;&quot;}</mtext></merror></mrow>"
      "<annotation encoding=\"application/x-tex\">\\text{&lt;a href=&quot;x&quot;&gt;&amp;&#39;} &lt; b \\color{#abc&#39;&quot;}</annotation>"
      "</semantics></math>");
  // The row above covers inline display, so for block display only the attribute is searched for.
  EXPECT_NE(toMathML(parse("x"), Display::Block).find("display=\"block\""), std::string::npos);
}

// XML 1.0 forbids most control characters and U+FFFF even as character references, so escaping
// cannot help and they have to be replaced. A byte 0xFF never occurs in valid UTF-8. In the
// literal below the letters after the escapes matter: a hex escape takes in all hex digits that
// follow, and y and z end it where a letter from a to f would not.
TEST(MathML, BytesXmlCannotCarryBecomeReplacementCharacters) {
  // Invalid UTF-8, a control character and U+FFFF.
  const std::string latex =
      "x\xFFy\x01z\xEF\xBF\xBF";
  // The full output is kept as well, because the body alone does not include the annotation.
  const std::string m = toMathML(parse(latex), Display::Inline);
  // The replacement works per character, not per byte: the last three bytes form one U+FFFF and
  // give one U+FFFD. Each replacement stands as an identifier of its own, and the letters around
  // it are unaffected.
  EXPECT_EQ(mathmlBody(latex),
            "<mi>x</mi><mi>\uFFFD</mi><mi>y</mi><mi>\uFFFD</mi><mi>z</mi><mi>\uFFFD</mi>");
  // The annotation repeats the source separately from the converted tree, so it needs the same
  // replacement; one bad character there would make the whole document unreadable to an XML
  // parser.
  EXPECT_NE(m.find("<annotation encoding=\"application/x-tex\">x\uFFFDy\uFFFDz\uFFFD</annotation>"),
            std::string::npos);
}

// Inline and block style must share their markup, with the renderer deriving the difference from
// the display attribute. The limits of the sum show how: movablelimits is written in both cases
// and takes effect only in inline style.
TEST(MathML, InlineAndBlockDifferOnlyInTheDisplayAttribute) {
  // One parsed formula is written twice, so a difference can come only from the writing. A sum
  // with limits and a fraction are used because both look different in the two styles.
  const Formula f = parse("\\sum_{i=1}^n \\frac{1}{i}");
  // Not const, since the attribute is rewritten in place before the comparison.
  std::string inlineMathML = toMathML(f, Display::Inline);
  const std::string block = toMathML(f, Display::Block);
  // 16 is the length of display="inline" including its quotes. Were the attribute absent, find
  // would return npos and replace would throw std::out_of_range, which also fails the test.
  inlineMathML.replace(inlineMathML.find("display=\"inline\""), 16, "display=\"block\"");
  EXPECT_EQ(inlineMathML, block);
}

// Lets a caller learn of a failure without searching the markup for merror. One failed part is
// enough, however much of the formula converts, and an empty formula counts as a success.
TEST(MathML, HasErrorsSaysWhetherAnyPartFailed) {
  EXPECT_FALSE(hasErrors(parse("\\frac{a}{b} + \\sqrt{x}")));
  EXPECT_FALSE(hasErrors(parse("")));
  // The fraction before it is sound, so the flag has to come from the later \sqrt that lacks its
  // argument.
  EXPECT_TRUE(hasErrors(parse("\\frac{a}{b} + \\sqrt")));
  EXPECT_TRUE(hasErrors(parse("{")));
  // Empty input gives an empty body, with no placeholder element and no merror.
  EXPECT_EQ(mathmlBody(""), "");
}

}  // namespace
}  // namespace wren::math
