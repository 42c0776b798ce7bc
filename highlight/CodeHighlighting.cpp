#include "highlight/CodeHighlighting.h"

#include <cstring>

#include "highlight/CodeLanguages.h"
#include "highlight/SyntaxModule.h"

namespace wren {

namespace {

// No language name or file extension is longer; longer words are not worth a lookup.
constexpr std::size_t kMaxLanguageBytes = 48;

// A word the library may know, after the alias table: the definition's name, or the word
// itself to let the library resolve it. Nothing for plain text and for no word at all.
std::optional<std::string_view> languageToAsk(std::string_view language) {
  while (!language.empty() && (language.front() == ' ' || language.front() == '\t')) language.remove_prefix(1);
  while (!language.empty() && (language.back() == ' ' || language.back() == '\t')) language.remove_suffix(1);
  if (language.empty() || language.size() > kMaxLanguageBytes) return std::nullopt;
  if (const auto known = knownCodeLanguage(language)) {
    if (known->empty()) return std::nullopt;
    return *known;
  }
  return language;
}

// Whether some line has more than kMaxHighlightedLineCharacters code points. Only lines
// with more bytes than that are counted.
bool hasOverlongLine(std::string_view code) {
  const char* cursor = code.data();
  const char* const end = cursor + code.size();
  while (cursor < end) {
    const void* found = std::memchr(cursor, '\n', static_cast<std::size_t>(end - cursor));
    const char* lineEnd = found != nullptr ? static_cast<const char*>(found) : end;
    if (static_cast<std::size_t>(lineEnd - cursor) > kMaxHighlightedLineCharacters) {
      std::size_t characters = 0;
      for (const char* c = cursor; c < lineEnd; ++c) {
        characters += (static_cast<unsigned char>(*c) & 0xC0) != 0x80;
      }
      if (characters > kMaxHighlightedLineCharacters) return true;
    }
    cursor = lineEnd + 1;
  }
  return false;
}

struct Collected {
  std::vector<CodeToken> tokens;
  bool failed = false;
};

// No exception may unwind into the module, which has a C++ runtime of its own.
void collectToken(void* context, std::uint32_t start, std::uint32_t length, std::uint8_t style) noexcept {
  auto& collected = *static_cast<Collected*>(context);
  if (collected.failed) return;
  try {
    collected.tokens.push_back({start, length, static_cast<CodeStyle>(style)});
  } catch (...) {
    collected.failed = true;
  }
}

struct CollectedName {
  std::string name;
  bool failed = false;
};

void collectName(void* context, const char* name, std::size_t length) noexcept {
  auto& collected = *static_cast<CollectedName*>(context);
  try {
    collected.name.assign(name, length);
  } catch (...) {
    collected.failed = true;
  }
}

}  // namespace

std::optional<std::vector<CodeToken>> highlightCode(std::string_view language, std::string_view code) {
  const auto ask = languageToAsk(language);
  if (!ask || code.size() > kMaxHighlightedCodeBytes || hasOverlongLine(code)) return std::nullopt;
  const SyntaxModule* module = syntaxModule();
  if (module == nullptr) return std::nullopt;
  Collected collected;
  // Roughly one part per eight bytes of typical code: one allocation in most blocks.
  collected.tokens.reserve(code.size() / 8 + 4);
  const int known = module->highlight(ask->data(), ask->size(), code.data(), code.size(), collectToken, &collected);
  if (known == 0 || collected.failed) return std::nullopt;
  return std::move(collected.tokens);
}

std::optional<std::string> resolveCodeLanguage(std::string_view info) {
  const auto ask = languageToAsk(codeLanguageWord(info));
  if (!ask) return std::nullopt;
  const SyntaxModule* module = syntaxModule();
  if (module == nullptr) return std::nullopt;
  CollectedName collected;
  if (module->resolve(ask->data(), ask->size(), collectName, &collected) == 0 || collected.failed) return std::nullopt;
  return std::move(collected.name);
}

}  // namespace wren
