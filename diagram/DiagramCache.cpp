/*
 * Remembers the results of drawing diagrams in memory and, once a folder is set, in one file per
 * result. Both use the key that keyOf makes from theme, Mermaid version and source. find tries
 * memory, then the file, and takes what it read into memory; store replaces the memory entry,
 * drops the least recently used ones over the limit and writes the file. memory_ maps a key to its
 * node in order_, whose front is the latest used, so the two must change together. The public
 * methods take mutex_; readFile, writeFile and trimFolder rely on their caller holding it.
 */
#include "diagram/DiagramCache.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace wren {

namespace {

constexpr std::size_t kMemoryLimit = 64 * 1024 * 1024;
// A file that starts otherwise is refused by parseDiagram and counts as not kept, so a change of
// the format needs a new line here.
constexpr std::string_view kMagic = "wren-diagram 1\n";

std::uint64_t fnv1a(std::string_view text, std::uint64_t seed) {
  std::uint64_t h = seed;
  // The bytes must be unsigned: a negative char would be widened with ones and change the upper
  // bits of the hash as well.
  for (const unsigned char c : text) {
    h ^= c;
    h *= 0x100000001b3ULL;
  }
  // Mix the length in, so that texts of zero bytes of different lengths differ.
  h ^= text.size();
  h *= 0x100000001b3ULL;
  return h;
}

// Writes 16 digits, highest first and with leading zeros, so that 0x1F ends in "001f" and keys
// have one length.
void appendHex(std::string& out, std::uint64_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  for (int shift = 60; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

// The flat 64 makes entries with empty strings count too. The sum must be the same when an entry
// is added and when it is removed, or memoryBytes_ drifts.
std::size_t sizeOf(const Diagram& d) { return d.svg.size() + d.label.size() + d.message.size() + 64; }

// One field: its length in decimal, a line feed, the bytes, a line feed.
void appendField(std::string& out, std::string_view field) {
  out += std::to_string(field.size());
  out += '\n';
  out += field;
  out += '\n';
}

// Takes one field off the front of text: "5\nhello\n" gives "hello" and leaves text behind the
// last line feed. The length in front lets a field hold line feeds itself. The result is a view
// into the caller's buffer.
std::optional<std::string_view> takeField(std::string_view& text) {
  const std::size_t end = text.find('\n');
  if (end == std::string_view::npos) return std::nullopt;
  std::size_t length = 0;
  const auto result = std::from_chars(text.data(), text.data() + end, length);
  // The whole line must be a number: for "12x" from_chars stops at the "x", short of the line's
  // end.
  if (result.ec != std::errc() || result.ptr != text.data() + end) return std::nullopt;
  text.remove_prefix(end + 1);
  if (text.size() < length + 1 || text[length] != '\n') return std::nullopt;
  const std::string_view field = text.substr(0, length);
  text.remove_prefix(length + 1);
  return field;
}

}  // namespace

std::string_view mermaidVersion() { return WREN_MERMAID_VERSION; }

// Two hashes of the same text from different seeds, 32 hexadecimal digits together, which can
// serve as a file name.
std::string diagramHash(std::string_view text) {
  std::string out;
  out.reserve(32);
  appendHex(out, fnv1a(text, 0xcbf29ce484222325ULL));
  appendHex(out, fnv1a(text, 0x84222325cbf29ce4ULL ^ 0x9e3779b97f4a7c15ULL));
  return out;
}

// The order here is the one parseDiagram reads in. An outcome other than drawn is written as
// "error" and read back as a syntax error, which is why store writes no file for tooLarge.
std::string serializeDiagram(const Diagram& d) {
  std::string out(kMagic);
  out += d.outcome == Diagram::Outcome::drawn ? "drawn\n" : "error\n";
  appendField(out, d.outcome == Diagram::Outcome::drawn ? d.svg : d.message);
  appendField(out, d.label);
  out += std::to_string(d.width) + ' ' + std::to_string(d.height) + '\n';
  return out;
}

std::optional<Diagram> parseDiagram(std::string_view text) {
  if (!text.starts_with(kMagic)) return std::nullopt;
  text.remove_prefix(kMagic.size());
  Diagram d;
  if (text.starts_with("drawn\n")) {
    d.outcome = Diagram::Outcome::drawn;
  } else if (text.starts_with("error\n")) {
    d.outcome = Diagram::Outcome::syntaxError;
  } else {
    return std::nullopt;
  }
  // Both words take six characters with their line feed.
  text.remove_prefix(6);
  const auto body = takeField(text);
  const auto label = takeField(text);
  if (!body || !label) return std::nullopt;
  (d.outcome == Diagram::Outcome::drawn ? d.svg : d.message) = std::string(*body);
  d.label = std::string(*label);
  const std::size_t space = text.find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  d.width = std::strtod(std::string(text.substr(0, space)).c_str(), nullptr);
  d.height = std::strtod(std::string(text.substr(space + 1)).c_str(), nullptr);
  // Written as !(x > 0) so that NaN is refused too, along with the 0 that strtod gives for text
  // that is no number.
  if (d.outcome == Diagram::Outcome::drawn && (d.svg.empty() || !(d.width > 0) || !(d.height > 0))) return std::nullopt;
  return d;
}

DiagramCache& DiagramCache::shared() {
  // Never deleted, so it can still be used while other static objects are destroyed at exit.
  static auto* cache = new DiagramCache();
  return *cache;
}

void DiagramCache::setFolder(std::string folder, std::uintmax_t limitBytes) {
  // An empty folder means memory only. Entries in memory stay, and a lower limit takes effect when
  // the next file is written.
  const std::lock_guard lock(mutex_);
  folder_ = std::move(folder);
  limitBytes_ = limitBytes;
}

bool DiagramCache::canKeepFiles() {
  const std::lock_guard lock(mutex_);
  if (folder_.empty()) return false;
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  if (error) return false;
  const std::string probe = folder_ + "/.probe-" + std::to_string(getpid());
  // Creating a file tests what permission bits alone may not show. O_EXCL never opens a file that
  // exists, and the process id keeps two processes from using the same name.
  const int descriptor = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (descriptor < 0) return false;
  close(descriptor);
  unlink(probe.c_str());
  return true;
}

std::string DiagramCache::keyOf(std::string_view source, DiagramTheme theme) {
  // The version is part of the key, so results of another Mermaid version are not found. The
  // source comes last, where its own line feeds cannot be mistaken for the separators.
  std::string key(mermaidThemeName(theme));
  key += '\n';
  key += mermaidVersion();
  key += '\n';
  key += source;
  return diagramHash(key);
}

std::optional<Diagram> DiagramCache::find(std::string_view source, DiagramTheme theme) {
  const std::string key = keyOf(source, theme);
  const std::lock_guard lock(mutex_);
  if (const auto found = memory_.find(key); found != memory_.end()) {
    // Moves the node to the front without copying it; the iterators in memory_ stay valid.
    order_.splice(order_.begin(), order_, found->second);
    return found->second->second;
  }
  std::optional<Diagram> kept = readFile(key);
  if (!kept) return std::nullopt;
  memoryBytes_ += sizeOf(*kept);
  order_.emplace_front(key, *kept);
  memory_[key] = order_.begin();
  return kept;
}

void DiagramCache::store(std::string_view source, DiagramTheme theme, const Diagram& diagram) {
  const std::string key = keyOf(source, theme);
  const std::lock_guard lock(mutex_);
  // The old entry goes first, so its size is not counted twice and no node is left in order_
  // without its key.
  if (const auto found = memory_.find(key); found != memory_.end()) {
    memoryBytes_ -= sizeOf(found->second->second);
    order_.erase(found->second);
    memory_.erase(found);
  }
  memoryBytes_ += sizeOf(diagram);
  order_.emplace_front(key, diagram);
  memory_[key] = order_.begin();
  // The newest entry stays even when it alone is over the limit.
  while (memoryBytes_ > kMemoryLimit && order_.size() > 1) {
    memoryBytes_ -= sizeOf(order_.back().second);
    // Must come before pop_back, since the key is read from the node that is about to go.
    memory_.erase(order_.back().first);
    order_.pop_back();
  }
  // A tooLarge result is kept in memory only, so another run of the program does not find it here.
  if (diagram.outcome != Diagram::Outcome::tooLarge) writeFile(key, diagram);
}

std::optional<Diagram> DiagramCache::readFile(const std::string& key) {
  if (folder_.empty()) return std::nullopt;
  const std::filesystem::path path = std::filesystem::path(folder_) / key;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  std::optional<Diagram> d = parseDiagram(text.str());
  // Failing to renew the time does not matter to the caller, who gets the diagram anyway.
  std::error_code ignored;
  // Used now: the newest to keep when the folder is trimmed.
  if (d) std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now(), ignored);
  return d;
}

void DiagramCache::writeFile(const std::string& key, const Diagram& diagram) {
  if (folder_.empty()) return;
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  if (error) return;
  const std::filesystem::path path = std::filesystem::path(folder_) / key;
  const std::filesystem::path partial = path.string() + ".part";
  {
    // The inner scope closes the stream, and so writes out its buffer, before the file is renamed.
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    const std::string text = serializeDiagram(diagram);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out) {
      out.close();
      std::filesystem::remove(partial, error);
      return;
    }
  }
  // Written under another name and then renamed, so that a half-written file does not stand under
  // the key.
  std::filesystem::rename(partial, path, error);
  if (error) std::filesystem::remove(partial, error);
  trimFolder();
}

// Counts each regular file in the folder, whoever put it there, so the folder should hold nothing
// else that matters.
void DiagramCache::trimFolder() {
  struct Entry {
    std::filesystem::path path;
    std::filesystem::file_time_type time;
    std::uintmax_t size;
  };
  std::vector<Entry> entries;
  std::uintmax_t total = 0;
  std::error_code error;
  for (const auto& item : std::filesystem::directory_iterator(folder_, error)) {
    std::error_code itemError;
    if (!item.is_regular_file(itemError)) continue;
    const Entry entry{item.path(), item.last_write_time(itemError), item.file_size(itemError)};
    if (itemError) continue;
    total += entry.size;
    entries.push_back(entry);
  }
  if (total <= limitBytes_) return;
  // Oldest first; as readFile renews the time, that means the longest unread or unwritten. With a
  // limit of 100 and files of 50, 40 and 30 in that order, removing the first brings 120 down to
  // 70 and the rest stay.
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.time < b.time; });
  for (const Entry& entry : entries) {
    if (total <= limitBytes_) break;
    std::filesystem::remove(entry.path, error);
    total -= entry.size;
  }
}

}  // namespace wren
