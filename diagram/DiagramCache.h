#pragma once
// Drawn diagrams kept by a hash of (source, theme, Mermaid version): in memory for the
// process, and in a folder (the XDG cache) for the next start, bounded, oldest dropped.
// Safe to use from several threads: pages are built off the main thread.

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "diagram/Diagram.h"

namespace wren {

// The version of the bundled Mermaid; part of every cache key.
std::string_view mermaidVersion();

// A stable 128-bit hash of the text, as 32 hex digits: the same in every process.
std::string diagramHash(std::string_view text);

// The page's handle on a fence: the hash of its source alone.
inline std::string diagramKey(std::string_view source) { return diagramHash(source); }

class DiagramCache {
 public:
  // The one the preview and the exports share.
  static DiagramCache& shared();

  // Keeps drawn diagrams in `folder` too (created when needed), at most `limitBytes` of them.
  void setFolder(std::string folder, std::uintmax_t limitBytes);

  // Whether diagrams stored now reach the folder: it exists or can be made, and takes a
  // new file. The folder is also how diagrams drawn by one module reach another.
  bool canKeepFiles();

  std::optional<Diagram> find(std::string_view source, DiagramTheme theme);
  // Diagrams that were too large stay in memory only: the next start tries again.
  void store(std::string_view source, DiagramTheme theme, const Diagram& diagram);

 private:
  static std::string keyOf(std::string_view source, DiagramTheme theme);
  std::optional<Diagram> readFile(const std::string& key);
  void writeFile(const std::string& key, const Diagram& diagram);
  void trimFolder();

  std::mutex mutex_;
  // Most recently used first; the memory cache is bounded like the folder.
  std::list<std::pair<std::string, Diagram>> order_;
  std::unordered_map<std::string, std::list<std::pair<std::string, Diagram>>::iterator> memory_;
  std::size_t memoryBytes_ = 0;
  std::string folder_;
  std::uintmax_t limitBytes_ = 0;
};

// A diagram as one file of the cache folder, and back: nothing for a file that is not one.
std::string serializeDiagram(const Diagram& diagram);
std::optional<Diagram> parseDiagram(std::string_view text);

}  // namespace wren
