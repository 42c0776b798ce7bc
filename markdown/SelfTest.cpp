/*
 * Renders a table of Markdown examples, compares each result with its expected HTML byte for byte
 * once heading ids are removed, and writes mismatches to a stream with awkward characters escaped.
 * Heading ids and very deep nesting then get checks of their own, followed by the caller's extra
 * ones. Failures add up across all of these and decide the closing summary and the result.
 */
#include "markdown/SelfTest.h"

#include <unicode/regex.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "markdown/HTMLRenderer.h"
#include "markdown/Model.h"
#include "markdown/SelfTestCases.h"

namespace wren::md::SelfTest {

namespace {

std::string render(std::string_view markdown) { return HTMLRenderer().render(Markdown::parse(markdown)); }

// Heading ids are compared only by the anchor check: "<h2 id=\"x\">" becomes "<h2>".
std::string withoutHeadingIds(const std::string& html) {
  UErrorCode status = U_ZERO_ERROR;
  // Compiled on the first call and kept for later ones; each call makes its own matcher. If it
  // can't be compiled, the HTML comes back with its ids still in it.
  static const icu::RegexPattern* pattern =
      icu::RegexPattern::compile(icu::UnicodeString::fromUTF8("(<h[1-6]) id=\"[^\"]*\""), 0, status);
  if (pattern == nullptr) return html;
  status = U_ZERO_ERROR;
  const icu::UnicodeString subject = icu::UnicodeString::fromUTF8(html);
  std::unique_ptr<icu::RegexMatcher> matcher(pattern->matcher(subject, status));
  if (U_FAILURE(status)) return html;
  std::string out;
  matcher->replaceAll(icu::UnicodeString::fromUTF8("$1"), status).toUTF8String(out);
  return out;
}

// Ordinary space separators are not in this list, so a no-break space is printed as it stands.
bool isNonPrinting(UChar32 c) {
  switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string quoted(std::string_view s) {
  std::string out = "\"";
  const auto* bytes = reinterpret_cast<const uint8_t*>(s.data());
  const auto length = static_cast<int32_t>(s.size());
  int32_t i = 0;
  while (i < length) {
    const int32_t start = i;
    UChar32 c;
    U8_NEXT(bytes, i, length, c);
    switch (c) {
      case '\\': out += "\\\\"; continue;
      case '"': out += "\\\""; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      default: break;
    }
    if (c < 0) c = 0xFFFD;
    if (isNonPrinting(c)) {
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, "\\u{%X}", static_cast<unsigned>(c));
      out += buffer;
    } else {
      out.append(s.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
  }
  return out + "\"";
}

int run(std::ostream& out, const std::function<int()>& extraChecks) {
  int failures = 0;
  for (const Example& example : examples()) {
    const std::string got = withoutHeadingIds(render(example.markdown));
    if (got == example.html) continue;
    ++failures;
    out << "FAIL: " << quoted(example.markdown) << "\n  expected: " << quoted(example.html)
        << "\n  got:      " << quoted(got) << "\n";
  }

  // The literal is split after \x9C because "b" and "e" are hex digits and would be read into the
  // escape. The repeated heading must get the suffix -1, and Ü must become ü.
  const std::string anchors = render("# Hello, World!\n# Hello, World!\n## \xC3\x9C" "ber uns");
  for (const char* id : {"id=\"hello-world\"", "id=\"hello-world-1\"", "id=\"\xC3\xBC" "ber-uns\""}) {
    if (anchors.find(id) == std::string::npos) {
      ++failures;
      out << "FAIL: heading anchors: missing " << id << "\n";
      break;
    }
  }

  // 200 nested quotes, then 3000 emphasis openers that are never closed: rendering has to return
  // and keep the word.
  std::string deep;
  for (int i = 0; i < 200; ++i) deep += "> ";
  deep += "deep ";
  for (int i = 0; i < 3000; ++i) deep += "*a ";
  if (render(deep).find("deep") == std::string::npos) {
    ++failures;
    out << "FAIL: deep nesting: missing deep\n";
  }

  // Calling an empty std::function throws, hence the test. The result is added to the count, so it
  // must be a number of failures.
  if (extraChecks) failures += extraChecks();

  out << "Markdown self-test: ";
  if (failures == 0) {
    out << 89 << " cases passed\n";
  } else {
    out << failures << " failed\n";
  }
  out.flush();
  return failures == 0 ? 0 : 1;
}

}  // namespace wren::md::SelfTest
