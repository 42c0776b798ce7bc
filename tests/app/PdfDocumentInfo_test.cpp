// What a PDF says about its document: title, author and keywords from the front matter,
// the program, the language from `lang` or the locale.

#include <gtest/gtest.h>

#include "app/core/PdfDocumentInfo.h"

namespace wren {
namespace {

// The title falls back from the front matter to the first heading and then to the file name. Lists
// of authors or tags are joined with a comma and a space.
TEST(PdfDocumentInfo, FromTheFrontMatter) {
  const struct {
    const char* text;
    const char* title;
    const char* author;
    const char* keywords;
    const char* language;
  } cases[] = {
      {"---\ntitle: Notes\nauthor: Ada\ntags: [a, b]\nlang: de-CH\n---\n# Heading\n", "Notes", "Ada", "a, b", "de-CH"},
      {"---\nauthors:\n  - Ada\n  - Charles\nkeywords: x, y\n---\n# Heading\n", "Heading", "Ada, Charles", "x, y", nullptr},
      {"No heading at all.\n", "file name", "", "", nullptr},
  };
  for (const auto& c : cases) {
    const pdf::DocumentInfo info = pdfDocumentInfo(md::Markdown::parse(std::string(c.text)), "file name");
    EXPECT_EQ(info.title, c.title) << c.text;
    EXPECT_EQ(info.author, c.author) << c.text;
    EXPECT_EQ(info.keywords, c.keywords) << c.text;
    // A null language means that the text names none; the value then depends on the locale of the
    // machine and is not checked.
    if (c.language != nullptr) {
      EXPECT_EQ(info.language, c.language) << c.text;
    }
    // Compares only the start, since a changing part may follow.
    EXPECT_EQ(info.creator.rfind("Wrenfold Markdown ", 0), 0u);
  }
}

// The encoding after "." and the variant after "@" are cut off, and "_" becomes "-". C and POSIX
// name no language, so they give an empty tag.
TEST(PdfDocumentInfo, LanguageTagsFromLocaleNames) {
  EXPECT_EQ(languageTag("en_GB.UTF-8"), "en-GB");
  EXPECT_EQ(languageTag("sr_RS@latin"), "sr-RS");
  EXPECT_EQ(languageTag("fr"), "fr");
  EXPECT_EQ(languageTag("C"), "");
  EXPECT_EQ(languageTag("POSIX"), "");
  EXPECT_EQ(languageTag(""), "");
}

}  // namespace
}  // namespace wren
