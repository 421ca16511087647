// The check of a descriptor's whole EMF set against one directory.
#include <gtest/gtest.h>

#include <filesystem>

#include "firmware/file_results.h"
#include "firmware/firmware_descriptor.h"
#include "firmware/firmware_paths.h"
#include "firmware/selection_messages.h"
#include "release_writer.h"
#include "temp_dir.h"

namespace {

using firmware::FirmwareDescriptor;
using firmware::kFileFailed;
using firmware::kFileMismatch;
using firmware::kFileOk;
using firmware_test::TempDir;
using releasegen::EmfFault;

// Records per EMF file in every release MakeRelease writes, so a full two-file check should total
// 2 * 12 = 24.
constexpr int32_t kRecords = 12;

// Each test gets a fresh temp directory and descriptor. MakeRelease must run first, because
// CheckEmfFiles works on the EMF entries that Parse read from the DAT file.
class EmfSetCheck : public ::testing::Test {
 protected:
  // Writes a two-file release into the temp dir and parses its DAT file.
  void MakeRelease(std::vector<std::pair<int32_t, EmfFault>> faults = {}, std::vector<std::string> keys = {}) {
    releasegen::ReleasePlan plan;
    plan.outDir = dir_.path();
    plan.emfCount = 2;
    plan.recordCount = kRecords;
    // Record sizes handed to the generator for the data records of each file.
    plan.recordSizes = {100, 7000};
    plan.dat.buildId = "REL-5";
    plan.faults = std::move(faults);
    // Each "key=value" string is split at its first '=', so "EMF1=image1.emf" becomes the pair
    // ("EMF1", "image1.emf").
    for (const std::string& key : keys) plan.dat.keys.emplace_back(key.substr(0, key.find('=')), key.substr(key.find('=') + 1));
    std::string error;
    ASSERT_EQ(releasegen::WriteRelease(plan, error), 0) << error;
    ASSERT_EQ(descriptor_.Parse(dir_.File("firmware.dat")), kFileOk);
  }

  uint64_t SizeOf(const std::string& name) { return std::filesystem::file_size(dir_.File(name)); }

  // A failed check must leave EmfsValid false and both totals at zero, yet EMFDir still holds the
  // directory that was tried.
  void ExpectFailedCheck(int32_t result, int32_t expected, const std::string& directory) {
    EXPECT_EQ(result, expected);
    EXPECT_FALSE(descriptor_.EmfsValid);
    EXPECT_EQ(descriptor_.TotalRecords, 0);
    EXPECT_EQ(descriptor_.TotalBytes, 0);
    EXPECT_EQ(descriptor_.EMFDir, directory);
  }

  TempDir dir_;
  FirmwareDescriptor descriptor_;
};

TEST_F(EmfSetCheck, GoodReleaseSumsRecordsAndBytes) {
  MakeRelease();
  // The second round must give 24 records again, not 48, so a repeated check resets its totals
  // rather than adding to them.
  for (int round = 0; round < 2; ++round) {  // the same totals on a repeated check
    ASSERT_EQ(descriptor_.CheckEmfFiles(dir_.path()), kFileOk);
    EXPECT_TRUE(descriptor_.EmfsValid);
    EXPECT_EQ(descriptor_.EMFDir, dir_.path());
    EXPECT_EQ(descriptor_.TotalRecords, 2 * kRecords);
    // TotalBytes is compared with the summed on-disk sizes, cast to file_size's unsigned type.
    EXPECT_EQ(static_cast<uint64_t>(descriptor_.TotalBytes), SizeOf("image1.emf") + SizeOf("image2.emf"));
  }
  // With a trailing separator: the same outcome, the directory kept as given.
  int32_t records = descriptor_.TotalRecords;
  ASSERT_EQ(descriptor_.CheckEmfFiles(dir_.path() + "/"), kFileOk);
  EXPECT_EQ(descriptor_.TotalRecords, records);
  EXPECT_EQ(descriptor_.EMFDir, dir_.path() + "/");
  // The file path is joined without doubling the separator: "dir/" + "image2.emf" gives
  // "dir/image2.emf".
  EXPECT_EQ(descriptor_.EmfAt(1)->FullPath, dir_.path() + "/image2.emf");
}

TEST_F(EmfSetCheck, MissingSecondFile) {
  MakeRelease();
  std::filesystem::remove(dir_.File("image2.emf"));
  ExpectFailedCheck(descriptor_.CheckEmfFiles(dir_.path()), kFileFailed, dir_.path());
  // Entry 0 was checked before entry 1 failed, and it keeps its own usable state even though the
  // set as a whole fails.
  EXPECT_TRUE(descriptor_.EmfAt(0)->IsUsable);
}

TEST_F(EmfSetCheck, MismatchInSecondKeepsFirstIdText) {
  // The fault index is 1-based, so 2 damages image2.emf, whose identification text becomes
  // "REL-5X" and no longer matches the DAT's "REL-5".
  MakeRelease({{2, EmfFault::WrongId}});
  ExpectFailedCheck(descriptor_.CheckEmfFiles(dir_.path()), kFileMismatch, dir_.path());
  EXPECT_STREQ(descriptor_.EmfAt(0)->IdText, "REL-5");
  EXPECT_STREQ(descriptor_.EmfAt(1)->IdText, "REL-5X");
}

TEST_F(EmfSetCheck, FirstFailureDecides) {
  // File 1 fails structurally and file 2 has the wrong identification. The result is kFileFailed
  // rather than kFileMismatch, because the first failing entry sets it.
  MakeRelease({{1, EmfFault::NoEnd}, {2, EmfFault::WrongId}});
  ExpectFailedCheck(descriptor_.CheckEmfFiles(dir_.path()), kFileFailed, dir_.path());
}

TEST_F(EmfSetCheck, GapAmongIndexesIsAMissingFile) {
  // Declares three files; the third has no EMF line.
  MakeRelease({}, {"NumEmfs=3", "EMF1=image1.emf", "EMF2=image2.emf"});
  ASSERT_EQ(descriptor_.NumEmfs, 3);
  ExpectFailedCheck(descriptor_.CheckEmfFiles(dir_.path()), kFileFailed, dir_.path());
}

TEST_F(EmfSetCheck, FileNamesDifferingOnlyInCase) {
  MakeRelease();
  // Only the case of the name on disk differs. The check still finds the file, and FullPath holds
  // the name as it is on disk.
  std::filesystem::rename(dir_.File("image1.emf"), dir_.File("Image1.EMF"));
  ASSERT_EQ(descriptor_.CheckEmfFiles(dir_.path()), kFileOk);
  EXPECT_EQ(descriptor_.EmfAt(0)->FullPath, dir_.path() + "/Image1.EMF");
  EXPECT_EQ(descriptor_.TotalRecords, 2 * kRecords);
}

TEST_F(EmfSetCheck, DatBesideNoEmfFiles) {
  MakeRelease();
  TempDir other;
  std::filesystem::copy_file(dir_.File("firmware.dat"), other.File("firmware.dat"));
  ASSERT_EQ(descriptor_.Parse(other.File("firmware.dat")), kFileOk);
  // DATPath is the copied file, so its directory is the other temp dir, which holds no EMF files.
  std::string directory = firmware::DirectoryPart(descriptor_.DATPath);
  EXPECT_EQ(directory, other.path());
  ExpectFailedCheck(descriptor_.CheckEmfFiles(directory), kFileFailed, other.path());
  // A failed EMF check leaves the DAT parse result untouched, which is why the retry below against
  // the original directory passes.
  EXPECT_TRUE(descriptor_.IsValid);
  // The release's own directory then passes.
  EXPECT_EQ(descriptor_.CheckEmfFiles(dir_.path()), kFileOk);
  EXPECT_TRUE(descriptor_.EmfsValid);
}

// A DAT file named without a directory lies in the current directory, and so
// do its EMF files.
TEST_F(EmfSetCheck, BareDatNameLooksInTheCurrentDirectory) {
  MakeRelease();
  const std::filesystem::path before = std::filesystem::current_path();
  // The working directory is process-wide, so it is put back right after the two calls, before any
  // expectation runs.
  std::filesystem::current_path(dir_.path());
  const int32_t parsed = descriptor_.Parse("firmware.dat");
  const int32_t checked = descriptor_.CheckEmfFiles(firmware::DirectoryPart(descriptor_.DATPath));
  std::filesystem::current_path(before);
  EXPECT_EQ(parsed, kFileOk);
  EXPECT_EQ(checked, kFileOk);
  // DirectoryPart("firmware.dat") gives ".", which becomes EMFDir and the prefix of every
  // FullPath.
  EXPECT_EQ(descriptor_.EMFDir, ".");
  EXPECT_EQ(descriptor_.TotalRecords, 2 * kRecords);
  EXPECT_EQ(descriptor_.EmfAt(0)->FullPath, "./image1.emf");
}

TEST_F(EmfSetCheck, EmptyDirectoryFails) {
  MakeRelease();
  ExpectFailedCheck(descriptor_.CheckEmfFiles(""), kFileFailed, "");
}

TEST_F(EmfSetCheck, InvalidDescriptorPassesWithoutFiles) {
  FirmwareDescriptor d;
  // A DAT holding only a version line fails to parse.
  EXPECT_EQ(d.Parse(dir_.Write("bad.dat", "VERSION=2\n")), kFileFailed);
  // A nonzero total is planted so the check below can be seen to reset it to 0.
  d.TotalRecords = 9;
  // With no valid DAT the check reports success but marks no EMF set valid, and it still records
  // the directory.
  EXPECT_EQ(d.CheckEmfFiles(dir_.path()), kFileOk);
  EXPECT_FALSE(d.EmfsValid);
  EXPECT_EQ(d.TotalRecords, 0);
  EXPECT_EQ(d.EMFDir, dir_.path());
}

struct PathCase {
  std::string path;
  std::string directory;
};

TEST(FirmwarePaths, DirectoryPart) {
  // A trailing separator is dropped, a file at the root keeps "/", a bare name gives "." and an
  // empty path stays empty.
  const PathCase cases[] = {
      {"/srv/fw/firmware.dat", "/srv/fw"}, {"fw/firmware.dat", "fw"}, {"firmware.dat", "."},
      {"/firmware.dat", "/"},              {"/srv/fw/", "/srv/fw"},   {"", ""},
  };
  for (const PathCase& c : cases) EXPECT_EQ(firmware::DirectoryPart(c.path), c.directory) << c.path;
}

TEST(FirmwarePaths, JoinPath) {
  // A separator is added only when the directory lacks one. An empty name therefore leaves just
  // the trailing "/".
  EXPECT_EQ(firmware::JoinPath("/srv/fw", "a.emf"), "/srv/fw/a.emf");
  EXPECT_EQ(firmware::JoinPath("/srv/fw/", "a.emf"), "/srv/fw/a.emf");
  EXPECT_EQ(firmware::JoinPath("/", "a.emf"), "/a.emf");
  EXPECT_EQ(firmware::JoinPath("fw", ""), "fw/");
}

TEST(FirmwarePaths, ResolveNameCasePicksOneMatchInByteOrder) {
  TempDir dir;
  dir.Write("FW.EMF", std::string("1"));
  dir.Write("fw.Emf", std::string("2"));
  // Neither file matches "fw.emf" exactly, so the match first in byte order wins: "FW.EMF", since
  // 'F' (0x46) sorts before 'f' (0x66).
  EXPECT_EQ(firmware::ResolveNameCase(dir.File("fw.emf")), dir.File("FW.EMF"));
  EXPECT_EQ(firmware::ResolveNameCase(dir.File("fw.Emf")), dir.File("fw.Emf"));
  // With no match, or with a directory that does not exist, the path comes back unchanged.
  EXPECT_EQ(firmware::ResolveNameCase(dir.File("none.emf")), dir.File("none.emf"));
  EXPECT_EQ(firmware::ResolveNameCase(dir.path() + "/missing/fw.emf"), dir.path() + "/missing/fw.emf");
}

// The texts of the file dialogs for a refused choice.
TEST_F(EmfSetCheck, RefusalTextsNameTheBuilds) {
  MakeRelease({{2, EmfFault::WrongId}});
  const int32_t result = descriptor_.CheckEmfFiles(dir_.path());
  ASSERT_EQ(result, kFileMismatch);
  // A mismatch in entry 2 still shows the identification text of entry 1.
  EXPECT_EQ(firmware::EmfCheckFailureText(result, descriptor_),
            "FIRMWARE MISMATCH\n\nThe EMF files found in this directory are\n"
            "incompatible with the selected DAT file.\nThe target specified in each of the files\n"
            "is as follows:\n\n   DAT: REL-5\n   EMF: REL-5\n\n"
            "Please select either a different EMF file\nor a different DAT file.");
  // The failed-check text depends only on the result code, so the descriptor's state makes no
  // difference to it.
  EXPECT_EQ(firmware::EmfCheckFailureText(kFileFailed, descriptor_),
            "EMF FILE ERROR\n\nThis directory does not contain all the\nnecessary EMF files. "
            "Please select EMF\nfiles from a different directory which\ncontains all the required "
            "files.");
  EXPECT_EQ(firmware::InvalidDatFileText(),
            "DAT FILE ERROR\n\nThis is an invalid firmware DAT file.\nPlease select another file.");
}

}  // namespace
