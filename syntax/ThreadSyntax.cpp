#include "syntax/ThreadSyntax.h"

#include <QString>

namespace wren::syntax {

namespace {

// A document can name any number of different words; past this many the answers are no
// longer remembered, so memory stays bounded.
constexpr std::size_t kRememberedWords = 4096;

std::string lower(std::string_view word) {
  std::string result(word);
  for (char& c : result) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return result;
}

}  // namespace

ThreadSyntax& ThreadSyntax::current() {
  thread_local ThreadSyntax syntax;
  return syntax;
}

const ThreadSyntax::Language& ThreadSyntax::languageFor(std::string_view language) {
  if (const auto found = byWord_.find(language); found != byWord_.end()) return found->second;
  if (byWord_.size() >= kRememberedWords) {
    thread_local Language latest;
    latest = languageOf(lookUp(language));
    return latest;
  }
  return byWord_.emplace(std::string(language), languageOf(lookUp(language))).first->second;
}

ThreadSyntax::Language ThreadSyntax::languageOf(const KSyntaxHighlighting::Definition& definition) {
  if (!definition.isValid()) return {};
  return {definition, &linesByDefinition_[definition.name().toStdString()]};
}

KSyntaxHighlighting::Definition ThreadSyntax::lookUp(std::string_view language) {
  const QString word = QString::fromUtf8(language.data(), static_cast<qsizetype>(language.size()));
  KSyntaxHighlighting::Definition definition = repository_.definitionForName(word);

  if (!definition.isValid()) {
    if (byLowerName_.empty()) {
      for (const auto& each : repository_.definitions()) {
        if (!each.isHidden()) byLowerName_.emplace(lower(each.name().toStdString()), each);
      }
    }
    if (const auto found = byLowerName_.find(lower(language)); found != byLowerName_.end()) {
      definition = found->second;
    }
  }
  // An extension as written ("R", "C") and in lower case ("RS" for Rust), then a whole file
  // name ("Dockerfile", "CMakeLists.txt").
  if (!definition.isValid()) definition = repository_.definitionForFileName(QStringLiteral("x.") + word);
  if (!definition.isValid()) {
    const QString lowerWord = word.toLower();
    if (lowerWord != word) definition = repository_.definitionForFileName(QStringLiteral("x.") + lowerWord);
  }
  if (!definition.isValid()) definition = repository_.definitionForFileName(word);
  // The library's "None" highlights nothing: plain text, as an unknown language.
  if (definition.isValid() && definition.name() == QLatin1String("None")) definition = {};
  return definition;
}

}  // namespace wren::syntax
