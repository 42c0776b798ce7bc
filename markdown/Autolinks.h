#pragma once
// Autolinks: "<scheme:...>" and "<user@host>" at a "<", and extended autolinks (web
// addresses and bare e-mail addresses) found in finished text.
//
// The ICU patterns below define what matches; the matchers are hand-written equivalents
// that run in linear time (tests compare them with the patterns on generated input).

#include <cstddef>
#include <string>
#include <string_view>

#include <vector>

#include "markdown/Arena.h"
#include "markdown/Model.h"

namespace wren::md {

extern const char* const kAutolinkURIPattern;
extern const char* const kAutolinkEmailPattern;
extern const char* const kExtendedAutolinkPattern;

// Whole-string tests of the URI and e-mail patterns.
bool isAutolinkURI(std::string_view candidate);
bool isAutolinkEmail(std::string_view candidate);

// An angle autolink at `pos` (which holds '<'): its length with both brackets, or 0. The
// destination receives the link target; the text is the bytes between the brackets.
std::size_t matchAngleAutolink(std::string_view s, std::size_t pos, std::string& destination);

// Finds the leftmost match of kExtendedAutolinkPattern that starts at or after `from`, as
// ICU's find would from there; returns false when there is none.
class ExtendedAutolinkFinder {
 public:
  explicit ExtendedAutolinkFinder(std::string_view text) : s_(text) {}
  bool find(std::size_t from, std::size_t& start, std::size_t& end);

 private:
  bool lookbehindAllows(std::size_t i) const;
  std::size_t webMatchEnd(std::size_t i);
  std::size_t emailMatchEnd(std::size_t i);

  std::string_view s_;
  std::size_t localStart_ = std::string_view::npos, localEnd_ = 0;   // run of local-part bytes
  std::size_t webStart_ = std::string_view::npos, webEnd_ = 0;       // run without space or "<"
  std::size_t atPos_ = std::string_view::npos, domainEnd_ = 0;       // domain after an "@"
};

// `t` without trailing characters that do not belong to an address.
std::string_view trimAutolinkTail(std::string_view t);

// True when `s` holds "@", "://" or "www.", the only ways into an extended autolink.
bool mayHoldAutolink(std::string_view s);

// Replaces the text values of values[from...] (not their nested lists) that hold extended
// autolinks by text and link values; what the links need beyond the text goes to `arena`.
void linkifyTexts(std::vector<Inline>& values, std::size_t from, Arena& arena);

}  // namespace wren::md
