#pragma once
// How long this process has run, by the kernel's count from its start: what a start-up
// report measures against.

namespace wren {

double millisecondsSinceProcessStart();

}  // namespace wren
