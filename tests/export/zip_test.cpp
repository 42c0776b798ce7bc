// The ZIP container: records, storing rules, offsets, and reading it back.

#include <gtest/gtest.h>

#include <random>

#include "export/Deflate.h"
#include "export/ZipReader.h"
#include "export/ZipWriter.h"

namespace wren {
namespace {

// Checks the ZIP code byte by byte as well as through its own reader. Tests build an archive in
// memory with ZipWriter, pick fields out of it at fixed offsets with the little-endian helpers,
// then usually pass the same bytes to readZipEntries. Checksums, DOS timestamps and raw deflate
// are also tested on their own. Tests share no state, and the pseudo-random data is the same on
// each run.
std::uint32_t u16(const Bytes& b, std::size_t at) {
  return static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8;
}
std::uint32_t u32(const Bytes& b, std::size_t at) { return u16(b, at) | u16(b, at + 2) << 16; }

struct LocalHeader {
  std::uint32_t method, crc, compressedSize, size, nameLength;
};

// Reads the fixed part of the header starting at `at`. A wrong signature is only an EXPECT
// failure, so the fields are still read and returned.
LocalHeader localHeader(const Bytes& zip, std::size_t at) {
  EXPECT_EQ(u32(zip, at), 0x04034b50u);
  return {u16(zip, at + 8), u32(zip, at + 14), u32(zip, at + 18), u32(zip, at + 22), u16(zip, at + 26)};
}

std::string randomBytes(std::size_t n) {
  // The fixed seed makes the bytes repeatable, so a case meant to be incompressible stays so on
  // each run.
  std::mt19937 gen(42);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen());
  return s;
}

TEST(Crc32, KnownValues) {
  EXPECT_EQ(crc32(""), 0u);
  EXPECT_EQ(crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(crc32("The quick brown fox jumps over the lazy dog"), 0x414FA339u);
}

TEST(Crc32, BothImplementationsAgree) {
  for (const std::string& data : {std::string(), std::string("a"), randomBytes(1), randomBytes(4097), std::string(100000, 'z')})
    EXPECT_EQ(fastCrc32(data), crc32(data)) << data.size();
}

TEST(DosDateTime, PacksLocalTimeWithTwoSecondResolution) {
  std::tm parts{};
  parts.tm_year = 2026 - 1900;
  parts.tm_mon = 11;
  parts.tm_mday = 15;
  parts.tm_hour = 13;
  parts.tm_min = 45;
  parts.tm_sec = 59;
  // A negative value lets mktime work out whether daylight saving applies, so the hour survives
  // the trip through local time.
  parts.tm_isdst = -1;
  const auto instant = std::chrono::system_clock::from_time_t(std::mktime(&parts));
  const std::uint32_t v = dosDateTime(instant);
  // Seconds are stored halved: 59 / 2 gives 29, so the odd second is lost.
  EXPECT_EQ(v & 0xFFFF, 13u * 2048 + 45 * 32 + 29);
  // Years count from 1980 and months from 1, so tm_mon 11 is packed as 12 and 2026 as 46.
  EXPECT_EQ(v >> 16, (2026u - 1980) * 512 + 12 * 32 + 15);
}

TEST(DosDateTime, YearsBefore1980CountAs1980) {
  std::tm parts{};
  parts.tm_year = 1975 - 1900;
  parts.tm_mon = 0;
  parts.tm_mday = 2;
  parts.tm_hour = 12;
  parts.tm_isdst = -1;
  const std::uint32_t v = dosDateTime(std::chrono::system_clock::from_time_t(std::mktime(&parts)));
  // Only the year is clamped, to field value 0; 2 January stays, giving 1 * 32 + 2 = 34.
  EXPECT_EQ(v >> 16, 1u * 32 + 2);
}

struct StoringCase {
  const char* name;
  std::string data;
  bool compress;
  std::uint32_t expectedMethod;
};

class ZipStoring : public testing::TestWithParam<StoringCase> {};

TEST_P(ZipStoring, ChoosesMethodAndRoundTrips) {
  const StoringCase& c = GetParam();
  ZipWriter zip;
  zip.add("entry.bin", c.data, c.compress);
  const Bytes archive = zip.finish();
  const LocalHeader h = localHeader(archive, 0);
  EXPECT_EQ(h.method, c.expectedMethod);
  EXPECT_EQ(h.crc, crc32(c.data));
  EXPECT_EQ(h.size, c.data.size());
  if (c.expectedMethod == 0) {
    EXPECT_EQ(h.compressedSize, c.data.size());
  } else {
    EXPECT_LT(h.compressedSize, c.data.size());
  }
  // The stored bytes are the data themselves for method 0.
  if (c.expectedMethod == 0) {
    // The data starts after the 30 fixed header bytes and the 9 bytes of "entry.bin", with no
    // extra field between.
    EXPECT_EQ(archive.substr(30 + 9, c.data.size()), c.data);
  }
  const auto entries = readZipEntries(archive);
  ASSERT_TRUE(entries);
  EXPECT_EQ(entries->at("entry.bin"), c.data);
}

// The 64 and 65 byte cases pin the boundary: equally repetitive data is stored at 64 and deflated
// at 65. Random data is stored even when compression is requested.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZipStoring,
    testing::Values(StoringCase{"empty", "", true, 0}, StoringCase{"repetitive64", std::string(64, 'a'), true, 0},
                    StoringCase{"repetitive65", std::string(65, 'a'), true, 8},
                    StoringCase{"notAskedToCompress", std::string(5000, 'a'), false, 0},
                    StoringCase{"incompressible", randomBytes(4096), true, 0},
                    StoringCase{"text", std::string(3000, 'x') + "tail", true, 8}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ZipWriter, EmptyEntryIsFollowedDirectlyByTheNextHeader) {
  ZipWriter zip;
  zip.add("a", "", true);
  zip.add("b", "x", false);
  const Bytes archive = zip.finish();
  const LocalHeader first = localHeader(archive, 0);
  EXPECT_EQ(first.crc, 0u);
  EXPECT_EQ(first.size, 0u);
  EXPECT_EQ(first.compressedSize, 0u);
  // The first entry takes 30 header bytes, 1 name byte and no data, so the second header starts at
  // 31.
  EXPECT_EQ(u32(archive, 31), 0x04034b50u);
}

TEST(ZipWriter, EmptyArchiveIsTheBareEndRecord) {
  const Bytes archive = ZipWriter().finish();
  const Bytes expected("PK\x05\x06" + std::string(18, '\0'));
  EXPECT_EQ(archive, expected);
  EXPECT_FALSE(readZipEntries(archive));
}

TEST(ZipWriter, CentralDirectoryPointsAtEveryLocalHeader) {
  ZipWriter zip;
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"[Content_Types].xml", std::string(500, 'c')}, {"word/media/image1.png", randomBytes(300)},
      {"same", "one"}, {"same", "two"}};
  std::size_t expectedOffset = 0;
  for (const auto& [name, data] : entries) zip.add(name, data, name != "word/media/image1.png");
  const Bytes archive = zip.finish();
  ASSERT_EQ(zip.count(), 4);

  // The end record is 22 bytes when it has no archive comment, so it can be found by counting back
  // from the end.
  const std::size_t end = archive.size() - 22;
  ASSERT_EQ(u32(archive, end), 0x06054b50u);
  EXPECT_EQ(u16(archive, end + 8), 4u);
  EXPECT_EQ(u16(archive, end + 10), 4u);
  const std::size_t centralOffset = u32(archive, end + 16);
  // The directory must end exactly where the end record begins.
  EXPECT_EQ(u32(archive, end + 12), end - centralOffset);

  std::size_t pos = centralOffset;
  for (const auto& [name, data] : entries) {
    ASSERT_EQ(u32(archive, pos), 0x02014b50u);
    const std::size_t localOffset = u32(archive, pos + 42);
    EXPECT_EQ(localOffset, expectedOffset);
    const LocalHeader h = localHeader(archive, localOffset);
    EXPECT_EQ(u32(archive, pos + 16), h.crc);
    EXPECT_EQ(u32(archive, pos + 20), h.compressedSize);
    EXPECT_EQ(archive.substr(pos + 46, u16(archive, pos + 28)), name);
    // Adds up what each entry occupies: the stored picture takes 30 + 21 + 300 = 351 bytes. Any
    // padding or trailing descriptor would break the next offset check.
    expectedOffset += 30 + name.size() + h.compressedSize;
    pos += 46 + name.size();
  }
  // After the loop the sum is the end of the last entry's data, where the directory must start.
  EXPECT_EQ(centralOffset, expectedOffset);
  // Both entries named "same" are written; the reader keeps the later one.
  EXPECT_EQ(readZipEntries(archive)->at("same"), "two");
}

TEST(ReadZipEntries, RejectsDamagedArchives) {
  ZipWriter zip;
  zip.add("doc.xml", std::string(1000, 'w'), true);
  const Bytes good = zip.finish();
  ASSERT_TRUE(readZipEntries(good));

  Bytes badSignature = good;
  badSignature[0] = 'X';
  EXPECT_FALSE(readZipEntries(badSignature));

  Bytes wrongSize = good;
  // Offset 22 is the low byte of the size, so the header now claims 1001 bytes while the data
  // still inflates to 1000.
  wrongSize[22] = static_cast<char>(wrongSize[22] + 1);  // uncompressed size off by one
  EXPECT_FALSE(readZipEntries(wrongSize));

  // Header and name take 37 bytes, so the cut leaves only 3 bytes of data.
  EXPECT_FALSE(readZipEntries(good.substr(0, 40)));  // data runs past the end
  EXPECT_FALSE(readZipEntries(""));
}

TEST(RawDeflate, RoundTripsAndRefusesTooSmallBuffers) {
  const std::string text(10000, 'q');
  const auto packed = rawDeflate(text, text.size());
  ASSERT_TRUE(packed);
  EXPECT_EQ(rawInflate(*packed, text.size()), text);
  // The size passed to rawInflate must be exact: one byte too few and one too many both give
  // nothing.
  EXPECT_FALSE(rawInflate(*packed, text.size() - 1));
  EXPECT_FALSE(rawInflate(*packed, text.size() + 1));
  EXPECT_FALSE(rawDeflate(randomBytes(5000), 100));
  EXPECT_FALSE(rawInflate("not deflate at all", 10));
}

}  // namespace
}  // namespace wren
