// Searches every Markdown document of a folder for a word, as the window's folder search
// does (any case, all processors), and prints how many matches were found in how many
// documents: bench/app/folder-project.sh times it beside ripgrep.
//
//   folder_search FOLDER WORD

#include <algorithm>
#include <cstdio>
#include <thread>

#include "app/core/FolderSearch.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: folder_search FOLDER WORD\n");
    return 2;
  }
  std::size_t matches = 0;
  std::size_t documents = 0;
  wren::searchProject(argv[1], argv[2], {}, std::max(1u, std::thread::hardware_concurrency()),
                      [&](wren::FileMatches found) {
                        ++documents;
                        for (const wren::LineMatch& line : found.lines) matches += line.ranges.size();
                      });
  std::printf("%zu matches in %zu documents\n", matches, documents);
  return 0;
}
