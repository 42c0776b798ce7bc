#pragma once
// The entry points of syntax.so, the module that highlights fenced code with
// KSyntaxHighlighting (and so with Qt), loaded only when a document has code in a named
// language. Only C types cross: the program links its own C++ runtime, the module uses the
// shared one. Every entry may be called from several threads at once; the module keeps one
// set of definitions per thread.

#include <stddef.h>
#include <stdint.h>

extern "C" {

// Receives the highlighted parts of the code in order: byte offsets into the UTF-8 code,
// `style` a wren::CodeStyle. Parts never overlap and never hold a line break.
using WrenSyntaxTokenSink = void (*)(void* context, uint32_t start, uint32_t length, uint8_t style);

// Highlights `code` as the language `language` names (a definition's name, any case, or a
// file extension); 1 when the language is known, 0 otherwise (and no part is reported).
using WrenSyntaxHighlight = int (*)(const char* language, size_t languageLength, const char* code,
                                    size_t codeLength, WrenSyntaxTokenSink token, void* context);
inline constexpr const char* kSyntaxHighlightSymbol = "wren_syntax_highlight";

// Receives the name of the definition a language word resolves to.
using WrenSyntaxNameSink = void (*)(void* context, const char* name, size_t length);

// The definition `language` resolves to, as wren_syntax_highlight resolves it; 1 and its
// name through `name` when there is one, 0 otherwise.
using WrenSyntaxResolve = int (*)(const char* language, size_t languageLength, WrenSyntaxNameSink name,
                                  void* context);
inline constexpr const char* kSyntaxResolveSymbol = "wren_syntax_resolve";

}
