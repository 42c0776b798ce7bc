#pragma once
// The built-in conformance check run by --self-test.

#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace wren::md::SelfTest {

// Runs the example table and the anchor and nesting checks, then `extraChecks` (which
// prints its own FAIL lines and returns its number of failures). Prints the failures and
// the summary line to `out`; returns the exit status, 0 or 1.
int run(std::ostream& out, const std::function<int()>& extraChecks = {});

// The string in double quotes with \\ \" \n \r \t escaped and other non-printing
// characters written as \u{HEX}.
std::string quoted(std::string_view s);

}  // namespace wren::md::SelfTest
