#include "markdown/HTMLEscape.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace wren::md {

namespace {

constexpr std::array<bool, 256> kEscapeBytes = [] {
  std::array<bool, 256> table{};
  table['&'] = table['<'] = table['>'] = table['"'] = true;
  return table;
}();

bool hasEscapeByte(std::uint64_t w) {
  constexpr std::uint64_t ones = 0x0101010101010101ULL;
  const auto has = [w](unsigned char b) {
    const std::uint64_t x = w ^ (ones * b);
    return (x - ones) & ~x & (ones * 0x80);
  };
  return (has('&') | has('<') | has('>') | has('"')) != 0;
}

std::string_view entityFor(char c) {
  switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    default: return "&quot;";
  }
}

char* writeEntity(char* out, char c) {
  const std::string_view entity = entityFor(c);
  std::memcpy(out, entity.data(), entity.size());
  return out + entity.size();
}

#ifdef __SSE2__
// Bit k is set when byte k of the sixteen at `p` is one of & < > ".
unsigned escapeMask(const char* p) {
  const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i hits =
      _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('&')), _mm_cmpeq_epi8(v, _mm_set1_epi8('<'))),
                   _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('>')), _mm_cmpeq_epi8(v, _mm_set1_epi8('"'))));
  return static_cast<unsigned>(_mm_movemask_epi8(hits));
}
#endif

}  // namespace

// Writes straight into claimed room, in slices so that the worst case (every byte an
// entity of six) never claims much more than is needed.
void escapeInto(HTMLSink& sink, std::string_view s) {
  const char* in = s.data();
  const char* const inEnd = in + s.size();
  while (in < inEnd) {
    const std::size_t slice = std::min<std::size_t>(static_cast<std::size_t>(inEnd - in), 4096);
    const char* const sliceEnd = in + slice;
    char* out = sink.claim(slice * 6 + 16);
#ifdef __SSE2__
    while (sliceEnd - in >= 16) {
      const unsigned mask = escapeMask(in);
      // All sixteen bytes are stored; the cursor keeps only those before the first hit.
      std::memcpy(out, in, 16);
      if (mask == 0) {
        in += 16;
        out += 16;
        continue;
      }
      const int k = __builtin_ctz(mask);
      in += k;
      out = writeEntity(out + k, *in++);
    }
    // Fewer than sixteen bytes left: when the text is long enough, test them with one
    // block that ends at the slice's end (overlapping bytes already written).
    const auto left = static_cast<std::size_t>(sliceEnd - in);
    if (left > 0 && static_cast<std::size_t>(sliceEnd - s.data()) >= 16) {
      if ((escapeMask(sliceEnd - 16) >> (16 - left)) == 0) {
        std::memcpy(out, in, left);
        out += left;
        in = sliceEnd;
      }
    }
#endif
    // Eight bytes at a time where they are clean.
    while (sliceEnd - in >= 8) {
      std::uint64_t w;
      std::memcpy(&w, in, 8);
      if (hasEscapeByte(w)) break;
      std::memcpy(out, in, 8);
      in += 8;
      out += 8;
    }
    for (; in < sliceEnd; ++in) {
      if (kEscapeBytes[static_cast<unsigned char>(*in)]) out = writeEntity(out, *in);
      else *out++ = *in;
    }
    sink.commit(out);
  }
}

void appendEscapedText(std::string& out, std::string_view s) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (!kEscapeBytes[static_cast<unsigned char>(s[i])]) continue;
    out.append(s.data() + start, i - start);
    out += entityFor(s[i]);
    start = i + 1;
  }
  out.append(s.data() + start, s.size() - start);
}

}  // namespace wren::md
