/*
 * Prepares what a user is shown before a link is opened, and what is then passed on. visibleText
 * copies text character by character and spells out those that could not be seen. mailLinkOf takes
 * a mail link apart, decodes the pieces, keeps a fixed set of fields and builds a new link from
 * them, so the original string is not reused. contentTypeRunsCode compares a file's type with a
 * fixed list, leaving the question of derived types to the caller's function. The functions keep
 * no state between calls.
 */
#include "app/core/LinkQuestion.h"

#include <glib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

namespace wren {

namespace {

// std::tolower is undefined for negative values other than EOF, so the lambda takes its bytes as
// unsigned char.
std::string lowered(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return result;
}

// Decides by Unicode category first, then by a few single code points that the categories do not
// catch. The ordinary space is in neither group and stays as it is.
bool shownAsCode(gunichar c) {
  switch (g_unichar_type(c)) {
    case G_UNICODE_CONTROL:
    case G_UNICODE_FORMAT:
    case G_UNICODE_LINE_SEPARATOR:
    case G_UNICODE_PARAGRAPH_SEPARATOR:
    case G_UNICODE_UNASSIGNED:
    case G_UNICODE_PRIVATE_USE:
    case G_UNICODE_SURROGATE:
      return true;
    default:
      // U+180E and the like are spaces of no width in some versions of Unicode.
      return c == 0x180E || c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0;
  }
}

// Percent-decoded text; the text itself where it does not decode (an escaped NUL).
std::string decoded(std::string_view text) {
  char* result = g_uri_unescape_segment(text.data(), text.data() + text.size(), nullptr);
  if (result == nullptr) return std::string(text);
  std::string out = result;
  g_free(result);
  return out;
}

// Decoding comes before splitting, so "%2C" separates addresses just as "," does. "a,%20b,," gives
// "a" and "b": spaces around a piece are cut and empty pieces skipped.
std::vector<std::string> addressesIn(std::string_view list) {
  std::vector<std::string> addresses;
  const std::string text = decoded(list);
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    std::string address = text.substr(start, comma - start);
    // For a piece of spaces only, find_first_not_of gives npos and everything is erased; the next
    // line then wraps npos + 1 to 0 and erases nothing more.
    address.erase(0, address.find_first_not_of(' '));
    address.erase(address.find_last_not_of(' ') + 1);
    if (!address.empty()) addresses.push_back(std::move(address));
    start = comma + 1;
  }
  return addresses;
}

}  // namespace

std::string visibleText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const char* p = text.data();
  const char* end = text.data() + text.size();
  while (p < end) {
    // A NUL is handled apart because GLib reports it as an incomplete character when given a
    // length; as 0 it comes out as "<U+0000>".
    gunichar c = *p == '\0' ? 0 : g_utf8_get_char_validated(p, end - p);
    // An invalid byte is skipped alone and reading resumes at the next one, so "a\xFFb" keeps both
    // letters, and a sequence cut short gives one U+FFFD for each of its bytes.
    std::size_t length = 1;
    const bool invalid = c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2);
    if (!invalid && c != 0) length = static_cast<std::size_t>(g_utf8_next_char(p) - p);
    if (invalid) {
      out += "\xEF\xBF\xBD";
    } else if (shownAsCode(c)) {
      // The longest code, "<U+10FFFF>", takes 11 bytes with its NUL.
      std::array<char, 16> code{};
      std::snprintf(code.data(), code.size(), "<U+%04X>", c);
      out += code.data();
    } else {
      out.append(p, length);
    }
    p += length;
  }
  return out;
}

// Example: "MAILTO:a?cc=b&Attach=f&subject=Hi%20you" becomes "mailto:a?cc=b&subject=Hi%20you",
// with "attach" in `dropped`. Recipients from repeated fields add up, while for subject and body
// the last one counts.
std::optional<MailLink> mailLinkOf(std::string_view url) {
  constexpr std::string_view kScheme = "mailto:";
  if (url.size() < kScheme.size() || lowered(url.substr(0, kScheme.size())) != kScheme) return std::nullopt;
  MailLink link;
  std::string_view rest = url.substr(kScheme.size());
  // Without a '#', find gives npos and substr keeps the whole rest; the same holds for the missing
  // '?' below.
  rest = rest.substr(0, rest.find('#'));
  const std::size_t question = rest.find('?');
  link.to = addressesIn(rest.substr(0, question));
  // Optional so that an empty "body=" is still written out, while a link without a body gets none.
  // MailLink has no field for it: the body is found only in `url`.
  std::optional<std::string> body;
  if (question != std::string_view::npos) {
    const std::string_view fields = rest.substr(question + 1);
    std::size_t start = 0;
    while (start <= fields.size()) {
      const std::size_t amp = std::min(fields.find('&', start), fields.size());
      const std::string_view field = fields.substr(start, amp - start);
      start = amp + 1;
      if (field.empty()) continue;
      const std::size_t equals = field.find('=');
      // Decoded before it is compared, so "%62cc" is recognised as "bcc" and `dropped` holds
      // readable names.
      const std::string name = lowered(decoded(field.substr(0, equals)));
      const std::string_view value = equals == std::string_view::npos ? std::string_view() : field.substr(equals + 1);
      // Only what a message needs to be written; attachments, headers and anything unknown
      // stay out, since the mail program might act on them without showing them.
      if (name == "to") {
        for (std::string& a : addressesIn(value)) link.to.push_back(std::move(a));
      } else if (name == "cc") {
        for (std::string& a : addressesIn(value)) link.cc.push_back(std::move(a));
      } else if (name == "bcc") {
        for (std::string& a : addressesIn(value)) link.bcc.push_back(std::move(a));
      } else if (name == "subject") {
        link.subject = decoded(value);
      } else if (name == "body") {
        body = decoded(value);
      } else {
        // Only the name is kept; the value is discarded.
        link.dropped.push_back(name);
      }
    }
  }
  // Written anew from the decoded parts, so that nothing escaped twice or hidden in an
  // address reaches the mail program as a parameter.
  const auto escaped = [](const std::string& text, const char* allowed) {
    // TRUE leaves valid UTF-8 unescaped. Characters with a meaning in the link, such as '&', '=',
    // '?', '#' and '%', must stay out of `allowed`: the address "x&attach=y" is written
    // "x%26attach%3Dy" and cannot start a new field.
    char* e = g_uri_escape_string(text.c_str(), allowed, TRUE);
    std::string result = e;
    g_free(e);
    return result;
  };
  const auto list = [&](const std::vector<std::string>& addresses) {
    std::string joined;
    // The comma is added unescaped, after each address was escaped, so it can only be a separator.
    for (const std::string& a : addresses) joined += (joined.empty() ? "" : ",") + escaped(a, "@+!$'()*;:");
    return joined;
  };
  link.url = "mailto:" + list(link.to);
  std::string fields;
  // The value must be escaped already, since it is appended as it is. The first field gets '?',
  // later ones '&'.
  const auto add = [&](const char* name, const std::string& value) {
    fields += (fields.empty() ? "?" : "&") + std::string(name) + "=" + value;
  };
  if (!link.cc.empty()) add("cc", list(link.cc));
  if (!link.bcc.empty()) add("bcc", list(link.bcc));
  if (!link.subject.empty()) add("subject", escaped(link.subject, nullptr));
  if (body) add("body", escaped(*body, nullptr));
  link.url += fields;
  return link;
}

// `isA` must be callable: it is asked about each entry in turn until one matches. When the list
// changes, change the array size with it, because a size too large leaves empty names at the end
// that are passed to `isA` as well.
bool contentTypeRunsCode(std::string_view type,
                         const std::function<bool(std::string_view type, std::string_view ancestor)>& isA) {
  // Types that are programs or hand their content to an interpreter or installer. Scripts
  // of Unix derive from application/x-executable in the shared MIME database.
  static constexpr std::array<std::string_view, 40> kRunners = {
      "application/x-executable",          "application/x-sharedlib",
      "application/x-ms-dos-executable",   "application/x-msdownload",
      "application/x-ms-ne-executable",    "application/vnd.microsoft.portable-executable",
      "application/x-msi",                 "application/x-ms-installer",
      "application/x-ms-shortcut",         "application/x-ms-application",
      "application/x-bat",                 "application/x-msdos-program",
      "application/hta",                   "text/vbscript",
      "text/x-ms-regedit",                 "application/vnd.ms-htmlhelp",
      "application/x-java-archive",        "application/java-archive",
      "application/x-java-jnlp-file",      "application/x-java",
      "application/x-desktop",             "application/x-shellscript",
      "application/x-perl",                "text/x-python",
      "application/x-python-bytecode",     "application/x-ruby",
      "application/x-php",                 "application/javascript",
      "text/javascript",                   "application/x-powershell",
      "application/vnd.android.package-archive", "application/vnd.debian.binary-package",
      "application/x-deb",                 "application/x-rpm",
      "application/x-redhat-package-manager", "application/vnd.flatpak",
      "application/vnd.flatpak.ref",       "application/vnd.flatpak.repo",
      "application/vnd.appimage",          "application/x-iso9660-appimage",
  };
  if (type.empty()) return false;
  // Office documents that carry macros ("...macroEnabled.12").
  if (lowered(type).find("macroenabled") != std::string::npos) return true;
  // This comparison is exact, case included, unlike the macro test above; other spellings depend
  // on `isA`.
  return std::any_of(kRunners.begin(), kRunners.end(),
                     [&](std::string_view runner) { return type == runner || isA(type, runner); });
}

}  // namespace wren
