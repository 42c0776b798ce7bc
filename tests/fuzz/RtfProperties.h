#pragma once
// What the Rich Text fuzz target checks, shared with the unit test that replays its saved
// inputs: the export of any text is a whole RTF document that the project's reader reads
// back balanced, and the reader takes any bytes.

#include <optional>
#include <string>
#include <string_view>

#include "export/RtfExport.h"
#include "export/RtfReader.h"
#include "markdown/Model.h"

namespace wren::fuzz {

// Nothing when the export of `markdown` is sound, else what is wrong with it.
inline std::optional<std::string> rtfProblem(std::string_view markdown) {
  // Without a document folder relative pictures are not looked for.
  const std::string rtf = RtfExport::makeRtf(md::Markdown::parse(markdown), "Fuzz", std::nullopt);
  if (!rtf.starts_with("{\\rtf1")) return "the export does not start as RTF";
  if (!RtfReader::plainText(rtf).balanced) return "the export's groups are not balanced";
  // The reader never fails on what it is given, whatever that is.
  (void)RtfReader::plainText(markdown);
  return std::nullopt;
}

}  // namespace wren::fuzz
