#pragma once
// Resource dictionaries (of pages and forms) and the objects they name.

#include <qpdf/QPDF.hh>

#include <map>
#include <vector>

namespace wren::pdf {

// In every resource dictionary among `objects` (a page's, a form's, or a shared one),
// entries of `kind` ("/Font", "/XObject") that name a key of `replacements` name its value.
void redirectResources(const std::vector<QPDFObjectHandle>& objects, const char* kind,
                       const std::map<QPDFObjGen, QPDFObjectHandle>& replacements);

}  // namespace wren::pdf
