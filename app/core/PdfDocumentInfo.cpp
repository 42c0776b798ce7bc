/*
 * Fills a PDF's document information from a Markdown document's front matter, falling back to the
 * caller's title and the user's locale where the document gives none.
 */
#include "app/core/PdfDocumentInfo.h"

#include <glib.h>

#include "app/core/Version.h"
#include "markdown/FrontMatter.h"
#include "markdown/Slugs.h"

namespace wren {

namespace {

// A text value as it stands; a list's text items joined with ", ".
std::string joined(const md::FrontMatterValue& value) {
  if (value.kind == md::FrontMatterValue::Kind::Text) return value.text;
  std::string text;
  if (value.kind != md::FrontMatterValue::Kind::List) return text;
  for (const md::FrontMatterValue& item : value.items) {
    // Skipped items add no separator: text items "a", "" and "b" give "a, b".
    if (item.kind != md::FrontMatterValue::Kind::Text || item.text.empty()) continue;
    if (!text.empty()) text += ", ";
    text += item.text;
  }
  return text;
}

// The first of `keys` the front matter gives a value to.
std::string entry(const md::FrontMatter* front, std::initializer_list<const char*> keys) {
  if (front == nullptr) return {};
  // The order of `keys` decides, not the order in the front matter; an empty value lets a later
  // duplicate or the next key answer.
  for (const char* key : keys) {
    for (const md::FrontMatterEntry& e : front->entries) {
      if (e.key != key) continue;
      std::string value = joined(e.value);
      if (!value.empty()) return value;
    }
  }
  return {};
}

}  // namespace

std::string languageTag(const std::string& locale) {
  // Encoding and modifier go first, so "de_DE.UTF-8" ends as "de-DE" and "C.UTF-8" is caught below
  // as "C".
  std::string tag = locale.substr(0, locale.find_first_of(".@"));
  if (tag.empty() || tag == "C" || tag == "POSIX") return {};
  for (char& c : tag) {
    if (c == '_') c = '-';
  }
  return tag;
}

pdf::DocumentInfo pdfDocumentInfo(const md::Markdown& document, const std::string& fallbackTitle) {
  const md::FrontMatter* front = document.frontMatter();
  pdf::DocumentInfo info;
  info.title = md::documentTitle(document).value_or(fallbackTitle);
  info.author = entry(front, {"author", "authors"});
  info.keywords = entry(front, {"tags", "keywords"});
  info.creator = std::string("Wrenfold Markdown ") + kVersionText;
  info.language = entry(front, {"lang", "language"});
  // GLib's list always ends with "C", so element 0 exists; in that locale the language stays
  // empty.
  if (info.language.empty()) info.language = languageTag(g_get_language_names()[0]);
  return info;
}

}  // namespace wren
