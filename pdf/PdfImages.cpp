#include "pdf/PdfImages.h"

#include <functional>

#include <map>
#include <string>
#include <string_view>

#include "pdf/PdfResources.h"

namespace wren::pdf {

namespace {

bool isImage(QPDFObjectHandle object) {
  return object.isStream() && object.getDict().getKey("/Subtype").isNameAndEquals("/Image");
}

// What tells an image apart: its dictionary (without the length, with its soft mask already
// replaced by the first of its kind) and its bytes as stored, by length and a 64-bit hash.
std::string imageKey(QPDFObjectHandle image) {
  QPDFObjectHandle dict = image.getDict().shallowCopy();
  dict.removeKey("/Length");
  std::string key = dict.unparse();
  key += '\n';
  std::shared_ptr<Buffer> raw = image.getRawStreamData();
  const std::string_view bytes(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize());
  key += std::to_string(bytes.size()) + ':' + std::to_string(std::hash<std::string_view>{}(bytes));
  return key;
}

}  // namespace

int shareIdenticalImages(QPDF& pdf) {
  std::map<QPDFObjGen, QPDFObjectHandle> firstOf;
  std::map<std::string, QPDFObjectHandle> seen;
  const std::vector<QPDFObjectHandle> objects = pdf.getAllObjects();
  // Soft masks first, so that two copies of an image with copies of one mask compare equal.
  for (int round = 0; round < 2; ++round) {
    for (QPDFObjectHandle object : objects) {
      if (!isImage(object) || object.getDict().hasKey("/SMask") != (round == 1)) continue;
      if (round == 1) {
        QPDFObjectHandle mask = object.getDict().getKey("/SMask");
        if (auto first = firstOf.find(mask.getObjGen()); mask.isIndirect() && first != firstOf.end()) {
          object.getDict().replaceKey("/SMask", first->second);
        }
      }
      auto [it, added] = seen.try_emplace(imageKey(object), object);
      if (!added) firstOf[object.getObjGen()] = it->second;
    }
  }
  redirectResources(objects, "/XObject", firstOf);
  return static_cast<int>(firstOf.size());
}

}  // namespace wren::pdf
