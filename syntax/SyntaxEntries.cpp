// The entry points of syntax.so (highlight/SyntaxModuleEntries.h). Nothing may unwind out of
// them: the caller has a C++ runtime of its own.

#include <QByteArray>
#include <QString>

#include <string_view>
#include <type_traits>

#include "highlight/SyntaxModuleEntries.h"
#include "syntax/ThreadSyntax.h"

using wren::syntax::ThreadSyntax;

// Returns 1 when a definition was found and the code went through it, 0 when none fits or
// something threw. Tokens may already have reached the sink before a throw, so 0 does not prove
// that it was never called.
extern "C" __attribute__((visibility("default"))) int wren_syntax_highlight(const char* language,
                                                                           size_t languageLength, const char* code,
                                                                           size_t codeLength, WrenSyntaxTokenSink token,
                                                                           void* context) {
  try {
    ThreadSyntax& syntax = ThreadSyntax::current();
    const auto& found = syntax.languageFor(std::string_view(language, languageLength));
    if (!found.definition.isValid()) return 0;
    syntax.collector().highlight(found.definition, *found.lines, std::string_view(code, codeLength), token, context);
    return 1;
  } catch (...) {
    return 0;
  }
}

extern "C" __attribute__((visibility("default"))) int wren_syntax_resolve(const char* language, size_t languageLength,
                                                                         WrenSyntaxNameSink name, void* context) {
  try {
    const auto& found = ThreadSyntax::current().languageFor(std::string_view(language, languageLength));
    if (!found.definition.isValid()) return 0;
    // The bytes live only until this function returns, so the callback must copy what it wants to
    // keep.
    const QByteArray utf8 = found.definition.name().toUtf8();
    name(context, utf8.constData(), static_cast<size_t>(utf8.size()));
    return 1;
  } catch (...) {
    return 0;
  }
}

// An extern "C" symbol carries no parameter types, so a mismatch with the shared header's function
// types would go unnoticed by a lookup by name. These checks stop the build instead.
static_assert(std::is_same_v<decltype(&wren_syntax_highlight), WrenSyntaxHighlight>);
static_assert(std::is_same_v<decltype(&wren_syntax_resolve), WrenSyntaxResolve>);
