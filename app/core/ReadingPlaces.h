#pragma once
// Where the reader was in each document, kept between runs: the heading the top of the view
// was under and how far below that heading, so the place survives text added or removed
// above it; and the page's own scroll position for a place above the first heading (or
// when the heading has gone). The last kLimit documents are kept, the one read longest ago
// dropped first, in one file of the user's state folder, written whole each time (a reader
// sees the old file or the new one). A file there that is not ours or is damaged is
// ignored, and replaced at the next write.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace wren {

struct ReadingPlace {
  std::string heading;  // the heading's id; "" when no heading is above the view's top
  double offset = 0;    // from the heading's top down to the view's top
  double position = 0;  // the page's scroll position (kScrollPositionScript's number)
  friend bool operator==(const ReadingPlace&, const ReadingPlace&) = default;
};

// The page's own account of the place (kReadingPlaceMessage's text), or nothing when it is
// not one.
std::optional<ReadingPlace> readingPlaceFromPage(std::string_view text);

class ReadingPlaces {
 public:
  static constexpr std::size_t kLimit = 1000;

  // $XDG_STATE_HOME/wrenfold-markdown/places (~/.local/state without the variable).
  static std::string defaultPath();

  // Reads the file; a missing, foreign or damaged one gives no places.
  explicit ReadingPlaces(std::string path);

  std::optional<ReadingPlace> find(const std::string& document) const;
  // Keeps the place of `document` as the newest and writes the file; false with a reason
  // when it could not be written (the places are kept for this run all the same).
  bool remember(const std::string& document, const ReadingPlace& place, std::string* error = nullptr);

  std::size_t size() const { return places_.size(); }
  const std::string& path() const { return path_; }

 private:
  void load();
  bool save(std::string* error) const;

  std::string path_;
  std::vector<std::pair<std::string, ReadingPlace>> places_;  // the oldest first
};

}  // namespace wren
