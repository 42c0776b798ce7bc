#include "app/cli/IcuData.h"

#include <dlfcn.h>
#include <unicode/udata.h>
#include <unicode/utypes.h>

#include <cstdint>

#ifdef WREN_STATIC_ICU

#define WREN_STRINGIFY2(x) #x
#define WREN_STRINGIFY(x) WREN_STRINGIFY2(x)

namespace {

// ICU's static code refers to the data package by this symbol. It is an empty but valid
// common-data package: should the shared data ever be missing, ICU reports its data as
// missing instead of reading garbage.
struct EmptyDataPackage {
  std::uint16_t headerSize;
  std::uint8_t magic1, magic2;
  std::uint16_t infoSize, reservedWord;
  std::uint8_t isBigEndian, charsetFamily, sizeofUChar, reservedByte;
  std::uint8_t dataFormat[4], formatVersion[4], dataVersion[4];
  std::uint8_t padding[8];  // the table of contents starts at headerSize
  std::uint32_t entryCount;
};
static_assert(sizeof(EmptyDataPackage) == 36);

}  // namespace

extern "C" __attribute__((visibility("hidden"))) const EmptyDataPackage U_ICUDATA_ENTRY_POINT = {
    32, 0xda, 0x27, 20, 0, 0, 0, 2, 0, {'C', 'm', 'n', 'D'}, {1, 0, 0, 0}, {0, 0, 0, 0}, {}, 0};

namespace wren {

bool loadIcuData() {
  static const bool loaded = [] {
    void* library = dlopen("libicudata.so." WREN_STRINGIFY(U_ICU_VERSION_MAJOR_NUM), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return false;
    const void* package = dlsym(library, WREN_STRINGIFY(U_ICUDATA_ENTRY_POINT));
    if (package == nullptr) return false;
    UErrorCode status = U_ZERO_ERROR;
    udata_setCommonData(package, &status);
    return U_SUCCESS(status) != 0;
  }();
  return loaded;
}

}  // namespace wren

#else

bool wren::loadIcuData() { return true; }

#endif
