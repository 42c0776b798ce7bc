/*
 * Points named resources at replacement objects by editing the dictionaries in place, matching on
 * object number and generation rather than on the resource's name.
 */
#include "pdf/PdfResources.h"

namespace wren::pdf {

void redirectResources(const std::vector<QPDFObjectHandle>& objects, const char* kind,
                       const std::map<QPDFObjGen, QPDFObjectHandle>& replacements) {
  if (replacements.empty()) return;
  auto redirect = [&](QPDFObjectHandle resources) {
    if (!resources.isDictionary()) return;
    QPDFObjectHandle group = resources.getKey(kind);
    if (!group.isDictionary()) return;
    // getKeys returns a copy, so replacing entries during the loop is fine. A dictionary may be
    // visited twice, so no replacement should itself be a key of `replacements`.
    for (const std::string& name : group.getKeys()) {
      QPDFObjectHandle named = group.getKey(name);
      if (!named.isIndirect()) continue;
      if (auto found = replacements.find(named.getObjGen()); found != replacements.end()) {
        group.replaceKey(name, found->second);
      }
    }
  };
  for (QPDFObjectHandle object : objects) {
    if (object.isStream()) {
      redirect(object.getDict().getKey("/Resources"));
    } else if (object.isDictionary()) {
      redirect(object.getKey("/Resources"));
      redirect(object);  // a resource dictionary of its own
    }
  }
}

}  // namespace wren::pdf
