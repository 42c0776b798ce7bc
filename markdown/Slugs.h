#pragma once
// Plain text of inlines, unique heading anchor ids and the document title; shared by the
// HTML renderer and the Word export so both agree on ids.

#include <optional>
#include <string>
#include <unordered_map>

#include "markdown/Model.h"

namespace wren::md {

std::string plainText(Inlines inlines);

class HeadingSlugger {
 public:
  // A unique id for a heading's plain text; remembers what it handed out.
  std::string slug(const std::string& text) { return unique(baseSlug(text)); }

  // The id a heading's text asks for, before it is made unique; needs no slugger.
  static std::string baseSlug(const std::string& text);
  // `base` itself the first time, then with a numeric suffix; remembers what it handed out.
  std::string unique(std::string base);

 private:
  std::unordered_map<std::string, int> used_;
};

// The front matter's `title:`, else the trimmed plain text of the first top-level heading
// that has any, else nothing.
std::optional<std::string> documentTitle(const Markdown& document);

}  // namespace wren::md
