// The release generator and the record checksum rule of the tools.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "arguments.h"
#include "firmware/file_results.h"
#include "firmware/firmware_descriptor.h"
#include "record_checksum.h"
#include "release_writer.h"
#include "temp_dir.h"

namespace {

using firmware_test::TempDir;
using releasegen::EmfFault;

// Splits an image into its records by their length fields.
std::vector<std::vector<uint8_t>> Records(const std::vector<uint8_t>& bytes) {
  // Each record has a 3-byte header: a type byte, then a little-endian length counting the bytes
  // after the header. For example, bytes 0x88 7 0 give a 10-byte record.
  std::vector<std::vector<uint8_t>> records;
  size_t at = 0;
  while (at + 3 <= bytes.size()) {
    size_t size = 3 + bytes[at + 1] + 256u * bytes[at + 2];
    // The end is clamped to the buffer, so a cut-off last record is kept short instead of reading
    // past the data.
    size_t end = std::min(at + size, bytes.size());
    records.emplace_back(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(end));
    // Splitting stops after the 0x8A end record, so bytes that follow it are not returned.
    if (bytes[at] == 0x8A) break;
    at = end;
  }
  return records;
}

TEST(RecordChecksum, WholeRecordSumsToZero) {
  const std::vector<std::vector<uint8_t>> bodies = {{0x84, 0x01, 0x00}, {0x88, 0x05, 0x00, 1, 2, 'A', 'B'}, {0xFF, 0xFF, 0xFF, 0xFF}};
  for (std::vector<uint8_t> record : bodies) {
    // The appended byte brings the record's byte sum to 0 mod 256. For {0x84, 0x01, 0x00} the sum
    // is 133, so the checksum is 123.
    record.push_back(tools::RecordChecksumFor(record.data(), record.size()));
    unsigned sum = 0;
    for (uint8_t b : record) sum += b;
    EXPECT_EQ(sum % 256, 0u);
    EXPECT_TRUE(tools::RecordChecksumIsValid(record.data(), record.size()));
    // Flipping one bit moves the sum by 16, so the record no longer sums to zero.
    record.back() ^= 0x10;
    EXPECT_FALSE(tools::RecordChecksumIsValid(record.data(), record.size()));
  }
  const uint8_t headerOnly[3] = {0, 0, 0};
  // Three zero bytes sum to zero yet are refused, so validity needs more than a zero sum.
  EXPECT_FALSE(tools::RecordChecksumIsValid(headerOnly, sizeof headerOnly));
}

TEST(ReleaseGenImage, LayoutSizesAndChecksums) {
  releasegen::EmfImagePlan plan;
  plan.idText = "ID-9";
  // The prefix is written low byte first, as 0x01 0x02 ahead of the text.
  plan.idPrefix = 0x0201;
  plan.recordCount = 7;
  plan.recordSizes = {4, 300, 32000};
  std::vector<std::vector<uint8_t>> records = Records(releasegen::BuildEmfImage(plan));
  ASSERT_EQ(records.size(), 7u);
  EXPECT_EQ(records.front(), (std::vector<uint8_t>{0x88, 7, 0, 0x01, 0x02, 'I', 'D', '-', '9', records.front().back()}));
  EXPECT_EQ(records.back()[0], 0x8A);
  // The count of 7 includes the identification and end records: 10 bytes for the ID, five data
  // records cycling 4, 300, 32000, 4, 300, then a 4-byte end record.
  const size_t expectedSizes[] = {10, 4, 300, 32000, 4, 300, 4};
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i].size(), expectedSizes[i]) << i;
    EXPECT_TRUE(tools::RecordChecksumIsValid(records[i].data(), records[i].size())) << i;
  }
  // The same plan gives the same bytes; another seed other contents.
  EXPECT_EQ(releasegen::BuildEmfImage(plan), releasegen::BuildEmfImage(plan));
  auto other = plan;
  // The seed alone changes the data contents. Without it, BuildEmfImage is deterministic.
  other.seed = 2;
  EXPECT_NE(releasegen::BuildEmfImage(other), releasegen::BuildEmfImage(plan));
}

TEST(ReleaseGenImage, BadChecksumDamagesExactlyOneRecord) {
  releasegen::EmfImagePlan plan;
  plan.idText = "X";
  plan.recordCount = 9;
  plan.fault = EmfFault::BadChecksum;
  int bad = 0;
  // Every record is counted whether or not its checksum holds, so the total shows exactly one
  // damaged record out of nine.
  for (const auto& r : Records(releasegen::BuildEmfImage(plan))) bad += tools::RecordChecksumIsValid(r.data(), r.size()) ? 0 : 1;
  EXPECT_EQ(bad, 1);
}

// The copy of the identification record lands after the middle data record
// (record 4 of 7 here), or right after the original when there is none.
TEST(ReleaseGenImage, SecondIdCopiesTheIdentificationRecord) {
  releasegen::EmfImagePlan plan;
  plan.idText = "ID-2";
  plan.recordCount = 7;
  plan.fault = EmfFault::SecondId;
  std::vector<std::vector<uint8_t>> records = Records(releasegen::BuildEmfImage(plan));
  ASSERT_EQ(records.size(), 8u);
  EXPECT_EQ(records[4], records[0]);
  for (size_t i : {1u, 2u, 3u, 5u, 6u}) EXPECT_EQ(records[i][0], 0x84) << i;
  EXPECT_EQ(records[7][0], 0x8A);

  // With only the identification and end records there are no data records, so the copy follows
  // the original directly at index 1.
  plan.recordCount = 2;
  records = Records(releasegen::BuildEmfImage(plan));
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1], records[0]);
  EXPECT_EQ(records[2][0], 0x8A);

  releasegen::ReleasePlan parsed;
  std::string message;
  // "KIND:N" selects the 1-based file N.
  ASSERT_EQ(releasegen::ParseArguments({"--out", "d", "--fault", "second-id:2"}, parsed, message),
            releasegen::ArgumentsResult::Run);
  EXPECT_EQ(parsed.faults.at(0), std::make_pair(2, EmfFault::SecondId));

  // Values joined with '=' are the same; repeated options keep every value in turn.
  releasegen::ReleasePlan joined;
  // "--fault truncated" carries no index and so lands on file 1. Faults and lines accumulate in
  // order, while the repeated --seed keeps only its last value, 5.
  ASSERT_EQ(releasegen::ParseArguments({"--out=d", "--emfs=3", "--fault=no-end:2", "--fault", "truncated",
                                        "--line=a", "--line=b", "--seed", "4", "--seed=5"},
                                       joined, message),
            releasegen::ArgumentsResult::Run)
      << message;
  EXPECT_EQ(joined.outDir, "d");
  EXPECT_EQ(joined.emfCount, 3);
  EXPECT_EQ(joined.faults, (std::vector<std::pair<int32_t, EmfFault>>{{2, EmfFault::NoEnd}, {1, EmfFault::Truncated}}));
  EXPECT_EQ(joined.dat.extraLines, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(joined.seed, 5u);
}

// Version-1 and version-2 descriptors read back as written.
TEST(ReleaseGenDat, BothVersionsParseBack) {
  for (int version : {1, 2}) {
    TempDir dir;
    releasegen::ReleasePlan plan;
    plan.outDir = dir.path() + "/rel";
    plan.emfCount = 3;
    // Files are numbered from 1, so entry index 2 is named "part3.EMF".
    plan.emfNamePattern = "part%d.EMF";
    plan.dat.version = version;
    // The version-1 DAT is written with CRLF line ends, so parsing is exercised on both line-end
    // styles.
    plan.dat.crlf = version == 1;
    plan.dat.target = "CPU 7WTZ584A";
    plan.dat.keys = {{"ClearUserLogic", "YES"}, {"CanChangeBaud", "YES"}, {"MaxBaud", "57600"}};
    std::string error;
    ASSERT_EQ(releasegen::WriteRelease(plan, error), 0) << error;
    firmware::FirmwareDescriptor d;
    ASSERT_EQ(d.Parse(plan.outDir + "/firmware.dat"), firmware::kFileOk) << version;
    EXPECT_EQ(d.NumEmfs, 3);
    EXPECT_EQ(d.EmfAt(2)->FileName, "part3.EMF");
    EXPECT_TRUE(d.ClearUserLogic);
    EXPECT_TRUE(d.CanChangeBaud);
    EXPECT_EQ(d.MaxBaud, 57600);
    // No build ID was set, so the generator's default is written and read back.
    EXPECT_EQ(d.BuildID, "DEMO-1.00");
    // Only version-1 descriptors parse with SkipPreparation set.
    EXPECT_EQ(d.SkipPreparation, version == 1);
    EXPECT_EQ(d.CheckEmfFiles(plan.outDir), firmware::kFileOk);
    // recordCount was left unset, and the three files check to 48 records in all, 16 per file.
    EXPECT_EQ(d.TotalRecords, 3 * 16);
  }
}

TEST(ReleaseGenDat, VersionOneRefusesOtherKeys) {
  releasegen::DatPlan plan;
  plan.version = 1;
  plan.keys = {{"IndirectUpgrade", "YES"}};
  std::string error;
  // A version-1 DAT with a key it does not allow yields no text, and the error names the refused
  // key.
  EXPECT_EQ(releasegen::BuildDatText(plan, error), "");
  EXPECT_NE(error.find("IndirectUpgrade"), std::string::npos);
}

TEST(ReleaseGenArguments, Options) {
  releasegen::ReleasePlan plan;
  std::string message;
  ASSERT_EQ(releasegen::ParseArguments({"--out", "/tmp/x", "--dat-version", "1", "--emfs", "4", "--records", "100",
                                        "--record-size", "64,32000", "--build-id", "B", "--key", "MaxBaud=9600",
                                        "--fault", "no-end:3", "--fault", "wrong-id", "--crlf", "--no-dat",
                                        "--emf-name", "f%d.bin", "--line", "; end"},
                                       plan, message),
            releasegen::ArgumentsResult::Run)
      << message;
  EXPECT_EQ(plan.outDir, "/tmp/x");
  EXPECT_EQ(plan.dat.version, 1);
  EXPECT_EQ(plan.emfCount, 4);
  EXPECT_EQ(plan.recordCount, 100);
  EXPECT_EQ(plan.recordSizes, (std::vector<uint32_t>{64, 32000}));
  EXPECT_EQ(plan.dat.buildId, "B");
  ASSERT_EQ(plan.dat.keys.size(), 1u);
  EXPECT_EQ(plan.dat.keys[0].second, "9600");
  ASSERT_EQ(plan.faults.size(), 2u);
  EXPECT_EQ(plan.faults[0], std::make_pair(3, EmfFault::NoEnd));
  // A fault given without ":N" applies to file 1.
  EXPECT_EQ(plan.faults[1], std::make_pair(1, EmfFault::WrongId));
  EXPECT_TRUE(plan.dat.crlf);
  // --no-dat clears writeDat.
  EXPECT_FALSE(plan.writeDat);
  // The %d in the name pattern takes the file number: 12 gives "f12.bin".
  EXPECT_EQ(releasegen::EmfFileName(plan.emfNamePattern, 12), "f12.bin");
  EXPECT_EQ(plan.dat.extraLines, std::vector<std::string>{"; end"});
}

TEST(ReleaseGenArguments, HelpAndErrors) {
  releasegen::ReleasePlan plan;
  std::string message;
  EXPECT_EQ(releasegen::ParseArguments({"--help"}, plan, message), releasegen::ArgumentsResult::Help);
  EXPECT_NE(message.find("--fault KIND[:N]"), std::string::npos);
  EXPECT_NE(message.find("second-id"), std::string::npos);
  // -h asks for help even after valid options.
  EXPECT_EQ(releasegen::ParseArguments({"--out", "d", "-h"}, plan, message), releasegen::ArgumentsResult::Help);
  EXPECT_EQ(releasegen::ParseArguments({"--version"}, plan, message), releasegen::ArgumentsResult::Version);
  EXPECT_EQ(message, releasegen::VersionText());
  EXPECT_EQ(message.rfind("tessaran-release-gen ", 0), 0u);

  // The refused cases are: no --out, an option missing its value, a single record, a size of 3, an
  // empty size after a comma, an unknown fault kind, fault index 0, an empty key, an unknown
  // option, a non-numeric value and a stray positional argument.
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"--emfs", "2"},
      {"--out"},
      {"--out", "d", "--records", "1"},
      {"--out", "d", "--record-size", "3"},
      {"--out", "d", "--record-size", "64,"},
      {"--out", "d", "--fault", "melted"},
      {"--out", "d", "--fault", "no-end:0"},
      {"--out", "d", "--key", "=5"},
      {"--out", "d", "--frobnicate"},
      {"--out", "d", "--records=x"},
      {"--out", "d", "--line", "a", "b"},
      {"--out=d", "--emfs"},
  };
  for (const auto& args : bad) {
    EXPECT_EQ(releasegen::ParseArguments(args, plan, message), releasegen::ArgumentsResult::Error)
        << (args.empty() ? "(none)" : args.back());
    EXPECT_FALSE(message.empty());
  }
}

}  // namespace
