#pragma once
// Tuning of the process allocator for how the process uses memory (AllocatorSetup.cpp).
// Only executables linked with mimalloc define it: call it when it is there.

extern "C" {
// `rereads`: the process parses documents again and again (the reader), and freed memory
// is kept for that; otherwise freed memory goes back to the system at once.
void wrenTuneAllocator(bool rereads) __attribute__((weak));
}

namespace wren {

inline void tuneAllocator(bool rereads) {
  if (wrenTuneAllocator != nullptr) wrenTuneAllocator(rereads);
}

}  // namespace wren
