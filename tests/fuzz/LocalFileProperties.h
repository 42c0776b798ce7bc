#pragma once
// What must hold of the local-file rules for any input, shared by the fuzz target and the
// unit test that replays its findings. The input is an address on its first line, then the
// folders a page may read, one a line, and symbolic links as "link FROM TO" lines, which a
// made-up file system follows when it resolves a path ("missing" anywhere in a path: no
// such file).

#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/core/LocalFileRules.h"

namespace wren::fuzz {

inline std::vector<std::string> componentsOf(std::string_view path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start < path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    if (slash > start) parts.emplace_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return parts;
}

// Inside, counted by whole components, as a check of isInsideFolder written another way.
inline bool insideByComponents(std::string_view path, std::string_view folder) {
  const auto p = componentsOf(path), f = componentsOf(folder);
  if (f.size() > p.size()) return false;
  for (std::size_t i = 0; i < f.size(); ++i)
    if (p[i] != f[i]) return false;
  return true;
}

inline std::optional<std::string> localFileProblem(std::string_view input) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= input.size()) {
    const std::size_t end = std::min(input.find('\n', start), input.size());
    lines.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }
  const std::string url = lines.front();
  std::vector<std::string> folders;
  std::vector<std::pair<std::string, std::string>> links;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.rfind("link ", 0) == 0) {
      const std::size_t space = line.find(' ', 5);
      if (space != std::string::npos) links.emplace_back(line.substr(5, space - 5), line.substr(space + 1));
    } else if (const auto folder = normalizedPath(line)) {
      folders.push_back(*folder);
    }
  }
  // Follows links at most 16 times, as a kernel gives up on loops.
  const RealPath realPath = [&](const std::string& path) -> std::optional<std::string> {
    std::optional<std::string> current = normalizedPath(path);
    for (int round = 0; current && round < 16; ++round) {
      bool moved = false;
      for (const auto& [from, to] : links) {
        const auto source = normalizedPath(from);
        if (!source || *source == "/" || !isInsideFolder(*current, *source)) continue;
        current = normalizedPath(to + "/" + current->substr(source->size()));
        moved = true;
        break;
      }
      if (!moved) break;
    }
    if (!current || current->find("missing") != std::string::npos) return std::nullopt;
    return current;
  };

  for (const std::string& line : lines) {
    const auto normal = normalizedPath(line);
    if (!normal) continue;
    if (normalizedPath(*normal) != normal) return "normalizing twice changes " + *normal;
    for (const std::string& part : componentsOf(*normal))
      if (part == "." || part == "..") return "a dot component is left in " + *normal;
    if (normal->find("//") != std::string::npos) return "a double slash is left in " + *normal;
    for (const std::string& folder : folders)
      if (isInsideFolder(*normal, folder) != insideByComponents(*normal, folder))
        return "inside disagrees for " + *normal + " in " + folder;
  }

  const FileAccessDecision decision = decideFileAccess(url, folders, realPath);
  if (decision.access == FileAccess::BadAddress && !decision.requested.empty()) return "a bad address names a path";
  if (!decision.requested.empty() && normalizedPath(decision.requested) != decision.requested)
    return "the requested path is not normal: " + decision.requested;
  if (decision.access == FileAccess::Allowed) {
    if (normalizedPath(decision.real) != decision.real) return "the real path is not normal: " + decision.real;
    bool inside = false;
    for (const std::string& folder : folders) inside = inside || insideByComponents(decision.real, folder);
    if (!inside) return "allowed outside the folders: " + decision.real;
    if (realPath(decision.requested) != decision.real) return "allowed a path other than the one resolved";
  }
  // A query or fragment never changes which file is meant.
  if (url.find_first_of("?#") == std::string::npos && decision.access != FileAccess::BadAddress) {
    for (const char* tail : {"?x=1", "#part", "?a#b"}) {
      const FileAccessDecision with = decideFileAccess(url + tail, folders, realPath);
      if (with != decision) return std::string("the suffix ") + tail + " changes the decision";
    }
  }
  return std::nullopt;
}

}  // namespace wren::fuzz
