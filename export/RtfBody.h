#pragma once
// Walks libxml2's tree of an export page, without recursion, and writes the body of the
// Rich Text document along with the list table it uses.

#include <libxml/tree.h>

#include <string>

#include "export/PictureRule.h"

namespace wren::rtf {

struct ConvertedPage {
  std::string title;
  std::string lists;  // \listtable and \listoverridetable
  std::string body;
};

ConvertedPage convertPage(const xmlDoc* page, std::size_t sizeHint, const LocalPictureRule& mayEmbedFile = {});

}  // namespace wren::rtf
