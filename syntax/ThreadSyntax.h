#pragma once
// KSyntaxHighlighting's objects are not to be shared between threads: each thread that
// highlights gets its own repository, definitions, line caches and highlighter, made on its
// first call and released when it ends.

#include <KSyntaxHighlighting/Definition>
#include <KSyntaxHighlighting/Repository>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "syntax/LineCache.h"
#include "syntax/TokenCollector.h"

namespace wren::syntax {

class ThreadSyntax {
 public:
  // The calling thread's.
  static ThreadSyntax& current();

  struct Language {
    KSyntaxHighlighting::Definition definition;  // invalid when none fits
    LineCache* lines = nullptr;                  // the definition's, shared by its words
  };

  // The definition for a definition's name (exact, then in any case), a file extension or
  // a file name. Remembered per word.
  const Language& languageFor(std::string_view language);

  TokenCollector& collector() { return collector_; }

 private:
  struct WordHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view word) const { return std::hash<std::string_view>{}(word); }
  };

  KSyntaxHighlighting::Definition lookUp(std::string_view language);
  Language languageOf(const KSyntaxHighlighting::Definition& definition);

  // First: what follows refers to its definitions and is released before it.
  KSyntaxHighlighting::Repository repository_;
  std::unordered_map<std::string, Language, WordHash, std::equal_to<>> byWord_;
  std::unordered_map<std::string, LineCache> linesByDefinition_;
  std::unordered_map<std::string, KSyntaxHighlighting::Definition> byLowerName_;  // filled on first need
  TokenCollector collector_;
};

}  // namespace wren::syntax
