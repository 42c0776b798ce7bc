#include "export/RtfReader.h"

#include <algorithm>
#include <vector>

namespace wren::RtfReader {

namespace {

// Windows-1252 from 0x80 to 0x9F; 0 where the code page leaves a byte undefined.
constexpr char16_t kWindows1252[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                       0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                       0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                       0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Destinations whose content is not text.
constexpr std::string_view kSkipped[] = {"colortbl",          "fldinst",    "fonttbl", "info", "listtable",
                                         "listoverridetable", "nonshppict", "objdata", "pict", "stylesheet"};

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// -1 for anything that is no hex digit.
int hexValue(char c) {
  if (isDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A '{' copies the enclosing group's settings and a '}' drops the copy, so a change made inside a
// group ends with it.
struct Group {
  bool skip = false;
  long uc = 1;  // fallback characters after each \uN
};

// Reads one text only: read() does not reset the members and moves the output away.
class Reader {
 public:
  PlainText read(std::string_view rtf) {
    s_ = rtf;
    // The bottom group stands for the text outside all braces. It is never popped, so
    // groups_.back() is valid throughout, and balanced input ends with just this one.
    groups_.push_back({});
    while (i_ < s_.size()) {
      const char c = s_[i_];
      if (c == '{') {
        groups_.push_back(groups_.back());
        groupStart_ = true;
        // Fallback characters do not reach across a brace, so what is left of the count is dropped
        // here and at '}'.
        fallback_ = 0;
        ++i_;
        continue;
      }
      if (c == '}') {
        if (groups_.size() == 1)
          balanced_ = false;
        else
          groups_.pop_back();
        fallback_ = 0;
        ++i_;
        continue;
      }
      if (c == '\\') {
        control();
      } else if (c == '\r' || c == '\n') {
        // Line breaks in the source are layout, not text. They neither use up a fallback character
        // nor end the start of a group.
        ++i_;
        continue;
      } else {
        ++i_;
        if (!skipFallback()) character(static_cast<unsigned char>(c));
      }
      // Whatever was read above came after the brace, so a \* from here on no longer marks the
      // group.
      groupStart_ = false;
    }
    // A high surrogate at the very end has no partner left to wait for.
    flushSurrogate();
    return {std::move(out_), balanced_ && groups_.size() == 1};
  }

 private:
  bool skipping() const { return groups_.back().skip; }

  // True when the character just read replaces a \uN and is to be dropped.
  bool skipFallback() {
    if (fallback_ <= 0) return false;
    --fallback_;
    return true;
  }

  void control() {
    ++i_;  // the backslash
    if (i_ >= s_.size()) return;
    const char d = s_[i_];
    if (isLetter(d)) {
      word();
      return;
    }
    ++i_;
    if (d == '*') {
      // Text in a \* group is dropped whatever its destination, and groups inside it inherit that.
      if (groupStart_) groups_.back().skip = true;
      return;
    }
    if (d == '\'') {
      const int hi = i_ < s_.size() ? hexValue(s_[i_]) : -1;
      const int lo = i_ + 1 < s_.size() ? hexValue(s_[i_ + 1]) : -1;
      // Without two hex digits just the \' is dropped: in \'4g the "4g" is then read as text.
      if (hi < 0 || lo < 0) return;
      i_ += 2;
      // One escaped byte counts as one fallback character. \'e9 gives 14 * 16 + 9 = 233.
      if (!skipFallback()) character(static_cast<unsigned char>(hi * 16 + lo));
      return;
    }
    // A control symbol replaces one character, so a pending fallback swallows it whole.
    if (skipFallback()) return;
    switch (d) {
      case '\\':
      case '{':
      case '}':
        character(static_cast<unsigned char>(d));
        break;
      case '~':
        emit(0xA0);
        break;
      case '_':
        emit(0x2011);
        break;
      // A backslash before a line break means a new paragraph. With CR LF this takes the CR, and
      // read() passes over the LF, so one break comes out.
      case '\n':
      case '\r':
        emit('\n');
        break;
      default:
        break;  // \- optional hyphen, \: index entries...
    }
  }

  void word() {
    const std::size_t start = i_;
    while (i_ < s_.size() && isLetter(s_[i_]) && i_ - start < 32) ++i_;
    const std::string_view name = s_.substr(start, i_ - start);
    bool hasValue = false;
    bool negative = false;
    long value = 0;
    // A hyphen is a sign only before a digit; in \par-x it is text.
    if (i_ < s_.size() && s_[i_] == '-' && i_ + 1 < s_.size() && isDigit(s_[i_ + 1])) {
      negative = true;
      ++i_;
    }
    for (int digits = 0; i_ < s_.size() && isDigit(s_[i_]); ++i_) {
      // Further digits are passed over without being added, which keeps a long run from
      // overflowing a 64-bit long.
      if (++digits <= 10) value = value * 10 + (s_[i_] - '0');
      hasValue = true;
    }
    if (negative) value = -value;
    // One space ends the word and belongs to it; a second one is text.
    if (i_ < s_.size() && s_[i_] == ' ') ++i_;

    if (name == "bin") {  // binary data follows, as many bytes as the value says
      // Skipped before any other test, in dropped groups too, since a brace among the binary bytes
      // would upset the group stack. The clamp keeps i_ within the text when the count is too
      // large or negative.
      i_ += static_cast<std::size_t>(std::clamp<long>(value, 0, static_cast<long>(s_.size() - i_)));
      return;
    }
    // A whole control word counts as one fallback character.
    if (skipFallback()) return;
    if (std::find(std::begin(kSkipped), std::end(kSkipped), name) != std::end(kSkipped)) {
      groups_.back().skip = true;
      return;
    }
    if (name == "uc" && hasValue) {
      groups_.back().uc = std::max(0L, value);
    } else if (name == "u" && hasValue) {
      // RTF writes units above 32767 as negative numbers: -10179 + 65536 is 55357, or 0xD83D.
      unit(static_cast<char32_t>(value < 0 ? value + 0x10000 : value) & 0xFFFF);
      fallback_ = groups_.back().uc;
    } else if (name == "par" || name == "line" || name == "sect" || name == "page" || name == "nestrow") {
      emit('\n');
    } else if (name == "row") {
      // The tab of the row's last cell becomes the line's end.
      if (!skipping() && !out_.empty() && out_.back() == '\t') out_.pop_back();
      emit('\n');
    } else if (name == "tab" || name == "cell" || name == "nestcell") {
      emit('\t');
    } else if (name == "emdash") {
      emit(0x2014);
    } else if (name == "endash") {
      emit(0x2013);
    } else if (name == "bullet") {
      emit(0x2022);
    } else if (name == "lquote") {
      emit(0x2018);
    } else if (name == "rquote") {
      emit(0x2019);
    } else if (name == "ldblquote") {
      emit(0x201C);
    } else if (name == "rdblquote") {
      emit(0x201D);
    } else if (name == "emspace" || name == "enspace" || name == "qmspace") {
      emit(' ');
    }
  }

  void character(unsigned char byte) {
    // Outside 0x80 to 0x9F the code page agrees with Unicode, so the byte is the code point.
    // Undefined bytes such as 0x81 become U+FFFD.
    if (byte < 0x80)
      emit(byte);
    else if (byte >= 0xA0)
      emit(byte);
    else
      emit(kWindows1252[byte - 0x80] ? kWindows1252[byte - 0x80] : 0xFFFD);
  }

  void unit(char32_t u) {
    if (skipping()) return;
    if (u >= 0xD800 && u <= 0xDBFF) {
      // Two high surrogates in a row: the first can no longer be completed and becomes U+FFFD.
      flushSurrogate();
      high_ = u;
      return;
    }
    if (u >= 0xDC00 && u <= 0xDFFF) {
      if (high_) {
        // 0xD83D and 0xDE00 give 0x10000 + 0xF400 + 0x200 = U+1F600.
        const char32_t cp = 0x10000 + ((high_ - 0xD800) << 10) + (u - 0xDC00);
        // Cleared before emit(), which would otherwise take the half just used for a lone one and
        // add U+FFFD.
        high_ = 0;
        emit(cp);
      } else {
        emit(0xFFFD);
      }
      return;
    }
    emit(u);
  }

  void flushSurrogate() {
    if (!high_) return;
    high_ = 0;
    // Through append(), because emit() calls this method. No skip test is needed: unit() stores no
    // half inside a skipped group.
    append(0xFFFD);
  }

  void emit(char32_t cp) {
    // Tested first, so that dropped text between the two halves of a pair does not separate them.
    if (skipping()) return;
    flushSurrogate();
    append(cp);
  }

  // Encodes one code point as one to four bytes of UTF-8: U+2022 becomes E2 80 A2.
  void append(char32_t cp) {
    if (cp < 0x80) {
      out_ += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out_ += static_cast<char>(0xC0 | cp >> 6);
      out_ += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out_ += static_cast<char>(0xE0 | cp >> 12);
      out_ += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      out_ += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out_ += static_cast<char>(0xF0 | cp >> 18);
      out_ += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
      out_ += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
      out_ += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  std::string_view s_;
  std::size_t i_ = 0;
  std::vector<Group> groups_;
  std::string out_;
  // Turns false at a '}' without a partner; a missing '}' shows in the size of groups_ at the end.
  bool balanced_ = true;
  bool groupStart_ = false;
  long fallback_ = 0;
  // A high surrogate waiting for its low half, or 0.
  char32_t high_ = 0;
};

}  // namespace

PlainText plainText(std::string_view rtf) { return Reader().read(rtf); }

}  // namespace wren::RtfReader
