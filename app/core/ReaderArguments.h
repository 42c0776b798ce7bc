#pragma once
// The reader's command line: the files to open, and the switches of the scripted runs
// (--ui-self-test, --smoke-marker, --snapshots), which take a value. After "--" every
// argument names a file, even one that starts with "-".

#include <optional>
#include <string>
#include <vector>

namespace wren {

// The files the arguments name, in order; nothing, with the problem for the user in
// `problem`, when an argument is an option the reader does not know or a switch lacks its
// value.
std::optional<std::vector<std::string>> readerFiles(const std::vector<std::string>& args, std::string& problem);

}  // namespace wren
