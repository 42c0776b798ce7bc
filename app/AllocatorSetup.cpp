// Linked into executables that use mimalloc as the process allocator. By default it hands
// freed pages back to the system within milliseconds; a reader re-parses the same
// document on every change on disk, and faulting those pages in again costs more than
// the parse itself on large files. Keep them for a few seconds instead.

#include <mimalloc.h>

namespace {

const bool kAllocatorTuned = [] {
  mi_option_set(mi_option_decommit_delay, 5000);  // milliseconds
  return true;
}();

}  // namespace
