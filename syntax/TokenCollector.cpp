/*
 * Splits code into lines, has each one highlighted from the state the previous line ended in, and
 * reports styled byte ranges to a sink. A line comes either from the cache or through decodeLine
 * and the library, which calls back into applyFormat; both ways end in add(), which trims and
 * merges, and flush(), which reports. Cached spans count from the line's start, so they can be
 * replayed wherever the line recurs. The sink and the running offsets belong to a single
 * highlight() call.
 */
#include "syntax/TokenCollector.h"

#include <KSyntaxHighlighting/Format>
#include <KSyntaxHighlighting/State>
#include <KSyntaxHighlighting/Theme>

#include <algorithm>
#include <cstring>
#include <utility>

#include "highlight/CodeStyle.h"

namespace wren::syntax {

namespace {

using KSyntaxHighlighting::Theme;

// CodeStyle crosses the module boundary as Theme::TextStyle's number.
constexpr std::pair<CodeStyle, Theme::TextStyle> kSameStyles[] = {
    {CodeStyle::Normal, Theme::Normal},
    {CodeStyle::Keyword, Theme::Keyword},
    {CodeStyle::Function, Theme::Function},
    {CodeStyle::Variable, Theme::Variable},
    {CodeStyle::ControlFlow, Theme::ControlFlow},
    {CodeStyle::Operator, Theme::Operator},
    {CodeStyle::BuiltIn, Theme::BuiltIn},
    {CodeStyle::Extension, Theme::Extension},
    {CodeStyle::Preprocessor, Theme::Preprocessor},
    {CodeStyle::Attribute, Theme::Attribute},
    {CodeStyle::Char, Theme::Char},
    {CodeStyle::SpecialChar, Theme::SpecialChar},
    {CodeStyle::String, Theme::String},
    {CodeStyle::VerbatimString, Theme::VerbatimString},
    {CodeStyle::SpecialString, Theme::SpecialString},
    {CodeStyle::Import, Theme::Import},
    {CodeStyle::DataType, Theme::DataType},
    {CodeStyle::DecVal, Theme::DecVal},
    {CodeStyle::BaseN, Theme::BaseN},
    {CodeStyle::Float, Theme::Float},
    {CodeStyle::Constant, Theme::Constant},
    {CodeStyle::Comment, Theme::Comment},
    {CodeStyle::Documentation, Theme::Documentation},
    {CodeStyle::Annotation, Theme::Annotation},
    {CodeStyle::CommentVar, Theme::CommentVar},
    {CodeStyle::RegionMarker, Theme::RegionMarker},
    {CodeStyle::Information, Theme::Information},
    {CodeStyle::Warning, Theme::Warning},
    {CodeStyle::Alert, Theme::Alert},
    {CodeStyle::Error, Theme::Error},
    {CodeStyle::Others, Theme::Others},
};

// Compares the numbers pair by pair, then the length, so raising kCodeStyleCount without adding a
// row here also stops the build.
constexpr bool stylesAgree() {
  for (const auto& [ours, theirs] : kSameStyles) {
    if (static_cast<int>(ours) != static_cast<int>(theirs)) return false;
  }
  return std::size(kSameStyles) == kCodeStyleCount;
}
static_assert(stylesAgree(), "wren::CodeStyle must list KSyntaxHighlighting::Theme::TextStyle in its order");

bool continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

// UTF-8 to UTF-16 by hand: every unit keeps the byte offset it came from, and each byte of
// a malformed sequence becomes one U+FFFD, so offsets stay exact whatever the input.
void TokenCollector::decodeLine(std::string_view line) {
  units_.clear();
  unitBytes_.clear();
  const auto* bytes = reinterpret_cast<const unsigned char*>(line.data());
  const std::size_t size = line.size();
  std::size_t i = 0;
  while (i < size) {
    const unsigned char lead = bytes[i];
    const auto at = static_cast<std::uint32_t>(i);
    if (lead < 0x80) {
      units_.push_back(lead);
      unitBytes_.push_back(at);
      ++i;
      continue;
    }
    std::size_t length = 0;
    char32_t point = 0;
    // C0 and C1 could only begin overlong forms, and leads above F4 lie past U+10FFFF; like stray
    // continuation bytes they leave `length` at 0.
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, point = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, point = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, point = lead & 0x07;
    bool valid = length != 0 && i + length <= size;
    for (std::size_t k = 1; valid && k < length; ++k) {
      valid = continuation(bytes[i + k]);
      point = (point << 6) | (bytes[i + k] & 0x3F);
    }
    // Refuses overlong forms and encoded surrogates, which the bit patterns alone let through.
    if (valid && length == 3) valid = point >= 0x800 && (point < 0xD800 || point > 0xDFFF);
    if (valid && length == 4) valid = point >= 0x10000 && point <= 0x10FFFF;
    if (!valid) {
      units_.push_back(0xFFFD);
      unitBytes_.push_back(at);
      // Only one byte is skipped, so the next is tried as a lead again: E2 82 followed by `a`
      // gives two U+FFFD and then the `a`.
      ++i;
      continue;
    }
    if (point < 0x10000) {
      units_.push_back(static_cast<char16_t>(point));
      unitBytes_.push_back(at);
    } else {
      // U+1F600 becomes 0xF600 here, then the pair D83D DE00. Both halves record the same byte
      // offset.
      point -= 0x10000;
      units_.push_back(static_cast<char16_t>(0xD800 + (point >> 10)));
      units_.push_back(static_cast<char16_t>(0xDC00 + (point & 0x3FF)));
      unitBytes_.push_back(at);
      unitBytes_.push_back(at);
    }
    i += length;
  }
  // One entry more than there are units, so that a range reaching the line's end can look up its
  // end offset.
  unitBytes_.push_back(static_cast<std::uint32_t>(size));
}

void TokenCollector::highlight(const KSyntaxHighlighting::Definition& definition, LineCache& lines,
                               std::string_view code, WrenSyntaxTokenSink sink, void* context) {
  if (AbstractHighlighter::definition() != definition) setDefinition(definition);
  sink_ = sink;
  context_ = context;
  pendingLength_ = 0;
  reachedEnd_ = 0;
  KSyntaxHighlighting::State state;
  std::size_t start = 0;
  while (start < code.size()) {
    const void* newline = std::memchr(code.data() + start, '\n', code.size() - start);
    const std::size_t end = newline != nullptr ? static_cast<std::size_t>(static_cast<const char*>(newline) - code.data())
                                               : code.size();
    std::string_view line = code.substr(start, end - start);
    // For "a\r\nb" the first line is "a" and the next starts at byte 3: the \r is dropped from the
    // text but still counted in the offsets.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lineStart_ = static_cast<std::uint32_t>(start);
    start = end + 1;
    const bool cacheable = line.size() <= LineCache::kMaxLineBytes;
    if (cacheable) {
      if (const LineCache::Entry* seen = lines.find(line, state)) {
        for (const LineCache::Span& span : seen->spans) add(span.start, span.end, span.style);
        // The state must move on for a cached line too, or the next line would start inside the
        // wrong construct.
        state = seen->after;
        continue;
      }
    }
    decodeLine(line);
    lineSpans_.clear();
    KSyntaxHighlighting::State after =
        highlightLine(QStringView(units_.data(), static_cast<qsizetype>(units_.size())), state);
    // Stored before `state` is overwritten, because the entry is keyed by the state the line began
    // in.
    if (cacheable) lines.store(line, state, after, lineSpans_);
    state = std::move(after);
  }
  // The last part is still held back for merging and would be lost without this.
  flush();
  sink_ = nullptr;
  context_ = nullptr;
}

// The library reports ranges in UTF-16 units. For `é=1` unitBytes_ is 0, 2, 3, 4, so offset 1 with
// length 1 becomes bytes 2 to 3. Normal text is not reported, and a range running past the line is
// cut to it.
void TokenCollector::applyFormat(int offset, int length, const KSyntaxHighlighting::Format& format) {
  const auto style = format.textStyle();
  const auto units = units_.size();
  if (length <= 0 || offset < 0 || style == Theme::Normal || static_cast<std::size_t>(offset) >= units) return;
  const std::size_t endUnit = std::min(units, static_cast<std::size_t>(offset) + static_cast<std::size_t>(length));
  const std::uint32_t start = unitBytes_[static_cast<std::size_t>(offset)];
  const std::uint32_t end = unitBytes_[endUnit];
  const auto ours = static_cast<std::uint8_t>(style);
  lineSpans_.push_back({start, end, ours});
  add(start, end, ours);
}

void TokenCollector::add(std::uint32_t start, std::uint32_t end, std::uint8_t style) {
  start += lineStart_;
  end += lineStart_;
  // After a part ending at 5, one from 3 to 8 is cut to 5 to 8, and one that lies wholly before 5
  // is dropped.
  if (start < reachedEnd_) start = reachedEnd_;
  if (end <= start) return;
  // Parts 0 to 3 and 3 to 5 of one style become a single 0 to 5. A line break leaves a gap, so
  // parts do not merge across lines.
  if (pendingLength_ != 0 && pendingStyle_ == style && pendingStart_ + pendingLength_ == start) {
    pendingLength_ = end - pendingStart_;
  } else {
    flush();
    pendingStart_ = start;
    pendingLength_ = end - start;
    pendingStyle_ = style;
  }
  reachedEnd_ = end;
}

void TokenCollector::flush() {
  // A length of 0 means nothing is pending, as before the first part of a block.
  if (pendingLength_ == 0) return;
  sink_(context_, pendingStart_, pendingLength_, pendingStyle_);
  pendingLength_ = 0;
}

}  // namespace wren::syntax
