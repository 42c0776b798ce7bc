// Linked into executables that use mimalloc as the process allocator.
//
// A reader re-parses the whole document on every change on disk, and faulting pages in
// again costs more than the parse itself on large files. Two settings keep them:
// - freed pages are handed back to the system after a few seconds, not milliseconds;
// - large blocks (the page text, the block lists of a big document) come from one
//   reserved range of address space, where freed ones are reused; otherwise each is
//   mapped afresh and every page faults again. Only pages touched take memory.

#include <mimalloc.h>

namespace {

constexpr std::size_t kReservedAddressSpace = std::size_t{1} << 30;

const bool kAllocatorTuned = [] {
  mi_option_set(mi_option_decommit_delay, 5000);  // milliseconds
  // Failing to reserve only loses the reuse: blocks then come from the system as before.
  (void)mi_reserve_os_memory(kReservedAddressSpace, /*commit=*/true, /*allow_large=*/true);
  return true;
}();

}  // namespace
