/*
 * Builds zip archives in memory and checks how AssetPackage opens, reads, unloads and refuses
 * them. WriteZip produces a well-formed archive; DeclaringSize and WithFirstEntryDamaged then
 * patch its raw bytes, since libzip would not write an inconsistent one itself. The result goes to
 * AssetPackage::Open as bytes or as a file, and the tests look at the returned value, its error
 * text and the warnings that LogCapture gathered. A LogCapture counts from its construction, so
 * where it is placed decides which calls a warning count covers.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "content/ZipWriter.h"
#include "engine/content/AssetPackage.h"
#include "support/LogCapture.h"

using engine::AssetPackage;
using engine::LogLevel;
namespace fs = std::filesystem;

namespace {

// Holds the values 0 to 255 once each, so a read that stops at a zero byte or alters line endings
// changes the result. The counter is an int because an unsigned char would wrap before reaching
// 256.
std::string AllByteValues() {
  std::string bytes;
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(i));
  return bytes;
}

// A level package as the game reads it, picture entries standing in for pictures.
const ZipEntries kLevel = {
    {"Data", R"({"id":7,"solution":"PIÑA"})"},
    {"1", AllByteValues()},
    {"2", std::string(5000, '\0')},
    {"3", "third picture"},
    {"4", "fourth picture"},
};

// Copies by iterator range rather than as a C string, so embedded zero bytes survive.
std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Zip fields are little-endian: the bytes 34 12 read as 0x1234. The caller must make sure that at
// + 1 is inside the archive.
uint16_t Read16(const std::vector<uint8_t>& zip, size_t at) { return zip[at] | zip[at + 1] << 8; }

// The top byte is widened to unsigned before its shift, because a value of 0x80 or more shifted by
// 24 would not fit a signed int. The lower three bytes fit after promotion.
uint32_t Read32(const std::vector<uint8_t>& zip, size_t at) {
  return zip[at] | zip[at + 1] << 8 | zip[at + 2] << 16 | static_cast<uint32_t>(zip[at + 3]) << 24;
}

// Stores the lowest byte first, the reverse of Read32: 0x01020304 becomes 04 03 02 01. The vector
// never grows, so the four bytes must already exist.
void Write32(std::vector<uint8_t>& zip, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) zip[at + i] = value >> (8 * i) & 0xFF;
}

// Rewrites every entry's uncompressed size, in its central directory record and in its local
// header alike, as a lying archive would.
std::vector<uint8_t> DeclaringSize(std::vector<uint8_t> zip, uint32_t size) {
  // An archive comment would push the end record further forward, and subtracting its fixed 22
  // bytes would then miss it.
  const size_t end = zip.size() - 22;  // the end record, written without a comment
  const int count = Read16(zip, end + 10);
  // Offset 16 of the end record holds where the central directory starts, and offset 10 the number
  // of records to walk.
  size_t record = Read32(zip, end + 16);
  for (int i = 0; i < count; ++i) {
    Write32(zip, record + 24, size);
    // Offset 42 of the central record points to the entry's local header, whose own size field is
    // at 22. Patching both keeps the two headers in agreement, so the only contradiction left is
    // between the declared size and the data.
    Write32(zip, Read32(zip, record + 42) + 22, size);
    // A record is 46 fixed bytes followed by name, extra field and comment, whose lengths vary;
    // skipping any of them would land the next write inside other data.
    record += 46 + Read16(zip, record + 28) + Read16(zip, record + 30) + Read16(zip, record + 32);
  }
  return zip;
}

// Flips a bit in the middle of the first entry's data, found through its local header.
std::vector<uint8_t> WithFirstEntryDamaged(std::vector<uint8_t> zip) {
  // The first local header starts at byte 0 and is 30 bytes long before its name and extra field.
  // With the name "Data" and no extra field, the contents begin at 34.
  const size_t data = 30 + Read16(zip, 26) + Read16(zip, 28);
  // Offset 18 is the compressed size, so half of it stays within the entry's data for stored and
  // deflated entries alike. The length is unchanged, which leaves the headers valid and the
  // contents wrong.
  zip[data + Read32(zip, 18) / 2] ^= 0x20;
  return zip;
}

// Names run from "0" to count - 1, so they are distinct, and one-byte contents keep size limits
// out of the entry count tests.
ZipEntries Numbered(int count) {
  ZipEntries entries;
  for (int i = 0; i < count; ++i) entries.push_back({std::to_string(i), "x"});
  return entries;
}

// The process id keeps test processes that run at the same time from overwriting each other's
// files.
fs::path TempFile(const std::string& name) {
  return fs::path(testing::TempDir()) / ("lumo-package-" + std::to_string(getpid()) + "-" + name);
}

// The temporary stream is destroyed at the end of the statement, which flushes and closes the file
// before the caller opens it.
void WriteFile(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// Checks the names in written order, then reads the first entry as text and the others as bytes. A
// failed ASSERT leaves only this helper, not the test that called it.
void ExpectReadsLevel(AssetPackage& package) {
  std::vector<std::string> names;
  for (const auto& [name, contents] : kLevel) names.push_back(name);
  EXPECT_EQ(package.EntryNames(), names);
  auto data = package.ReadText("Data");
  ASSERT_TRUE(data) << data.error;
  EXPECT_EQ(data.contents, kLevel[0].second);
  for (size_t i = 1; i < kLevel.size(); ++i) {
    auto picture = package.ReadBytes(kLevel[i].first);
    ASSERT_TRUE(picture) << picture.error;
    EXPECT_EQ(picture.contents, Bytes(kLevel[i].second));
  }
}

// The source vector is zeroed and then destroyed before the first read, so a package that merely
// pointed into it would fail here. Both compression methods must give the same contents.
TEST(AssetPackageTest, ReadsEveryEntryStoredOrDeflatedAfterItsBytesAreGone) {
  for (zip_int32_t method : {ZIP_CM_STORE, ZIP_CM_DEFLATE}) {
    SCOPED_TRACE(method == ZIP_CM_STORE ? "stored" : "deflated");
    LogCapture log;
    engine::OpenedPackage opened;
    {
      std::vector<uint8_t> zip = WriteZip(kLevel, method);
      opened = AssetPackage::Open(zip);
      std::fill(zip.begin(), zip.end(), 0);
    }
    ASSERT_TRUE(opened) << opened.error;
    ExpectReadsLevel(*opened.package);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
  }
}

TEST(AssetPackageTest, TextKeepsMultiByteLettersAndBinaryKeepsEveryByte) {
  auto opened = AssetPackage::Open(WriteZip({{"Data", "PIÑA ñandú"}, {"empty", ""}}));
  ASSERT_TRUE(opened) << opened.error;
  auto text = opened.package->ReadText("Data");
  EXPECT_EQ(text.contents, "PIÑA ñandú");
  EXPECT_EQ(text.contents.size(), 13u);  // Ñ, ñ and ú are two bytes each
  auto empty = opened.package->ReadBytes("empty");
  // An empty entry is a successful read with no bytes, which callers can tell from a failure only
  // by testing the result itself.
  EXPECT_TRUE(empty) << empty.error;
  EXPECT_TRUE(empty.contents.empty());
}

TEST(AssetPackageTest, MissingEntryIsAnErrorWithAWarning) {
  auto opened = AssetPackage::Open(WriteZip(kLevel), "level 7");
  ASSERT_TRUE(opened);
  // Capturing starts after Open, so the two warnings counted below come from the two failed reads
  // alone.
  LogCapture log;
  auto missing = opened.package->ReadBytes("5");
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.error.find("\"5\""), std::string::npos) << missing.error;
  EXPECT_FALSE(opened.package->ReadText("data")) << "names are case-sensitive";
  EXPECT_EQ(log.Count(LogLevel::Warning), 2);
  EXPECT_TRUE(log.Has("package level 7: has no entry \"5\""));
  EXPECT_TRUE(opened.package->ReadText("Data")) << "a failed read leaves the package whole";
}

// A second Unload must be harmless. EntryNames returns an empty list without logging, so the two
// warnings belong to ReadText and ReadBytes.
TEST(AssetPackageTest, UnloadReleasesEverythingSoLaterReadsFail) {
  auto opened = AssetPackage::Open(WriteZip(kLevel));
  ASSERT_TRUE(opened);
  opened.package->Unload();
  opened.package->Unload();
  LogCapture log;
  EXPECT_TRUE(opened.package->EntryNames().empty());
  auto data = opened.package->ReadText("Data");
  EXPECT_FALSE(data);
  EXPECT_TRUE(data.contents.empty());
  EXPECT_EQ(data.error, "is unloaded");
  EXPECT_FALSE(opened.package->ReadBytes("1"));
  EXPECT_EQ(log.Count(LogLevel::Warning), 2);
}

TEST(AssetPackageTest, BadPackagesAreAnErrorWithOneWarning) {
  const std::vector<uint8_t> level = WriteZip(kLevel);
  // The signature followed by zeros makes a complete 22-byte end record for an archive of zero
  // entries.
  const std::vector<uint8_t> endRecordOnly = {'P', 'K', 5, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // Stored contents of exactly 10 bytes let the cases below declare 9 and 11, one to either side
  // of the truth.
  const std::vector<uint8_t> onePicture = WriteZip({{"1", "0123456789"}}, ZIP_CM_STORE);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string errorPart;  // empty where the words are libzip's
  };
  // In the stored CRC case a flipped bit can only upset the checksum, so the full message is
  // expected; in a deflated entry it may break the stream first, so only the entry name is. In the
  // total case, five entries each declare exactly the per-entry maximum, which leaves their sum as
  // the reason for refusal.
  const Case cases[] = {
      {"empty bytes", {}, "no bytes"},
      {"not a zip", Bytes("PNG? no, just text that is long enough to look at"), ""},
      {"truncated", {level.begin(), level.begin() + level.size() / 2}, ""},
      {"end record only", endRecordOnly, "no entries"},
      {"one entry too many", WriteZip(Numbered(engine::kMaxPackageEntries + 1)), "entries, over the limit"},
      {"CRC error", WithFirstEntryDamaged(WriteZip(kLevel, ZIP_CM_STORE)), "entry \"Data\": CRC error"},
      {"deflated data damaged", WithFirstEntryDamaged(level), "entry \"Data\""},
      {"entry over the limit", DeclaringSize(onePicture, engine::kMaxPackageEntryBytes + 1),
       "declares " + std::to_string(engine::kMaxPackageEntryBytes + 1)},
      {"total over the limit", DeclaringSize(WriteZip(Numbered(5), ZIP_CM_STORE), engine::kMaxPackageEntryBytes),
       "in all"},
      {"entry longer than declared", DeclaringSize(onePicture, 9), "more than the 9 bytes"},
      {"entry shorter than declared", DeclaringSize(onePicture, 11), "entry \"1\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    auto opened = AssetPackage::Open(c.bytes, "bad");
    EXPECT_FALSE(opened);
    EXPECT_FALSE(opened.error.empty());
    // Searching for an empty errorPart succeeds at position 0, so those cases require only that
    // some error is given.
    EXPECT_NE(opened.error.find(c.errorPart), std::string::npos) << opened.error;
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Has("package bad: " + opened.error));
  }
}

// A download of a few KB must not inflate to more than a level could need: a megabyte of zeros
// deflates to about a kilobyte.
TEST(AssetPackageTest, ASmallArchiveThatInflatesPastWhatALevelNeedsIsRefused) {
  // The first archive holds one entry of 1,048,576 bytes. The second spreads 2,400,000 bytes over
  // six entries, none of them half as large as that one, so splitting the contents up must not get
  // them accepted.
  const std::string zeros(1u << 20, '\0');
  for (const ZipEntries& entries :
       {ZipEntries{{"Data", "{}"}, {"1", zeros}}, ZipEntries{{"1", zeros.substr(0, 400'000)},
                                                             {"2", zeros.substr(0, 400'000)},
                                                             {"3", zeros.substr(0, 400'000)},
                                                             {"4", zeros.substr(0, 400'000)},
                                                             {"5", zeros.substr(0, 400'000)},
                                                             {"6", zeros.substr(0, 400'000)}}}) {
    std::vector<uint8_t> zip = WriteZip(entries, ZIP_CM_DEFLATE);
    // Confirms that the archive itself is under 65,536 bytes, so the refusal concerns what it
    // inflates to.
    ASSERT_LT(zip.size(), 64u << 10);
    LogCapture log;
    auto opened = AssetPackage::Open(zip, "bomb");
    EXPECT_FALSE(opened);
    EXPECT_NE(opened.error.find("over the limit"), std::string::npos) << opened.error;
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  }
}

// The text bound applies when ReadText is called, not on opening: the package opens although
// "Data" is one byte over, and ReadBytes still returns that entry.
TEST(AssetPackageTest, ALevelRecordOverAFewKilobytesIsNotRead) {
  auto opened = AssetPackage::Open(WriteZip({{"Data", std::string(engine::kMaxPackageTextBytes + 1, ' ')},
                                             {"Note", std::string(engine::kMaxPackageTextBytes, ' ')}}));
  ASSERT_TRUE(opened) << opened.error;
  LogCapture log;
  auto data = opened.package->ReadText("Data");
  EXPECT_FALSE(data);
  EXPECT_TRUE(data.contents.empty());
  EXPECT_EQ(log.Count(LogLevel::Warning), 1);
  EXPECT_TRUE(opened.package->ReadText("Note")) << "the bound is inclusive";
  EXPECT_TRUE(opened.package->ReadBytes("Data")) << "the bytes stay readable";
}

// Pairs with the "one entry too many" case, which is refused at one entry more.
TEST(AssetPackageTest, EntryCountLimitIsInclusive) {
  auto opened = AssetPackage::Open(WriteZip(Numbered(engine::kMaxPackageEntries)));
  ASSERT_TRUE(opened) << opened.error;
  EXPECT_EQ(opened.package->EntryNames().size(), engine::kMaxPackageEntries);
}

TEST(AssetPackageTest, OpensFromAFile) {
  const fs::path file = TempFile("level.zip");
  WriteFile(file, WriteZip(kLevel));
  auto opened = AssetPackage::Open(file);
  // Removed before any read, so reading must not depend on the path still existing, and before the
  // ASSERT, so a failed open leaves no file behind.
  fs::remove(file);
  ASSERT_TRUE(opened) << opened.error;
  ExpectReadsLevel(*opened.package);
}

TEST(AssetPackageTest, UnreadableOrDamagedFileIsAnErrorNamingIt) {
  const fs::path damaged = TempFile("damaged.zip");
  std::vector<uint8_t> level = WriteZip(kLevel);
  // Cutting 10 bytes leaves 12 of the 22-byte end record, so the central directory can no longer
  // be located through it.
  WriteFile(damaged, {level.begin(), level.end() - 10});
  // Covers a path that does not exist, a file with damaged contents and a directory. The loop uses
  // EXPECT only, so the removal after it is reached even when a check fails.
  for (const fs::path& file : {TempFile("absent.zip"), damaged, fs::path(testing::TempDir())}) {
    SCOPED_TRACE(file);
    LogCapture log;
    auto opened = AssetPackage::Open(file);
    EXPECT_FALSE(opened);
    EXPECT_EQ(log.Count(LogLevel::Warning), 1);
    EXPECT_TRUE(log.Has("package " + file.string() + ": "));
  }
  fs::remove(damaged);
}

}  // namespace
