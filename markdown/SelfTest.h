#pragma once
// The built-in conformance check run by --self-test.

#include <functional>
#include <iosfwd>

namespace wren::md::SelfTest {

// Runs the example table and the anchor and nesting checks, then `extraChecks` (which
// prints its own FAIL lines and returns its number of failures). Prints the failures and
// the summary line to `out`; returns the exit status, 0 or 1.
int run(std::ostream& out, const std::function<int()>& extraChecks = {});

}  // namespace wren::md::SelfTest
