/*
 * Maps command names and typed characters to the text and kind of the symbol they stand for. Two
 * constant arrays hold the data; on first use they are indexed into two hash maps, one by name and
 * one by code point, which findSymbol and findCharacter then only read. The parser turns a
 * symbol's kind into a spacing class with atomOf, and that class drives the later handling of
 * scripts and signs. Negation works on text alone, with its own table of code point pairs and a
 * combining stroke for everything else. The order of entries matters, because the first entry for
 * a character keeps it.
 */
#include "math/Symbols.h"

#include <unordered_map>
#include <utility>

#include "math/Utf8.h"

namespace wren::math {

namespace {

// Short names keep the table below readable. This kind covers the small Greek letters and also the
// \var capitals.
constexpr SymbolKind L = SymbolKind::Letter;
// The capital Greek letters. \Gamma and \varGamma have the same text and differ only in this kind,
// so code that styles letters must look at the kind and not at the character.
constexpr SymbolKind U = SymbolKind::UprightLetter;
constexpr SymbolKind O = SymbolKind::Ordinary;
// Has the same spacing class as O, since atomOf gives Ord for both; quantifiers, dots, '/' and the
// backslash are among its entries.
constexpr SymbolKind OO = SymbolKind::OrdinaryOperator;
// Entries of this kind may lose their binary spacing again in fold(), when an operand is missing.
// Together with R it also decides whether \dots is centred.
constexpr SymbolKind B = SymbolKind::Binary;
constexpr SymbolKind R = SymbolKind::Relation;
constexpr SymbolKind OP = SymbolKind::Open;
// '!' and '?' are of this kind too, when typed. In "n! - 1" the minus therefore follows a closing
// atom and stays binary.
constexpr SymbolKind CL = SymbolKind::Close;
// For bars that look the same on both sides. The \lvert and \rvert pairs carry OP and CL instead,
// for when the side is known. After \left or \big, all three kinds are accepted.
constexpr SymbolKind F = SymbolKind::Fence;
// A sign right after punctuation has no left operand: in "(a, -b)" the minus becomes ordinary.
constexpr SymbolKind P = SymbolKind::Punctuation;
constexpr SymbolKind LO = SymbolKind::LargeOperator;
// Separate from LO although atomOf gives both the class Op, so that integrals can be told from
// sums and products.
constexpr SymbolKind I = SymbolKind::Integral;
constexpr SymbolKind FN = SymbolKind::Function;
// Names such as lim and max, kept apart from FN names such as sin. The text is what is shown, so
// \limsup holds two words with a thin space between them.
constexpr SymbolKind LF = SymbolKind::LimitFunction;

// Where several commands stand for one character, the first is what the character typed
// as itself means (⊥ is \perp, Γ is \Gamma).
// clang-format off
constexpr Symbol kSymbols[] = {
    // Greek
    {"alpha", "\u03B1", L}, {"beta", "\u03B2", L}, {"gamma", "\u03B3", L},
    {"delta", "\u03B4", L}, {"epsilon", "\u03F5", L}, {"varepsilon", "\u03B5", L},
    {"zeta", "\u03B6", L}, {"eta", "\u03B7", L}, {"theta", "\u03B8", L},
    {"vartheta", "\u03D1", L}, {"iota", "\u03B9", L}, {"kappa", "\u03BA", L},
    {"varkappa", "\u03F0", L}, {"lambda", "\u03BB", L}, {"mu", "\u03BC", L},
    {"nu", "\u03BD", L}, {"xi", "\u03BE", L}, {"omicron", "\u03BF", L},
    {"pi", "\u03C0", L}, {"varpi", "\u03D6", L}, {"rho", "\u03C1", L},
    {"varrho", "\u03F1", L}, {"sigma", "\u03C3", L}, {"varsigma", "\u03C2", L},
    {"tau", "\u03C4", L}, {"upsilon", "\u03C5", L}, {"phi", "\u03D5", L},
    {"varphi", "\u03C6", L}, {"chi", "\u03C7", L}, {"psi", "\u03C8", L},
    {"omega", "\u03C9", L}, {"digamma", "\u03DD", L},
    {"Alpha", "\u0391", U}, {"Beta", "\u0392", U}, {"Gamma", "\u0393", U},
    {"Delta", "\u0394", U}, {"Epsilon", "\u0395", U}, {"Zeta", "\u0396", U},
    {"Eta", "\u0397", U}, {"Theta", "\u0398", U}, {"Iota", "\u0399", U},
    {"Kappa", "\u039A", U}, {"Lambda", "\u039B", U}, {"Mu", "\u039C", U},
    {"Nu", "\u039D", U}, {"Xi", "\u039E", U}, {"Omicron", "\u039F", U},
    {"Pi", "\u03A0", U}, {"Rho", "\u03A1", U}, {"Sigma", "\u03A3", U},
    {"Tau", "\u03A4", U}, {"Upsilon", "\u03A5", U}, {"Phi", "\u03A6", U},
    {"Chi", "\u03A7", U}, {"Psi", "\u03A8", U}, {"Omega", "\u03A9", U},
    {"varGamma", "\u0393", L}, {"varDelta", "\u0394", L}, {"varTheta", "\u0398", L},
    {"varLambda", "\u039B", L}, {"varXi", "\u039E", L}, {"varPi", "\u03A0", L},
    {"varSigma", "\u03A3", L}, {"varUpsilon", "\u03A5", L}, {"varPhi", "\u03A6", L},
    {"varPsi", "\u03A8", L}, {"varOmega", "\u03A9", L},
    // Hebrew and letter-like symbols
    {"aleph", "\u2135", O}, {"beth", "\u2136", O}, {"gimel", "\u2137", O},
    {"daleth", "\u2138", O}, {"hbar", "\u210F", O}, {"hslash", "\u210F", O},
    {"ell", "\u2113", O}, {"wp", "\u2118", O}, {"Re", "\u211C", O}, {"Im", "\u2111", O},
    {"partial", "\u2202", O}, {"infty", "\u221E", O}, {"nabla", "\u2207", U},
    {"emptyset", "\u2205", O}, {"varnothing", "\u2205", O}, {"imath", "\u0131", L},
    {"jmath", "\u0237", L}, {"eth", "\u00F0", L}, {"complement", "\u2201", O},
    {"mho", "\u2127", O}, {"Finv", "\u2132", O}, {"Game", "\u2141", O},
    {"Bbbk", "\U0001D55C", O},
    // Other ordinary symbols
    {"forall", "\u2200", OO}, {"exists", "\u2203", OO}, {"nexists", "\u2204", OO},
    {"neg", "\u00AC", OO}, {"lnot", "\u00AC", OO}, {"prime", "\u2032", OO},
    {"backprime", "\u2035", OO}, {"surd", "\u221A", OO}, {"angle", "\u2220", OO},
    {"measuredangle", "\u2221", OO}, {"sphericalangle", "\u2222", OO},
    {"top", "\u22A4", O}, {"triangle", "\u25B3", O},
    {"triangledown", "\u25BD", O}, {"square", "\u25A1", O}, {"Box", "\u25A1", O},
    {"blacksquare", "\u25A0", O}, {"Diamond", "\u25C7", O}, {"lozenge", "\u25CA", O},
    {"blacklozenge", "\u29EB", O}, {"bigstar", "\u2605", O},
    {"blacktriangle", "\u25B2", O}, {"blacktriangledown", "\u25BC", O},
    {"blacktriangleleft", "\u25C0", O}, {"blacktriangleright", "\u25B6", O},
    {"clubsuit", "\u2663", O}, {"diamondsuit", "\u2662", O}, {"heartsuit", "\u2661", O},
    {"spadesuit", "\u2660", O}, {"flat", "\u266D", O}, {"natural", "\u266E", O},
    {"sharp", "\u266F", O}, {"checkmark", "\u2713", O}, {"diagup", "\u2571", O},
    {"diagdown", "\u2572", O}, {"S", "\u00A7", O}, {"P", "\u00B6", O},
    {"copyright", "\u00A9", O}, {"pounds", "\u00A3", O}, {"degree", "\u00B0", O},
    {"$", "$", O}, {"%", "%", O}, {"&", "&", O}, {"#", "#", O}, {"_", "_", O},
    {"backslash", "\\", OO}, {"textbackslash", "\\", OO},
    // Binary operators
    {"pm", "\u00B1", B}, {"mp", "\u2213", B}, {"times", "\u00D7", B},
    {"div", "\u00F7", B}, {"cdot", "\u22C5", B}, {"ast", "\u2217", B},
    {"star", "\u22C6", B}, {"circ", "\u2218", B}, {"bullet", "\u2219", B},
    {"oplus", "\u2295", B}, {"ominus", "\u2296", B}, {"otimes", "\u2297", B},
    {"oslash", "\u2298", B}, {"odot", "\u2299", B}, {"cap", "\u2229", B},
    {"cup", "\u222A", B}, {"sqcap", "\u2293", B}, {"sqcup", "\u2294", B},
    {"uplus", "\u228E", B}, {"wedge", "\u2227", B}, {"land", "\u2227", B},
    {"vee", "\u2228", B}, {"lor", "\u2228", B}, {"setminus", "\u2216", B},
    {"smallsetminus", "\u2216", B}, {"wr", "\u2240", B}, {"diamond", "\u22C4", B},
    {"bigtriangleup", "\u25B3", B}, {"bigtriangledown", "\u25BD", B},
    {"triangleleft", "\u25C3", B}, {"triangleright", "\u25B9", B},
    {"lhd", "\u22B2", B}, {"rhd", "\u22B3", B}, {"unlhd", "\u22B4", B},
    {"unrhd", "\u22B5", B}, {"amalg", "\u2A3F", B}, {"dagger", "\u2020", B},
    {"ddagger", "\u2021", B}, {"barwedge", "\u22BC", B}, {"veebar", "\u22BB", B},
    {"boxplus", "\u229E", B}, {"boxminus", "\u229F", B}, {"boxtimes", "\u22A0", B},
    {"boxdot", "\u22A1", B}, {"circleddash", "\u229D", B}, {"circledast", "\u229B", B},
    {"circledcirc", "\u229A", B}, {"dotplus", "\u2214", B},
    {"divideontimes", "\u22C7", B}, {"ltimes", "\u22C9", B}, {"rtimes", "\u22CA", B},
    {"leftthreetimes", "\u22CB", B}, {"rightthreetimes", "\u22CC", B},
    {"curlywedge", "\u22CF", B}, {"curlyvee", "\u22CE", B}, {"intercal", "\u22BA", B},
    {"centerdot", "\u22C5", B}, {"Cap", "\u22D2", B}, {"Cup", "\u22D3", B},
    {"doublebarwedge", "\u2A5E", B},
    // Relations
    {"le", "\u2264", R}, {"leq", "\u2264", R}, {"ge", "\u2265", R}, {"geq", "\u2265", R},
    {"ne", "\u2260", R}, {"neq", "\u2260", R}, {"lt", "<", R}, {"gt", ">", R},
    {"equiv", "\u2261", R}, {"nequiv", "\u2262", R}, {"approx", "\u2248", R},
    {"sim", "\u223C", R}, {"simeq", "\u2243", R}, {"cong", "\u2245", R},
    {"ncong", "\u2247", R}, {"nsim", "\u2241", R}, {"propto", "\u221D", R},
    {"varpropto", "\u221D", R}, {"asymp", "\u224D", R}, {"doteq", "\u2250", R},
    {"doteqdot", "\u2251", R}, {"fallingdotseq", "\u2252", R},
    {"risingdotseq", "\u2253", R}, {"coloneqq", "\u2254", R}, {"eqqcolon", "\u2255", R},
    {"eqcirc", "\u2256", R}, {"circeq", "\u2257", R}, {"triangleq", "\u225C", R},
    {"bumpeq", "\u224F", R}, {"Bumpeq", "\u224E", R}, {"thicksim", "\u223C", R},
    {"thickapprox", "\u2248", R}, {"approxeq", "\u224A", R}, {"backsim", "\u223D", R},
    {"backsimeq", "\u22CD", R}, {"eqsim", "\u2242", R}, {"ll", "\u226A", R},
    {"gg", "\u226B", R}, {"lll", "\u22D8", R}, {"ggg", "\u22D9", R},
    {"leqq", "\u2266", R}, {"geqq", "\u2267", R}, {"leqslant", "\u2A7D", R},
    {"geqslant", "\u2A7E", R}, {"eqslantless", "\u2A95", R}, {"eqslantgtr", "\u2A96", R},
    {"lesssim", "\u2272", R}, {"gtrsim", "\u2273", R}, {"lessapprox", "\u2A85", R},
    {"gtrapprox", "\u2A86", R}, {"lessgtr", "\u2276", R}, {"gtrless", "\u2277", R},
    {"lesseqgtr", "\u22DA", R}, {"gtreqless", "\u22DB", R}, {"lessdot", "\u22D6", R},
    {"gtrdot", "\u22D7", R}, {"lneq", "\u2A87", R}, {"gneq", "\u2A88", R},
    {"lneqq", "\u2268", R}, {"gneqq", "\u2269", R}, {"lnsim", "\u22E6", R},
    {"gnsim", "\u22E7", R}, {"nless", "\u226E", R}, {"ngtr", "\u226F", R},
    {"nleq", "\u2270", R}, {"ngeq", "\u2271", R}, {"prec", "\u227A", R},
    {"succ", "\u227B", R}, {"preceq", "\u2AAF", R}, {"succeq", "\u2AB0", R},
    {"preccurlyeq", "\u227C", R}, {"succcurlyeq", "\u227D", R}, {"precsim", "\u227E", R},
    {"succsim", "\u227F", R}, {"nprec", "\u2280", R}, {"nsucc", "\u2281", R},
    {"npreceq", "\u22E0", R}, {"nsucceq", "\u22E1", R}, {"curlyeqprec", "\u22DE", R},
    {"curlyeqsucc", "\u22DF", R}, {"subset", "\u2282", R}, {"supset", "\u2283", R},
    {"subseteq", "\u2286", R}, {"supseteq", "\u2287", R}, {"subsetneq", "\u228A", R},
    {"supsetneq", "\u228B", R}, {"subseteqq", "\u2AC5", R}, {"supseteqq", "\u2AC6", R},
    {"nsubseteq", "\u2288", R}, {"nsupseteq", "\u2289", R}, {"Subset", "\u22D0", R},
    {"Supset", "\u22D1", R}, {"sqsubset", "\u228F", R}, {"sqsupset", "\u2290", R},
    {"sqsubseteq", "\u2291", R}, {"sqsupseteq", "\u2292", R}, {"in", "\u2208", R},
    {"notin", "\u2209", R}, {"ni", "\u220B", R}, {"owns", "\u220B", R},
    {"mid", "\u2223", R}, {"nmid", "\u2224", R}, {"parallel", "\u2225", R},
    {"nparallel", "\u2226", R}, {"shortmid", "\u2223", R}, {"shortparallel", "\u2225", R},
    {"perp", "\u22A5", R}, {"bot", "\u22A5", O}, {"vdash", "\u22A2", R}, {"dashv", "\u22A3", R},
    {"models", "\u22A8", R}, {"vDash", "\u22A8", R}, {"Vdash", "\u22A9", R},
    {"Vvdash", "\u22AA", R}, {"nvdash", "\u22AC", R}, {"nvDash", "\u22AD", R},
    {"nVdash", "\u22AE", R}, {"nVDash", "\u22AF", R}, {"bowtie", "\u22C8", R},
    {"Join", "\u22C8", R}, {"smile", "\u2323", R}, {"frown", "\u2322", R},
    {"between", "\u226C", R}, {"pitchfork", "\u22D4", R}, {"therefore", "\u2234", R},
    {"because", "\u2235", R}, {"vartriangleleft", "\u22B2", R},
    {"vartriangleright", "\u22B3", R}, {"trianglelefteq", "\u22B4", R},
    {"trianglerighteq", "\u22B5", R}, {"ntriangleleft", "\u22EA", R},
    {"ntriangleright", "\u22EB", R}, {"ntrianglelefteq", "\u22EC", R},
    {"ntrianglerighteq", "\u22ED", R}, {"multimap", "\u22B8", R},
    // Arrows
    {"to", "\u2192", R}, {"rightarrow", "\u2192", R}, {"gets", "\u2190", R},
    {"leftarrow", "\u2190", R}, {"leftrightarrow", "\u2194", R},
    {"Rightarrow", "\u21D2", R}, {"Leftarrow", "\u21D0", R},
    {"Leftrightarrow", "\u21D4", R}, {"longrightarrow", "\u27F6", R},
    {"longleftarrow", "\u27F5", R}, {"longleftrightarrow", "\u27F7", R},
    {"Longrightarrow", "\u27F9", R}, {"Longleftarrow", "\u27F8", R},
    {"Longleftrightarrow", "\u27FA", R}, {"implies", "\u27F9", R},
    {"impliedby", "\u27F8", R}, {"iff", "\u27FA", R}, {"mapsto", "\u21A6", R},
    {"longmapsto", "\u27FC", R}, {"hookrightarrow", "\u21AA", R},
    {"hookleftarrow", "\u21A9", R}, {"uparrow", "\u2191", R}, {"downarrow", "\u2193", R},
    {"updownarrow", "\u2195", R}, {"Uparrow", "\u21D1", R}, {"Downarrow", "\u21D3", R},
    {"Updownarrow", "\u21D5", R}, {"nearrow", "\u2197", R}, {"searrow", "\u2198", R},
    {"swarrow", "\u2199", R}, {"nwarrow", "\u2196", R},
    {"leftharpoonup", "\u21BC", R}, {"leftharpoondown", "\u21BD", R},
    {"rightharpoonup", "\u21C0", R}, {"rightharpoondown", "\u21C1", R},
    {"rightleftharpoons", "\u21CC", R}, {"leftrightharpoons", "\u21CB", R},
    {"upharpoonleft", "\u21BF", R}, {"upharpoonright", "\u21BE", R},
    {"restriction", "\u21BE", R}, {"downharpoonleft", "\u21C3", R},
    {"downharpoonright", "\u21C2", R}, {"leftleftarrows", "\u21C7", R},
    {"rightrightarrows", "\u21C9", R}, {"leftrightarrows", "\u21C6", R},
    {"rightleftarrows", "\u21C4", R}, {"twoheadrightarrow", "\u21A0", R},
    {"twoheadleftarrow", "\u219E", R}, {"rightarrowtail", "\u21A3", R},
    {"leftarrowtail", "\u21A2", R}, {"looparrowright", "\u21AC", R},
    {"looparrowleft", "\u21AB", R}, {"curvearrowright", "\u21B7", R},
    {"curvearrowleft", "\u21B6", R}, {"circlearrowright", "\u21BB", R},
    {"circlearrowleft", "\u21BA", R}, {"Rsh", "\u21B1", R}, {"Lsh", "\u21B0", R},
    {"leadsto", "\u21DD", R}, {"rightsquigarrow", "\u21DD", R},
    {"nrightarrow", "\u219B", R}, {"nleftarrow", "\u219A", R},
    {"nleftrightarrow", "\u21AE", R}, {"nRightarrow", "\u21CF", R},
    {"nLeftarrow", "\u21CD", R}, {"nLeftrightarrow", "\u21CE", R},
    {"Rrightarrow", "\u21DB", R}, {"Lleftarrow", "\u21DA", R},
    {"dashrightarrow", "\u21E2", R}, {"dashleftarrow", "\u21E0", R},
    // Large operators
    {"sum", "\u2211", LO}, {"prod", "\u220F", LO}, {"coprod", "\u2210", LO},
    {"bigcup", "\u22C3", LO}, {"bigcap", "\u22C2", LO}, {"bigvee", "\u22C1", LO},
    {"bigwedge", "\u22C0", LO}, {"bigoplus", "\u2A01", LO}, {"bigotimes", "\u2A02", LO},
    {"bigodot", "\u2A00", LO}, {"biguplus", "\u2A04", LO}, {"bigsqcup", "\u2A06", LO},
    {"int", "\u222B", I}, {"iint", "\u222C", I}, {"iiint", "\u222D", I},
    {"iiiint", "\u2A0C", I}, {"oint", "\u222E", I}, {"oiint", "\u222F", I},
    {"oiiint", "\u2230", I}, {"smallint", "\u222B", I},
    // Function names
    {"arccos", "arccos", FN}, {"arcsin", "arcsin", FN}, {"arctan", "arctan", FN},
    {"arg", "arg", FN}, {"cos", "cos", FN}, {"cosh", "cosh", FN}, {"cot", "cot", FN},
    {"coth", "coth", FN}, {"csc", "csc", FN}, {"deg", "deg", FN}, {"dim", "dim", FN},
    {"exp", "exp", FN}, {"hom", "hom", FN}, {"ker", "ker", FN}, {"lg", "lg", FN},
    {"ln", "ln", FN}, {"log", "log", FN}, {"sec", "sec", FN}, {"sin", "sin", FN},
    {"sinh", "sinh", FN}, {"tan", "tan", FN}, {"tanh", "tanh", FN},
    {"det", "det", LF}, {"gcd", "gcd", LF}, {"inf", "inf", LF}, {"lim", "lim", LF},
    {"liminf", "lim\u2009inf", LF}, {"limsup", "lim\u2009sup", LF}, {"max", "max", LF},
    {"min", "min", LF}, {"Pr", "Pr", LF}, {"sup", "sup", LF},
    {"injlim", "inj\u2009lim", LF}, {"projlim", "proj\u2009lim", LF},
    // Delimiters
    {"{", "{", OP}, {"}", "}", CL}, {"lbrace", "{", OP}, {"rbrace", "}", CL},
    {"lbrack", "[", OP}, {"rbrack", "]", CL}, {"langle", "\u27E8", OP},
    {"rangle", "\u27E9", CL}, {"lfloor", "\u230A", OP}, {"rfloor", "\u230B", CL},
    {"lceil", "\u2308", OP}, {"rceil", "\u2309", CL}, {"lgroup", "\u27EE", OP},
    {"rgroup", "\u27EF", CL}, {"lmoustache", "\u23B0", OP}, {"rmoustache", "\u23B1", CL},
    {"ulcorner", "\u231C", OP}, {"urcorner", "\u231D", CL}, {"llcorner", "\u231E", OP},
    {"lrcorner", "\u231F", CL}, {"llbracket", "\u27E6", OP}, {"rrbracket", "\u27E7", CL},
    {"vert", "|", F}, {"Vert", "\u2016", F}, {"|", "\u2016", F}, {"lvert", "|", OP},
    {"rvert", "|", CL}, {"lVert", "\u2016", OP}, {"rVert", "\u2016", CL},
    // Punctuation and dots
    {"colon", ":", P}, {"cdotp", "\u22C5", P}, {"ldotp", ".", P},
    {"ldots", "\u2026", OO}, {"cdots", "\u22EF", OO}, {"vdots", "\u22EE", OO},
    {"ddots", "\u22F1", OO}, {"iddots", "\u22F0", OO}, {"dotsb", "\u22EF", OO},
    {"dotsm", "\u22EF", OO}, {"dotsi", "\u22EF", OO}, {"dotsc", "\u2026", OO},
    {"dotso", "\u2026", OO},
};

// clang-format on

// Characters that mean something other than an identifier when typed as themselves.
// clang-format off
constexpr Symbol kCharacters[] = {
    {"", "+", B}, {"", "\u2212", B}, {"", "=", R}, {"", "<", R}, {"", ">", R},
    {"", ":", R}, {"", "(", OP}, {"", ")", CL}, {"", "[", OP}, {"", "]", CL},
    {"", "|", F}, {"", ",", P}, {"", ";", P}, {"", "!", CL}, {"", "?", CL},
    {"", ".", OO}, {"", "/", OO}, {"", "\"", O}, {"", "@", O}, {"", "`", O},
    {"", "\u00B7", B},
};
// clang-format on
// '-' and '*' stand for other characters.
constexpr Symbol kMinus = {"", "\u2212", B};
// These two stay out of kCharacters because that array is indexed by its own text, which would
// file this entry under U+2217 and leave a typed '*' unknown. tables() adds them by hand under
// their ASCII keys.
constexpr Symbol kAsterisk = {"", "\u2217", B};

// Owns only the maps. The pointers lead into the constant arrays above and the name views into
// string literals, all of which last as long as the program, so results may be kept freely.
struct Tables {
  // Keyed by the name without its backslash and sensitive to case: "gamma" and "Gamma" are
  // different symbols. Names may be a single sign, as in \{ or \|.
  std::unordered_map<std::string_view, const Symbol*> byName;
  // Keyed by one code point as typed. An entry can come from either array, so the name in the
  // symbol found need not be what the user wrote.
  std::unordered_map<char32_t, const Symbol*> byCharacter;
};

// Built on the first call. Initialisation of a local static runs once even if several threads
// arrive together, and nothing changes the maps afterwards, so lookups need no lock.
const Tables& tables() {
  static const Tables t = [] {
    Tables t;
    // Loaded before kSymbols on purpose: emplace leaves an existing key alone, so a meaning given
    // here takes precedence over one a command would bring.
    for (const Symbol& s : kCharacters) {
      std::size_t i = 0;
      // The decoder moves i forward from where it stands, hence a fresh i for each entry. Only the
      // first code point becomes the key, so an entry in this array must be exactly one character
      // long.
      t.byCharacter.emplace(decodeUtf8(s.text, i), &s);
    }
    // Here too the first entry for a character keeps it, so moving lines in the array can change
    // what a typed character means. U+22B2, for example, is both \lhd and \vartriangleleft; the
    // binary \lhd is listed earlier and wins over the relation.
    for (const Symbol& s : kSymbols) {
      t.byName.emplace(s.name, &s);
      std::size_t i = 0;
      // Afterwards i equals the text's size only if the text is one code point. "sin" stops at 1
      // of 3 and is skipped, while the two bytes of alpha are used up and it is entered. ':' from
      // \colon is a single character but below 0x80, so a typed ':' remains the relation from
      // kCharacters. The braces are let through by name.
      const char32_t c = decodeUtf8(s.text, i);
      // Function names are words, and the escaped ASCII characters are ordinary only
      // when escaped.
      if (i == s.text.size() && (c >= 0x80 || c == '{' || c == '}')) t.byCharacter.emplace(c, &s);
    }
    // Assigned and not emplaced, so these two hold whatever was loaded before. A typed '-' thus
    // yields the true minus sign, just as U+2212 does.
    t.byCharacter['-'] = &kMinus;
    t.byCharacter['*'] = &kAsterisk;
    return t;
  }();
  return t;
}

// Relations Unicode has a negated character for.
// clang-format off
constexpr std::pair<char32_t, char32_t> kNegations[] = {
    {'=', 0x2260}, {'<', 0x226E}, {'>', 0x226F}, {0x2264, 0x2270}, {0x2265, 0x2271},
    {0x2208, 0x2209}, {0x220B, 0x220C}, {0x2282, 0x2284}, {0x2283, 0x2285},
    {0x2286, 0x2288}, {0x2287, 0x2289}, {0x2261, 0x2262}, {0x223C, 0x2241},
    {0x2243, 0x2244}, {0x2245, 0x2247}, {0x2248, 0x2249}, {0x2223, 0x2224},
    {0x2225, 0x2226}, {0x227A, 0x2280}, {0x227B, 0x2281}, {0x227C, 0x22E0},
    {0x227D, 0x22E1}, {0x22A2, 0x22AC}, {0x22A8, 0x22AD}, {0x22A9, 0x22AE},
    {0x2203, 0x2204}, {0x2192, 0x219B}, {0x2190, 0x219A}, {0x2194, 0x21AE},
    {0x21D2, 0x21CF}, {0x21D0, 0x21CD}, {0x21D4, 0x21CE}, {0x2291, 0x22E2},
    {0x2292, 0x22E3}, {0x224D, 0x226D}, {0x22B2, 0x22EA}, {0x22B3, 0x22EB},
    {0x22B4, 0x22EC}, {0x22B5, 0x22ED}, {0x2272, 0x2274}, {0x2273, 0x2275},
    {0x2276, 0x2278}, {0x2277, 0x2279},
};

// clang-format on

}  // namespace

// Gives null for an unknown name, which callers use to tell symbols from other commands. The
// pointer stays valid for the whole run and must not be freed.
const Symbol* findSymbol(std::string_view command) {
  const auto& byName = tables().byName;
  const auto it = byName.find(command);
  return it == byName.end() ? nullptr : it->second;
}

// Null is the normal answer for letters and digits, which have no entry; callers treat those on
// their own, as \not does with ASCII letters.
const Symbol* findCharacter(char32_t c) {
  const auto& byCharacter = tables().byCharacter;
  const auto it = byCharacter.find(c);
  return it == byCharacter.end() ? nullptr : it->second;
}

// Prefers a ready-made negated character and otherwise strikes the text through: "=" becomes
// U+2260, while "a" becomes 'a' followed by U+0338. The result is therefore one or more code
// points, and is never empty.
std::string negated(std::string_view text) {
  std::size_t i = 0;
  // The decoder is not called on empty text. Then c and i are both 0, no pair matches, and the
  // result is the stroke on its own.
  const char32_t c = text.empty() ? 0 : decodeUtf8(text, i);
  std::string out;
  // Holds only when the whole text was one code point. Without this test a longer text beginning
  // with '=' would be replaced by U+2260 and lose the rest.
  if (i == text.size()) {
    // A plain scan is enough for a list this short. It works in one direction only: a character
    // that is already negated is not found in the first column and gets a stroke on top.
    for (const auto& [plain, negation] : kNegations) {
      if (plain == c) {
        appendUtf8(out, negation);
        return out;
      }
    }
  }
  out = text;
  // A combining character applies to the one before it, so it has to come last. In a longer text
  // such as "lim" it strikes only the final letter.
  appendUtf8(out, 0x0338);
  return out;
}

// Reduces the kinds to the classes that spacing and fold() work with. Several kinds share a class,
// so the kind cannot be recovered from the atom.
Atom atomOf(SymbolKind kind) {
  switch (kind) {
    case SymbolKind::Binary: return Atom::Bin;
    case SymbolKind::Relation: return Atom::Rel;
    case SymbolKind::Open: return Atom::Open;
    case SymbolKind::Close: return Atom::Close;
    case SymbolKind::Punctuation: return Atom::Punct;
    // All four become Op, which is what fold() requires before it accepts a \limits. It also means
    // that a sign following them is ordinary, as in \sin -x.
    case SymbolKind::LargeOperator:
    case SymbolKind::Integral:
    case SymbolKind::Function:
    case SymbolKind::LimitFunction: return Atom::Op;
    // Letters, both ordinary kinds and fences end here. A fence is ordinary because a bare '|'
    // does not say whether it opens or closes. A new kind that needs spacing of its own must get a
    // case above, or it silently becomes Ord.
    default: return Atom::Ord;
  }
}

}  // namespace wren::math
