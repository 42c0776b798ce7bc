#pragma once
// How a document is named where it must be told apart from another of the same file name
// (the desktop's window title, Open Recent): its name and its folder, the home folder written
// "~", as GNOME programs do: "README.md — ~/src/app". The header bar shows the same two
// parts as its title and subtitle. The folder text is made here only.

#include <string>
#include <string_view>

namespace wren {

// The folder that holds the file, its path standardised: "~/src/app", "/usr/share/doc/git",
// "~"; a long one keeps its first and last folders around an ellipsis. `home` is the user's
// home folder (none when empty or "/").
std::string folderLabel(std::string_view path, std::string_view home);
std::string folderLabel(std::string_view path);  // with the user's home folder

// "README.md — ~/src/app".
std::string nameWithFolder(std::string_view path, std::string_view home);
std::string nameWithFolder(std::string_view path);

}  // namespace wren
