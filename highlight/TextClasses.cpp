/*
 * Sorts one code point into the matcher's space, word or digit class. ASCII is settled by plain
 * comparisons, so the ICU lookups, and for words the shared set built on first use, serve only
 * code points from 0x80 up.
 */
#include "highlight/TextClasses.h"

#include <unicode/uchar.h>
#include <unicode/uniset.h>

#include <memory>

namespace wren::highlight {

namespace {

const icu::UnicodeSet& wordSet() {
  static const std::unique_ptr<icu::UnicodeSet> set = [] {
    UErrorCode status = U_ZERO_ERROR;
    auto built = std::make_unique<icu::UnicodeSet>(
        icu::UnicodeString(u"[\\p{Alphabetic}\\p{Mark}\\p{Decimal_Number}"
                           u"\\p{Connector_Punctuation}\\u200c\\u200d]"),
        status);
    // A frozen set can no longer change, so threads may query it together without a lock.
    built->freeze();
    return built;
  }();
  return *set;
}

}  // namespace

bool isRegexSpace(char32_t c) {
  if (c < 0x80) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
  return u_isUWhiteSpace(static_cast<UChar32>(c));
}

bool isRegexWord(char32_t c) {
  if (c < 0x80) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
           c == u'_';
  }
  return wordSet().contains(static_cast<UChar32>(c));
}

bool isRegexDigit(char32_t c) {
  if (c < 0x80) return c >= u'0' && c <= u'9';
  return u_charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER;
}

}  // namespace wren::highlight
