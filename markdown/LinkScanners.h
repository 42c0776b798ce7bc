#pragma once
// Scanners for the pieces of links: labels, destinations and titles. Shared by the inline
// parser and by link reference definitions. Each works on a subject and a byte position;
// on failure the position is left where it was.
//
// The inline parser meets one "](" after another and would rescan the same unclosed
// destination from each of them; the optional memo remembers what an earlier scan of the
// same stretch found, so that such inputs stay linear.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wren::md {

// normalizeLabel into `out` (replacing its contents), reusing its storage.
void normalizeLabelInto(std::string_view label, std::string& out);

void skipSpacesAndNewline(std::string_view s, std::size_t& pos);

// Skips spaces and tabs; succeeds at the end of the subject or after a line feed.
bool skipToLineEnd(std::string_view s, std::size_t& pos);

// Length of the bracketed label at `pos`, brackets included, or 0.
std::size_t parseLinkLabel(std::string_view s, std::size_t& pos);

// What a bare destination scan learned about a stretch of the subject: where it stopped,
// and for every "(" it passed, the ")" that closes it.
struct DestinationMemo {
  enum class Stop : unsigned char { closeParen, space, end };
  struct Open {
    std::size_t pos;
    std::size_t match;  // npos when unclosed within the stretch
    long depthBefore;
  };
  std::size_t start = std::string_view::npos;
  std::size_t stop = 0;
  Stop stopKind = Stop::end;
  long depthAtStop = 0;
  std::vector<Open> opens;
  std::vector<std::size_t> pending;  // scratch: unclosed opens during a scan
};

// The destination at `pos`, unescaped and percent-encoded, or nothing.
std::optional<std::string> parseLinkDestination(std::string_view s, std::size_t& pos,
                                                DestinationMemo* memo = nullptr);
// The same as a view: of `s` when the destination is its bytes as they are (the usual
// case), else of `changed`, which holds the changed text.
std::optional<std::string_view> scanLinkDestination(std::string_view s, std::size_t& pos, DestinationMemo* memo,
                                                    std::string& changed);

// The title at `pos`, unescaped, or nothing. (Titles need no memo: a title opens only after
// white space, so it cannot start inside an earlier title's scan of the same kind, and the
// scans of one subject never overlap.)
std::optional<std::string> parseLinkTitle(std::string_view s, std::size_t& pos);
// The same as a view of `s` or of `changed`, as scanLinkDestination.
std::optional<std::string_view> scanLinkTitle(std::string_view s, std::size_t& pos, std::string& changed);

}  // namespace wren::md
