#pragma once
// How a document is named where two of the same file name must be told apart (the window
// title, Open Recent): its name and its folder, the home folder written "~", as GNOME
// programs do: "README.md — ~/src/app". The folder text is made here only.

#include <string>
#include <string_view>

namespace wren {

// The folder that holds the file: "~/src/app", "/usr/share/doc/git", "~"; a long one keeps
// its first and last folders around an ellipsis.
std::string folderLabel(std::string_view path);

// "README.md — ~/src/app".
std::string nameWithFolder(std::string_view path);

}  // namespace wren
