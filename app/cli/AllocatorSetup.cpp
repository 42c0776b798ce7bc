// Linked into executables that use mimalloc as the process allocator.
//
// A reader re-parses the whole document on every change on disk, and faulting pages in
// again costs more than the parse itself on large files. Two settings keep them:
// - freed pages are handed back to the system after a few seconds, not milliseconds;
// - large blocks (the page text, the block lists of a big document) come from one
//   reserved range of address space, where freed ones are reused; otherwise each is
//   mapped afresh and every page faults again. Only pages touched take memory.
//
// A run that parses once (the headless commands) has nothing to reuse: kept pages would
// only raise its peak, by about a tenth on a large conversion. It hands freed pages back
// at once instead, so its peak is what it holds. The program chooses when it knows which
// run it is; other executables (the benchmarks, which parse again and again) keep pages
// from the start.

#include <mimalloc.h>
#include <cstddef>

#include "app/cli/AllocatorSetup.h"

namespace {

constexpr std::size_t kReservedAddressSpace = std::size_t{1} << 30;

}  // namespace

extern "C" void wrenTuneAllocator(bool rereads) {
  if (!rereads) {
    mi_option_set(mi_option_decommit_delay, 0);
    return;
  }
  mi_option_set(mi_option_decommit_delay, 5000);  // milliseconds
  // Failing to reserve only loses the reuse: blocks then come from the system as before.
  (void)mi_reserve_os_memory(kReservedAddressSpace, /*commit=*/true, /*allow_large=*/true);
}

#ifndef WREN_ALLOCATOR_TUNED_BY_PROGRAM
namespace {
const bool kAllocatorTuned = (wrenTuneAllocator(true), true);
}  // namespace
#endif
