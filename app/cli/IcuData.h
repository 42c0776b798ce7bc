#pragma once
// The program links ICU's code statically but not its 30 MB data package: that is mapped
// from the system's shared ICU data library, which the window module loads anyway.

namespace wren {

// Maps the data package and hands it to ICU, once; call before the first ICU call. Whether
// it worked (without it, ICU works but for what needs its data, such as break rules).
// Nothing to do, and true, where ICU is linked as shared libraries.
bool loadIcuData();

}  // namespace wren
