// Reading and checking one EMF image file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "firmware/emf_file.h"
#include "firmware/file_results.h"
#include "release_writer.h"
#include "temp_dir.h"

namespace {

using firmware::EmfFile;
using firmware::kFileFailed;
using firmware::kFileMismatch;
using firmware::kFileOk;
using firmware::kTransferBufferSize;
using firmware_test::TempDir;
using releasegen::EmfFault;
using releasegen::EmfImagePlan;

// The build identification that Image writes into record 1 and that Check compares each image's
// text against.
const std::string kBuild = "FW-2.10";

// Plans an image of the given number of records, counting the identification and end records. The
// first test shows the data records taking the listed sizes in turn, with the list repeating.
EmfImagePlan Image(int32_t records, std::vector<uint32_t> sizes, EmfFault fault = EmfFault::None) {
  EmfImagePlan plan;
  plan.idText = kBuild;
  plan.recordCount = records;
  plan.recordSizes = std::move(sizes);
  plan.fault = fault;
  return plan;
}

// Header of a record with content length L, then `contentBytes` bytes.
std::vector<uint8_t> Record(uint8_t type, uint16_t length, size_t contentBytes) {
  // The type byte comes first, then the length, low byte first. The rest is filled with 0x5A, so
  // Record(0x84, 5, 5) is 8 bytes, and the stated length need not match the bytes present.
  std::vector<uint8_t> r{type, static_cast<uint8_t>(length & 0xFF), static_cast<uint8_t>(length >> 8)};
  r.resize(3 + contentBytes, 0x5A);
  return r;
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Identification record with the given text and a checksum byte.
std::vector<uint8_t> IdRecord(const std::string& text) {
  // L counts 2 filler bytes, the text and the checksum byte, so the record is text.size() + 6
  // bytes: 13 for kBuild, with length 10.
  std::vector<uint8_t> r = Record(0x88, static_cast<uint16_t>(text.size() + 3), 2);
  r.insert(r.end(), text.begin(), text.end());
  r.push_back(0xEE);
  return r;
}

std::vector<uint8_t> WithoutLast(std::vector<uint8_t> bytes, size_t count) {
  // Drops the last count bytes to cut a record short; count must not exceed the size.
  bytes.resize(bytes.size() - count);
  return bytes;
}

TEST(EmfReader, RecordsComeBackWholeAndInOrder) {
  TempDir dir;
  // Six records: the identification record, four data records of 64, 31000, 4 and 64 bytes, and an
  // end record of 4 bytes.
  std::vector<uint8_t> bytes = releasegen::BuildEmfImage(Image(6, {64, 31000, 4}));
  EmfFile emf("a.emf");
  emf.FullPath = dir.Write("a.emf", bytes);
  ASSERT_TRUE(emf.OpenImage());

  std::vector<uint8_t> buffer(kTransferBufferSize);
  std::vector<uint8_t> readBack;
  uint16_t size = 0;
  ASSERT_EQ(emf.ReadIdRecord(buffer.data(), size), kFileOk);
  // 3 header bytes, 2 filler bytes, the 7 characters and the checksum byte make 13.
  EXPECT_EQ(size, 3 + 2 + kBuild.size() + 1);
  EXPECT_STREQ(emf.IdText, kBuild.c_str());
  readBack.insert(readBack.end(), buffer.begin(), buffer.begin() + size);

  std::vector<uint16_t> sizes;
  bool last = false;
  while (!last) {
    ASSERT_EQ(emf.ReadRecord(buffer.data(), size, last), kFileOk);
    sizes.push_back(size);
    readBack.insert(readBack.end(), buffer.begin(), buffer.begin() + size);
  }
  EXPECT_EQ(sizes, (std::vector<uint16_t>{64, 31000, 4, 64, 4}));
  // Each record comes back with its header, so joining them rebuilds the file byte for byte.
  EXPECT_EQ(readBack, bytes);

  // Counting walks the headers and leaves the position at the start.
  ASSERT_EQ(emf.CountRecords(), kFileOk);
  EXPECT_EQ(emf.RecordCount, 6);
  // A null buffer is accepted here, and this read succeeding again shows the position is back at
  // record 1.
  ASSERT_EQ(emf.ReadIdRecord(nullptr, size), kFileOk);
  emf.CloseImage();
  // Once the image is closed, reading fails.
  EXPECT_EQ(emf.ReadRecord(buffer.data(), size, last), kFileFailed);
}

TEST(EmfReader, ReadWordIsLittleEndianAndStopsAtEnd) {
  TempDir dir;
  EmfFile emf("w");
  emf.FullPath = dir.Write("w", std::vector<uint8_t>{0x34, 0x12, 0xFF, 0x00, 0x7F});
  ASSERT_TRUE(emf.OpenImage());
  uint8_t buffer[8] = {};
  size_t position = 1;
  // position indexes the buffer, not the file. The next two file bytes, 0x34 then 0x12, go to
  // buffer[1] and buffer[2] and give 0x1234, and position moves on by 2.
  EXPECT_EQ(emf.ReadWord(buffer, position), 0x1234);
  EXPECT_EQ(position, 3u);
  EXPECT_EQ(buffer[1], 0x34);
  EXPECT_EQ(buffer[2], 0x12);
  // With a null buffer the word is still read from the file, 0xFF then 0x00, but position stays
  // where it was.
  EXPECT_EQ(emf.ReadWord(nullptr, position), 0x00FF);
  EXPECT_EQ(position, 3u);
  EXPECT_EQ(emf.ReadWord(buffer, position), kFileFailed);  // one byte left
  EXPECT_EQ(position, 3u);
}

// The expected ReadRecord outcome for one file: the result, the size written and the end flag.
struct RecordCase {
  const char* name;
  std::vector<uint8_t> bytes;
  int32_t result;
  uint16_t size;
  bool last;
};

void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

class EmfReadRecord : public ::testing::TestWithParam<RecordCase> {};

TEST_P(EmfReadRecord, ReadsOneRecord) {
  const RecordCase& c = GetParam();
  TempDir dir;
  EmfFile emf("r");
  emf.FullPath = dir.Write("r", c.bytes);
  ASSERT_TRUE(emf.OpenImage());
  // Exactly the transfer buffer: a write past it is caught by the sanitizer build.
  std::vector<uint8_t> buffer(kTransferBufferSize);
  // size and last start at values the case does not expect, so the checks prove that ReadRecord
  // writes both, with size 0 on failure.
  uint16_t size = 1;
  bool last = !c.last;
  EXPECT_EQ(emf.ReadRecord(buffer.data(), size, last), c.result);
  EXPECT_EQ(size, c.size);
  EXPECT_EQ(last, c.last);
}

// Sizes include the 3-byte header: Ordinary is 3 + 5 = 8, and L = 31997 gives exactly 32000, while
// 31998 is one byte too many. The end flag follows the type even when the end record's content is
// cut short. An identification record is refused here.
INSTANTIATE_TEST_SUITE_P(
    Cases, EmfReadRecord,
    ::testing::Values(RecordCase{"Ordinary", Record(0x84, 5, 5), kFileOk, 8, false},
                      RecordCase{"End", Record(0x8A, 1, 1), kFileOk, 4, true},
                      RecordCase{"EndShortOfItsLength", Record(0x8A, 8, 2), kFileFailed, 0, true},
                      RecordCase{"ContentCutShort", Record(0x84, 8, 5), kFileFailed, 0, false},
                      RecordCase{"NothingAfterHeader", Record(0x84, 8, 0), kFileFailed, 0, false},
                      RecordCase{"ZeroLength", Record(0x84, 0, 0), kFileFailed, 0, false},
                      RecordCase{"LargestThatFits", Record(0x84, 31997, 31997), kFileOk, 32000, false},
                      RecordCase{"LargerThanTransferBuffer", Record(0x84, 31998, 31998), kFileFailed, 0, false},
                      RecordCase{"LengthCutShort", {0x84, 0x05}, kFileFailed, 0, false},
                      RecordCase{"IdentificationRecordAgain", Record(0x88, 5, 5), kFileFailed, 0, false},
                      RecordCase{"Empty", {}, kFileFailed, 0, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The expected Check outcome. detail is the message without its full-path prefix, and recordCount
// is compared only on success.
struct CheckCase {
  const char* name;
  std::vector<uint8_t> bytes;
  int32_t result;
  int32_t recordCount;  // when usable
  std::string detail;   // after "<full path>: "; empty when usable
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class EmfCheck : public ::testing::TestWithParam<CheckCase> {};

TEST_P(EmfCheck, ChecksAsStated) {
  const CheckCase& c = GetParam();
  TempDir dir;
  dir.Write("x.emf", c.bytes);
  EmfFile emf("x.emf");
  // Starts as "stale" so that a successful Check must clear it to empty.
  std::string detail = "stale";
  EXPECT_EQ(emf.Check(dir.path(), kBuild, &detail), c.result);
  EXPECT_EQ(emf.IsUsable, c.result == kFileOk);
  // FullPath is set from the directory and the name whatever the result.
  EXPECT_EQ(emf.FullPath, dir.path() + "/x.emf");
  EXPECT_EQ(detail, c.detail.empty() ? "" : emf.FullPath + ": " + c.detail);
  if (c.result == kFileOk) {
    EXPECT_EQ(emf.RecordCount, c.recordCount);
    // FileLength must equal the file's size in bytes.
    EXPECT_EQ(emf.FileLength, c.bytes.size());
  }
  // The file is closed again: no record can be read.
  uint16_t size = 0;
  bool last = false;
  std::vector<uint8_t> buffer(kTransferBufferSize);
  EXPECT_EQ(emf.ReadRecord(buffer.data(), size, last), kFileFailed);
  // Without a detail to fill, the same result.
  EXPECT_EQ(emf.Check(dir.path(), kBuild), c.result);
}

using releasegen::BuildEmfImage;

// Image(5, {64}): record 1 (13 bytes) at 0, data records 2, 3, 4 of 64 bytes
// at 13, 77, 141, the end record 5 at 205; the faults hit record 3.
INSTANTIATE_TEST_SUITE_P(
    GeneratedFiles, EmfCheck,
    ::testing::Values(
        CheckCase{"Good", BuildEmfImage(Image(40, {64, 1000, 20000})), kFileOk, 40, ""},
        CheckCase{"OnlyIdAndEnd", BuildEmfImage(Image(2, {})), kFileOk, 2, ""},
        CheckCase{"WrongId", BuildEmfImage(Image(5, {64}, EmfFault::WrongId)), kFileMismatch, 0,
                  "identification text \"FW-2.10X\" differs from the build identification \"FW-2.10\""},
        CheckCase{"WrongFirstType", BuildEmfImage(Image(5, {64}, EmfFault::BadFirstType)), kFileFailed, 0,
                  "record 1 is not an identification record (type 0x87, length 10, at byte 0)"},
        CheckCase{"Truncated", BuildEmfImage(Image(5, {64}, EmfFault::Truncated)), kFileFailed, 0,
                  "record 3 runs past the end of the file (type 0x84, length 61, at byte 77), which has 110 bytes"},
        CheckCase{"NoEndRecord", BuildEmfImage(Image(5, {64}, EmfFault::NoEnd)), kFileFailed, 0,
                  "the file ends after record 4 without an end record"},
        CheckCase{"OversizedRecord", BuildEmfImage(Image(5, {64}, EmfFault::Oversized)), kFileFailed, 0,
                  "record 3 is larger than the 32000-byte transfer buffer (type 0x84, length 31998, at byte 77)"},
        CheckCase{"BytesAfterEnd", BuildEmfImage(Image(5, {64}, EmfFault::Trailing)), kFileOk, 5, ""},
        CheckCase{"EndPastEndOfFile", BuildEmfImage(Image(5, {64}, EmfFault::EndPastEof)), kFileFailed, 0,
                  "record 5 runs past the end of the file (type 0x8A, length 8, at byte 205), which has 209 bytes"},
        CheckCase{"SecondIdRecord", BuildEmfImage(Image(5, {64}, EmfFault::SecondId)), kFileFailed, 0,
                  "record 4 is a second identification record (type 0x88, length 10, at byte 141)"},
        CheckCase{"BadChecksumNotTestedHere", BuildEmfImage(Image(5, {64}, EmfFault::BadChecksum)), kFileOk, 5,
                  ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Worked lengths: an identification length of 2 is below 3, and 7 + 57 = 64 characters give 67,
// above 66. kBuild's record is 13 bytes, so cutting 2 leaves 11. An end record of length 2 ends
// exactly at byte 18, while length 3 would need 19. The text comparison ignores case but not
// length, and bytes after the end record are never read.
INSTANTIATE_TEST_SUITE_P(
    HandMadeFiles, EmfCheck,
    ::testing::Values(
        CheckCase{"Empty", {}, kFileFailed, 0, "the file is empty"},
        CheckCase{"IdLengthTwoHasNoText", Join({Record(0x88, 2, 2), Record(0x8A, 1, 1)}), kFileFailed, 0,
                  "record 1, the identification record, has a length outside 3 to 66 (type 0x88, length 2, at "
                  "byte 0)"},
        CheckCase{"IdLengthSixtySevenTooLong", Join({IdRecord(kBuild + std::string(57, 'z')), Record(0x8A, 1, 1)}),
                  kFileFailed, 0,
                  "record 1, the identification record, has a length outside 3 to 66 (type 0x88, length 67, at "
                  "byte 0)"},
        CheckCase{"IdCutShort", WithoutLast(IdRecord(kBuild), 2), kFileFailed, 0,
                  "record 1 runs past the end of the file (type 0x88, length 10, at byte 0), which has 11 bytes"},
        CheckCase{"IdHeaderCutShort", {0x88, 0x0A}, kFileFailed, 0, "the file ends inside the header of record 1"},
        CheckCase{"IdTextCaseDiffers", Join({IdRecord("fw-2.10"), Record(0x8A, 1, 1)}), kFileOk, 2, ""},
        CheckCase{"IdTextLonger", Join({IdRecord(kBuild + "1"), Record(0x8A, 1, 1)}), kFileMismatch, 0,
                  "identification text \"FW-2.101\" differs from the build identification \"FW-2.10\""},
        // The text is compared before the other records are walked.
        CheckCase{"MismatchFoundBeforeLaterFaults", Join({IdRecord("OTHER"), Record(0x84, 0, 0)}), kFileMismatch, 0,
                  "identification text \"OTHER\" differs from the build identification \"FW-2.10\""},
        CheckCase{"SecondIdRecordRefused", Join({IdRecord(kBuild), IdRecord("x"), Record(0x8A, 1, 1)}), kFileFailed,
                  0, "record 2 is a second identification record (type 0x88, length 4, at byte 13)"},
        CheckCase{"IdRecordAfterTheEndIsNeverRead", Join({IdRecord(kBuild), Record(0x8A, 1, 1), IdRecord(kBuild)}),
                  kFileOk, 2, ""},
        CheckCase{"ZeroLengthRecord", Join({IdRecord(kBuild), Record(0x84, 0, 0), Record(0x8A, 1, 1)}),
                  kFileFailed, 0, "record 2 has no content, not even its checksum byte (type 0x84, length 0, at byte 13)"},
        CheckCase{"ZeroLengthEndRecord", Join({IdRecord(kBuild), Record(0x8A, 0, 0)}), kFileFailed, 0,
                  "record 2 has no content, not even its checksum byte (type 0x8A, length 0, at byte 13)"},
        CheckCase{"EndRecordEndsExactlyAtTheEnd", Join({IdRecord(kBuild), Record(0x8A, 2, 2)}), kFileOk, 2, ""},
        CheckCase{"EndRecordOneBytePastTheEnd", Join({IdRecord(kBuild), Record(0x8A, 3, 2)}), kFileFailed, 0,
                  "record 2 runs past the end of the file (type 0x8A, length 3, at byte 13), which has 18 bytes"},
        CheckCase{"LargestRecordThatFits", Join({IdRecord(kBuild), Record(0x84, 31997, 31997), Record(0x8A, 1, 1)}),
                  kFileOk, 3, ""},
        CheckCase{"OnlyTheIdRecord", IdRecord(kBuild), kFileFailed, 0,
                  "the file ends after record 1 without an end record"},
        CheckCase{"LengthCutShortAfterId", Join({IdRecord(kBuild), {0x84, 0x01}}), kFileFailed, 0,
                  "the file ends inside the header of record 2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(EmfIdRecord, TextLengthLimits) {
  TempDir dir;
  // L = 3: empty text; L = 66: 63 characters, the most IdText holds.
  for (const std::string& text : {std::string(), std::string(63, 'Q')}) {
    EmfFile emf("id");
    emf.FullPath = dir.Write("id", Join({IdRecord(text), Record(0x8A, 1, 1)}));
    ASSERT_TRUE(emf.OpenImage());
    std::vector<uint8_t> buffer(kTransferBufferSize, 0xCC);
    uint16_t size = 0;
    ASSERT_EQ(emf.ReadIdRecord(buffer.data(), size), kFileOk) << text.size();
    // The header, the 2 filler bytes and the checksum add 6 to the text length.
    EXPECT_EQ(size, text.size() + 6);
    EXPECT_EQ(std::string(emf.IdText), text);
    EXPECT_EQ(buffer[size], 0xCC);  // nothing written past the record
    // Check compares against the same text, so both limits also pass the whole check.
    EXPECT_EQ(emf.Check(dir.path(), text), kFileOk);
  }
}

TEST(EmfCheckPaths, TrailingSeparatorAndEmptyDirectory) {
  TempDir dir;
  dir.Write("x.emf", BuildEmfImage(Image(3, {10})));
  EmfFile emf("x.emf");
  // With or without a trailing separator, the directory and the name are joined with exactly one
  // "/".
  ASSERT_EQ(emf.Check(dir.path() + "/", kBuild), kFileOk);
  std::string withSeparator = emf.FullPath;
  ASSERT_EQ(emf.Check(dir.path(), kBuild), kFileOk);
  EXPECT_EQ(emf.FullPath, withSeparator);
  EXPECT_EQ(emf.FullPath, dir.path() + "/x.emf");

  // An empty directory fails and leaves FullPath empty and the file unusable.
  EXPECT_EQ(emf.Check("", kBuild), kFileFailed);
  EXPECT_EQ(emf.FullPath, "");
  EXPECT_FALSE(emf.IsUsable);
}

TEST(EmfCheckPaths, NameCaseFallback) {
  TempDir dir;
  // Only the upper-case name exists, yet the lower-case name finds it, and FullPath records the
  // name as it is on disk.
  dir.Write("IMAGE1.EMF", BuildEmfImage(Image(3, {10})));
  EmfFile emf("image1.emf");
  ASSERT_EQ(emf.Check(dir.path(), kBuild), kFileOk);
  EXPECT_EQ(emf.FullPath, dir.path() + "/IMAGE1.EMF");

  // A name that exists as written is used as written.
  dir.Write("image1.emf", BuildEmfImage(Image(3, {10}, EmfFault::WrongId)));
  // Once the exact name exists it is used instead of the case variant, and its wrong
  // identification gives a mismatch.
  EXPECT_EQ(emf.Check(dir.path(), kBuild), kFileMismatch);
  EXPECT_EQ(emf.FullPath, dir.path() + "/image1.emf");

  EmfFile other("image2.emf");
  // No file of that name exists in any case, so Check fails.
  EXPECT_EQ(other.Check(dir.path(), kBuild), kFileFailed);
}

TEST(EmfCheckPaths, OnlyRegularFilesAreOpened) {
  TempDir dir;
  // A FIFO, a directory and an empty name each fail, since none of them names a regular file.
  ASSERT_EQ(::mkfifo(dir.File("pipe.emf").c_str(), 0600), 0);
  std::filesystem::create_directory(dir.File("sub.emf"));
  for (const char* name : {"pipe.emf", "sub.emf", ""}) {
    EmfFile emf(name);
    EXPECT_EQ(emf.Check(dir.path(), kBuild), kFileFailed) << name;
  }
}

}  // namespace
