/*
 * Keeps a list of documents with their reading places in memory and mirrors it in one text file.
 * The constructor loads the file; after that find reads just the list, while remember changes the
 * list and rewrites the whole file. The list runs from oldest to newest, and trimming to kLimit
 * relies on that order because it cuts from the front. Tabs and line breaks separate the stored
 * fields, so escaped and unescaped must stay exact inverses. readingPlaceFromPage shares the field
 * and number helpers but reads another field order and does no unescaping.
 */
#include "app/core/ReadingPlaces.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

#include "app/core/AtomicFile.h"
#include "app/core/FileReading.h"

namespace wren {

namespace {

// The first line of the file: anything else is some other program's file, or damaged.
constexpr std::string_view kFirstLine = "wrenfold-markdown reading places 1";
// A thousand places of long paths and headings stay far below this.
constexpr std::uint64_t kFileSizeLimit = 16 * kMegabyte;

// Tabs and line breaks separate the fields and the places; file names may hold them.
std::string escaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      // The backslash needs its own escape: otherwise a name holding a backslash and a "t" would
      // come back with a tab.
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

std::optional<std::string> unescaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\') {
      out += text[i];
      continue;
    }
    // Steps onto the character after the backslash; a text that ends in a lone backslash has none
    // and is refused.
    if (++i == text.size()) return std::nullopt;
    switch (text[i]) {
      case '\\': out += '\\'; break;
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      default: return std::nullopt;
    }
  }
  return out;
}

// std::to_chars writes the shortest text that parses back to the same double, with a point
// whatever the locale, so a stored place survives a change of language.
std::string number(double value) {
  std::array<char, 64> buffer{};
  const auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
  return error == std::errc() ? std::string(buffer.data(), end) : "0";
}

std::optional<double> parsedNumber(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole text: "12px" stops at the "p" and is refused, as is an empty
  // field. from_chars also accepts "inf" and "nan", hence the finite check.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Splits at tabs.
std::vector<std::string_view> fields(std::string_view line) {
  // Empty fields count, so two tabs in a row give three fields and an empty line gives one. The
  // views point into `line` and are valid only while its text lives.
  std::vector<std::string_view> out;
  for (std::size_t start = 0;;) {
    const std::size_t tab = line.find('\t', start);
    out.push_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
    if (tab == std::string_view::npos) return out;
    start = tab + 1;
  }
}

}  // namespace

std::optional<ReadingPlace> readingPlaceFromPage(std::string_view text) {
  const std::vector<std::string_view> parts = fields(text);
  if (parts.size() != 3) return std::nullopt;
  const std::optional<double> position = parsedNumber(parts[0]);
  const std::optional<double> offset = parsedNumber(parts[1]);
  if (!position || !offset || *position < 0 || *offset < 0) return std::nullopt;
  // The page sends position, offset, heading, whereas the struct takes heading, offset, position.
  return ReadingPlace{std::string(parts[2]), *offset, *position};
}

std::string ReadingPlaces::defaultPath() {
  // Read the variable each time (GLib caches its own answer for the whole process).
  const char* state = g_getenv("XDG_STATE_HOME");
  // Only an absolute path counts; an empty or relative value falls back to the home folder.
  const std::string base = state != nullptr && *state == '/' ? state : std::string(g_get_home_dir()) + "/.local/state";
  return base + "/wrenfold-markdown/places";
}

ReadingPlaces::ReadingPlaces(std::string path) : path_(std::move(path)) { load(); }

void ReadingPlaces::load() {
  const std::optional<std::string> bytes = readFileBounded(path_, {kFileSizeLimit});
  if (!bytes) return;
  std::string_view rest = *bytes;
  // Collected apart from places_, so a damaged line halfway leaves no places instead of the first
  // half.
  std::vector<std::pair<std::string, ReadingPlace>> read;
  bool first = true;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    // A last line without a line break is still read: it takes all that is left and ends the loop.
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (first) {
      if (line != kFirstLine) return;
      first = false;
      continue;
    }
    // document, offset, position, heading: one line that is not is a damaged file.
    const std::vector<std::string_view> parts = fields(line);
    if (parts.size() != 4) return;
    std::optional<std::string> document = unescaped(parts[0]);
    const std::optional<double> offset = parsedNumber(parts[1]);
    const std::optional<double> position = parsedNumber(parts[2]);
    std::optional<std::string> heading = unescaped(parts[3]);
    if (!document || document->empty() || !offset || !position || !heading) return;
    read.emplace_back(std::move(*document), ReadingPlace{std::move(*heading), *offset, *position});
  }
  if (first) return;
  // Written by hand or by another version: a document once, at its newest place, and no
  // more than the limit.
  for (auto& [document, place] : read) {
    // Dropping the earlier entry before appending makes the last one win: lines A, B, A end as B,
    // A with the second A's place.
    std::erase_if(places_, [&](const auto& kept) { return kept.first == document; });
    places_.emplace_back(std::move(document), std::move(place));
  }
  if (places_.size() > kLimit) places_.erase(places_.begin(), places_.end() - kLimit);
}

// A lookup leaves the order as it is; remember is what moves a document to the newest end.
std::optional<ReadingPlace> ReadingPlaces::find(const std::string& document) const {
  for (auto kept = places_.rbegin(); kept != places_.rend(); ++kept) {
    if (kept->first == document) return kept->second;
  }
  return std::nullopt;
}

bool ReadingPlaces::remember(const std::string& document, const ReadingPlace& place, std::string* error) {
  std::erase_if(places_, [&](const auto& kept) { return kept.first == document; });
  places_.emplace_back(document, place);
  // Removes from the front all but the last kLimit entries: at 1001 entries, the single oldest
  // goes.
  if (places_.size() > kLimit) places_.erase(places_.begin(), places_.end() - kLimit);
  return save(error);
}

bool ReadingPlaces::save(std::string* error) const {
  std::string bytes(kFirstLine);
  bytes += '\n';
  for (const auto& [document, place] : places_) {
    bytes += escaped(document) + '\t' + number(place.offset) + '\t' + number(place.position) + '\t' +
             escaped(place.heading) + '\n';
  }
  char* folder = g_path_get_dirname(path_.c_str());
  // The result is not looked at: if the folder is still missing, the write below fails and gives
  // the reason. The mode applies to newly made folders, not to existing ones.
  g_mkdir_with_parents(folder, 0700);
  g_free(folder);
  std::string reason;
  // Never a stream: a named pipe put there must not block the reader.
  const bool written = writeFileAtomically(path_, bytes, reason, {.allowStreams = false});
  if (!written && error != nullptr) *error = reason;
  return written;
}

}  // namespace wren
