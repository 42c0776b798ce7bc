/*
 * Checks, splits, resolves and decodes URLs as plain strings. resolve validates both inputs,
 * splits them into Parts, combines these by the RFC 3986 rules and joins them again, encoding
 * non-ASCII bytes last. filePath and fileURLForDirectory convert between file URLs and local
 * paths. Splitting does no checking itself, so the public functions validate before they split.
 */
#include "export/Url.h"

#include <vector>

#include "markdown/Utf8.h"

namespace wren::url {

namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length of the scheme (without ":") at the start of `text`, or 0.
std::size_t schemeLength(std::string_view text) {
  // A scheme has to start with a letter and reach ":" through letters, digits, "+", "-" or "."
  // only. "a/b:c" has none, because the slash comes first.
  if (text.empty() || !isAlpha(text[0])) return 0;
  for (std::size_t i = 1; i < text.size(); ++i) {
    const char c = text[i];
    if (c == ':') return i;
    if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return 0;
  }
  return 0;
}

// An optional tells an absent part from an empty one: "a?" has an empty query and "a" has none,
// and join writes the "?" back only for the first.
struct Parts {
  std::string scheme;
  std::optional<std::string> authority;
  std::string path;
  std::optional<std::string> query;
  std::optional<std::string> fragment;
};

Parts split(std::string_view s) {
  Parts p;
  if (const std::size_t n = schemeLength(s); n > 0) {
    p.scheme = std::string(s.substr(0, n));
    s.remove_prefix(n + 1);
  }
  // The fragment is cut off first, because it may contain "?" and "/", then the query, which may
  // contain "/". What is left holds only authority and path.
  if (const std::size_t hash = s.find('#'); hash != std::string_view::npos) {
    p.fragment = std::string(s.substr(hash + 1));
    s = s.substr(0, hash);
  }
  if (const std::size_t q = s.find('?'); q != std::string_view::npos) {
    p.query = std::string(s.substr(q + 1));
    s = s.substr(0, q);
  }
  if (s.substr(0, 2) == "//") {
    const std::size_t slash = s.find('/', 2);
    p.authority = std::string(s.substr(2, slash == std::string_view::npos ? std::string_view::npos : slash - 2));
    s = slash == std::string_view::npos ? std::string_view() : s.substr(slash);
  }
  p.path = std::string(s);
  return p;
}

// "/a/b/../c/." keeps "a" and "c" and gives "/a/c/", since a dot segment at the end stands for a
// folder.
std::string removeDotSegments(std::string_view path) {
  std::vector<std::string_view> out;
  std::string_view in = path;
  const bool absolute = !in.empty() && in[0] == '/';
  bool trailingSlash = false;
  std::size_t i = absolute ? 1 : 0;
  // Running up to and including the size yields an empty last segment for "/a/", which keeps its
  // closing slash.
  while (i <= in.size()) {
    std::size_t end = in.find('/', i);
    if (end == std::string_view::npos) end = in.size();
    const std::string_view seg = in.substr(i, end - i);
    const bool last = end == in.size();
    if (seg == ".") {
      trailingSlash = last;
    } else if (seg == "..") {
      // A ".." with nothing left to remove is dropped, so "/../a" gives "/a".
      if (!out.empty()) out.pop_back();
      trailingSlash = last;
    } else {
      out.push_back(seg);
      trailingSlash = false;
    }
    i = end + 1;
  }
  std::string result = absolute ? "/" : "";
  for (std::size_t k = 0; k < out.size(); ++k) {
    if (k > 0) result += '/';
    result += out[k];
  }
  // When nothing is left, the leading slash of an absolute path is already there: "/a/.." gives
  // "/".
  if (trailingSlash && !out.empty()) result += '/';
  return result;
}

// The reference replaces what follows the base's last slash: "/docs/x.html" with "a.png" gives
// "/docs/a.png". A base with a host but no path needs the slash added, or host and path would run
// together.
std::string merge(const Parts& base, const std::string& refPath) {
  if (base.authority && base.path.empty()) return "/" + refPath;
  const std::size_t slash = base.path.rfind('/');
  if (slash == std::string::npos) return refPath;
  return base.path.substr(0, slash + 1) + refPath;
}

std::string join(const Parts& p) {
  std::string s;
  if (!p.scheme.empty()) s += p.scheme + ":";
  if (p.authority) s += "//" + *p.authority;
  s += p.path;
  if (p.query) s += "?" + *p.query;
  if (p.fragment) s += "#" + *p.fragment;
  return s;
}

// Percent-encodes bytes outside ASCII, leaving everything else as it is.
std::string encodeNonAscii(std::string_view s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  for (unsigned char c : s) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

}  // namespace

bool isValidReference(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) continue;
    if (c <= 0x20 || c == 0x7F) return false;
    switch (c) {
      case '"': case '<': case '>': case '\\': case '^': case '`': case '{': case '|': case '}':
        return false;
      case '%':
        // Both digits must exist before they are read, so "100%" and "%4" fail here.
        if (i + 2 >= text.size() || hexValue(text[i + 1]) < 0 || hexValue(text[i + 2]) < 0) return false;
        break;
      default:
        break;
    }
  }
  // At most one fragment.
  const std::size_t hash = text.find('#');
  return hash == std::string_view::npos || text.find('#', hash + 1) == std::string_view::npos;
}

bool isAbsolute(std::string_view text) { return schemeLength(text) > 0 && isValidReference(text); }

std::string scheme(std::string_view text) {
  std::string s(text.substr(0, schemeLength(text)));
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return s;
}

std::optional<std::string> resolve(std::string_view base, std::string_view reference) {
  if (!isAbsolute(base) || !isValidReference(reference)) return std::nullopt;
  const Parts b = split(base);
  const Parts r = split(reference);
  Parts t;
  if (!r.scheme.empty()) {
    t = r;
    t.path = removeDotSegments(r.path);
  } else {
    t.scheme = b.scheme;
    if (r.authority) {
      t.authority = r.authority;
      t.path = removeDotSegments(r.path);
      t.query = r.query;
    } else {
      t.authority = b.authority;
      // An empty path means the base document itself: "#top" keeps the base's query, while "?p=2"
      // replaces it.
      if (r.path.empty()) {
        t.path = b.path;
        t.query = r.query ? r.query : b.query;
      } else {
        t.path = removeDotSegments(r.path[0] == '/' ? r.path : merge(b, r.path));
        t.query = r.query;
      }
    }
    // The base's own fragment is never carried over.
    t.fragment = r.fragment;
  }
  // Only bytes outside ASCII change, so escapes already present are not encoded twice.
  return encodeNonAscii(join(t));
}

std::optional<std::string> percentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    // Both digits have to lie within the text; "+" is not special and stays a plus sign.
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  // Checked on the whole result, because one character can span several escapes: %C3%A9 is a
  // single letter.
  if (!md::isValidUTF8(out)) return std::nullopt;
  return out;
}

std::optional<std::string> filePath(std::string_view text) {
  if (scheme(text) != "file" || !isValidReference(text)) return std::nullopt;
  const Parts p = split(text);
  // Any other host would name a file on another machine.
  if (p.authority && !p.authority->empty() && *p.authority != "localhost") return std::nullopt;
  if (p.path.empty() || p.path[0] != '/') return std::nullopt;
  // Decoded only after the split, so %23 or %3F in a file name does not cut the path short. A real
  // query or fragment is left out.
  return percentDecoded(p.path);
}

std::string fileURLForDirectory(std::string_view absolutePath) {
  static const char* hex = "0123456789ABCDEF";
  std::string out = "file://";
  for (unsigned char c : absolutePath) {
    const bool keep = isAlpha(static_cast<char>(c)) || isDigit(static_cast<char>(c)) ||
                      std::string_view("-._~/!$&'()*+,;=:@").find(static_cast<char>(c)) != std::string_view::npos;
    if (keep) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  // Without the closing slash, resolving a relative reference would replace the folder's own name
  // instead of going inside it.
  if (out.back() != '/') out.push_back('/');
  return out;
}

}  // namespace wren::url
