#include "app/core/UserStyleSheet.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <algorithm>
#include <cctype>

#include "app/core/Settings.h"

namespace wren {

namespace {

bool startsWithNoCase(std::string_view text, std::size_t at, std::string_view word) {
  if (text.size() - at < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(text[at + i])) != word[i]) return false;
  }
  return true;
}

bool isNameChar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '_' || static_cast<unsigned char>(c) >= 0x80;
}

// The end of the comment starting at `at`, or npos when it never closes.
std::size_t commentEnd(std::string_view css, std::size_t at) {
  const std::size_t close = css.find("*/", at + 2);
  return close == std::string_view::npos ? close : close + 2;
}

// The end of the string starting at `at` (its quote), or npos when a line or the sheet ends
// before its closing quote.
std::size_t stringEnd(std::string_view css, std::size_t at) {
  const char quote = css[at];
  for (std::size_t i = at + 1; i < css.size(); ++i) {
    if (css[i] == '\\') {
      ++i;  // an escaped character, a line break included
    } else if (css[i] == quote) {
      return i + 1;
    } else if (css[i] == '\n' || css[i] == '\r' || css[i] == '\f') {
      return std::string_view::npos;
    }
  }
  return std::string_view::npos;
}

std::string structureProblem(std::string_view css) {
  long depth = 0;
  for (std::size_t i = 0; i < css.size();) {
    if (css.compare(i, 2, "/*") == 0) {
      i = commentEnd(css, i);
      if (i == std::string_view::npos) return "a comment is not closed";
    } else if (css[i] == '"' || css[i] == '\'') {
      i = stringEnd(css, i);
      if (i == std::string_view::npos) return "a string is not closed";
    } else {
      if (css[i] == '\\') {
        i += 2;
        continue;
      }
      if (css[i] == '{') ++depth;
      if (css[i] == '}' && --depth < 0) return "a closing brace has no opening brace";
      ++i;
    }
  }
  return depth > 0 ? "a brace is not closed" : "";
}

// Copies the comment or string at `at` (known to close) and returns where it ends.
std::size_t copyQuoted(std::string_view css, std::size_t at, std::string& out) {
  const std::size_t end = css.compare(at, 2, "/*") == 0 ? commentEnd(css, at) : stringEnd(css, at);
  out.append(css.substr(at, end - at));
  return end;
}

// After `url(` at `at`: the target and where the function ends, or an empty end when it is
// not a plain target.
struct URLArgument {
  std::string target;
  std::size_t end = std::string_view::npos;
};

URLArgument urlArgument(std::string_view css, std::size_t at) {
  URLArgument argument;
  std::size_t i = at;
  auto skipSpace = [&] {
    while (i < css.size() && std::isspace(static_cast<unsigned char>(css[i])) != 0) ++i;
  };
  skipSpace();
  if (i < css.size() && (css[i] == '"' || css[i] == '\'')) {
    const std::size_t end = stringEnd(css, i);
    if (end == std::string_view::npos) return argument;
    argument.target = std::string(css.substr(i + 1, end - i - 2));
    i = end;
    skipSpace();
  } else {
    const std::size_t start = i;
    while (i < css.size() && css[i] != ')' && std::isspace(static_cast<unsigned char>(css[i])) == 0) ++i;
    argument.target = std::string(css.substr(start, i - start));
    skipSpace();
  }
  if (i < css.size() && css[i] == ')') argument.end = i + 1;
  return argument;
}

// An @import rule ends at its semicolon; a brace first ends it too, and stays.
std::size_t importEnd(std::string_view css, std::size_t at) {
  std::size_t i = at;
  while (i < css.size() && css[i] != ';' && css[i] != '{' && css[i] != '}') {
    if (css.compare(i, 2, "/*") == 0 || css[i] == '"' || css[i] == '\'') {
      i = css[i] == '/' ? commentEnd(css, i) : stringEnd(css, i);
    } else {
      ++i;
    }
  }
  return i < css.size() && css[i] == ';' ? i + 1 : i;
}

std::string cleaned(std::string_view css) {
  std::string out;
  out.reserve(css.size());
  for (std::size_t i = 0; i < css.size();) {
    const char c = css[i];
    if (css.compare(i, 2, "/*") == 0 || c == '"' || c == '\'') {
      i = copyQuoted(css, i, out);
    } else if (c == '\\') {
      // An escape outside a string could spell url( or @import so the checks here miss it.
      out += ' ';
      ++i;
    } else if (c == '@' && startsWithNoCase(css, i + 1, "import") &&
               (i + 7 >= css.size() || !isNameChar(css[i + 7]))) {
      i = importEnd(css, i);
    } else if ((i == 0 || !isNameChar(css[i - 1])) && startsWithNoCase(css, i, "url(")) {
      const URLArgument argument = urlArgument(css, i + 4);
      if (argument.end != std::string_view::npos && userStyleURLAllowed(argument.target)) {
        out.append(css.substr(i, argument.end - i));
        i = argument.end;
      } else {
        out += "none";
        if (argument.end != std::string_view::npos) {
          i = argument.end;
        } else {
          // Nothing to keep up to the end of the declaration.
          while (i < css.size() && css[i] != ';' && css[i] != '}') ++i;
        }
      }
    } else {
      out += c;
      ++i;
    }
  }
  // The sheet goes into the page's <style> element, which "</" could close.
  for (std::size_t at = out.find("</"); at != std::string::npos; at = out.find("</", at + 3)) out.insert(at + 1, "\\");
  return out;
}

}  // namespace

bool userStyleURLAllowed(std::string_view target) {
  while (!target.empty() && std::isspace(static_cast<unsigned char>(target.front())) != 0) target.remove_prefix(1);
  while (!target.empty() && std::isspace(static_cast<unsigned char>(target.back())) != 0) target.remove_suffix(1);
  if (startsWithNoCase(target, 0, "data:")) return true;
  if (!target.empty() && target.front() == '/') return false;
  for (const char c : target) {
    // A scheme, a host, a backslash (a slash to the URL parser), an encoded dot, a control.
    if (c == ':' || c == '\\' || c == '%' || static_cast<unsigned char>(c) < 0x20) return false;
  }
  const std::string_view path = target.substr(0, target.find_first_of("?#"));
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t slash = std::min(path.find('/', start), path.size());
    if (path.substr(start, slash - start) == "..") return false;
    start = slash + 1;
  }
  return true;
}

UserStyleSheet checkUserStyleSheet(std::string_view bytes) {
  UserStyleSheet sheet;
  if (bytes.size() > kUserStyleSheetLimit) {
    sheet.problem = "it is larger than 1 MB";
  } else if (!g_utf8_validate(bytes.data(), static_cast<gssize>(bytes.size()), nullptr)) {
    sheet.problem = "it is not UTF-8 text";
  } else {
    sheet.problem = structureProblem(bytes);
  }
  if (!sheet.problem.empty()) return sheet;
  sheet.applied = true;
  sheet.css = cleaned(bytes);
  return sheet;
}

std::string userStyleSheetFolder() {
  g_autofree char* folder = g_path_get_dirname(Settings::defaultPath().c_str());
  return folder;
}

std::string userStyleSheetPath() { return userStyleSheetFolder() + "/style.css"; }

UserStyleSheet readUserStyleSheet(const std::string& path) {
  GStatBuf info;
  if (g_stat(path.c_str(), &info) != 0) return {.applied = true, .css = {}, .problem = {}};
  if (static_cast<std::size_t>(info.st_size) > kUserStyleSheetLimit) return {.applied = false, .css = {}, .problem = "it is larger than 1 MB"};
  g_autofree char* contents = nullptr;
  gsize length = 0;
  g_autoptr(GError) error = nullptr;
  if (!g_file_get_contents(path.c_str(), &contents, &length, &error)) {
    return {.applied = false, .css = {}, .problem = std::string("it cannot be read (") + error->message + ")"};
  }
  return checkUserStyleSheet(std::string_view(contents, length));
}

}  // namespace wren
