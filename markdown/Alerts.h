#pragma once
// GitHub's alerts: a block quote whose first line is `[!NOTE]`, `[!TIP]`,
// `[!IMPORTANT]`, `[!WARNING]` or `[!CAUTION]` shows as a titled callout.

#include <cstdint>
#include <optional>
#include <string_view>

namespace wren::md {

enum class AlertKind : std::uint8_t { Note, Tip, Important, Warning, Caution };

// The kind a quote's first line names: the marker in any case, alone on the
// line apart from spaces and tabs around it.
std::optional<AlertKind> alertKindOfLine(std::string_view line);

// "Note", "Tip", …: the callout's title.
std::string_view alertTitle(AlertKind kind);
// "note", "tip", …: the class suffix (`markdown-alert-note`).
std::string_view alertName(AlertKind kind);
// The title's icon: an inline 16×16 SVG filled with the text colour.
std::string_view alertIconSVG(AlertKind kind);
// The accent colour on a light page, as RRGGBB, for the exports.
std::string_view alertColorHex(AlertKind kind);
// The same as 0xRRGGBB, and a light wash of it (mixed into white) for the background of an
// exported alert.
std::uint32_t alertColor(AlertKind kind);
std::uint32_t alertWash(AlertKind kind);

}  // namespace wren::md
