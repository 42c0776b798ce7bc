#pragma once
// What the question about a link that leaves the reader shows and passes on, decided
// without a toolkit: names and addresses with their invisible and reordering characters
// made visible, mail links without the parameters that attach files, and which file types
// run code when opened.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wren {

// The text as it must be shown when the user decides on it: every control, format and
// separator character (bidirectional overrides and isolates, zero-width characters, line
// breaks) written as "<U+202E>", so a name cannot hide or reorder part of itself. Invalid
// UTF-8 becomes U+FFFD.
std::string visibleText(std::string_view text);

// A mailto: link as the reader passes it on, and what the question shows of it.
struct MailLink {
  std::string url;                   // mailto: with only the recipients, subject and body kept
  std::vector<std::string> to;       // decoded addresses, as they are (made visible when shown)
  std::vector<std::string> cc;
  std::vector<std::string> bcc;
  std::string subject;
  std::vector<std::string> dropped;  // names of the parameters left out, such as "attach"
};

// The link when it is a mailto: address (the scheme in any case); nothing otherwise.
std::optional<MailLink> mailLinkOf(std::string_view url);

// Whether opening a file of this content type hands it to something that runs it: programs
// of any system, scripts, desktop entries, Java archives, installers and packages, and
// documents with macros. `isA(type, ancestor)` tells whether a type is, or derives from,
// another (the shared MIME database's sub-class relation).
bool contentTypeRunsCode(std::string_view type,
                         const std::function<bool(std::string_view type, std::string_view ancestor)>& isA);

}  // namespace wren
