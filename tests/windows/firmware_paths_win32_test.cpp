// Release paths on Windows: '\' separates directories ('/' is accepted),
// names match ignoring letter case, and unreadable files are named.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "binary_reader.h"
#include "firmware/firmware_paths.h"
#include "test_env.h"

namespace {

// Both separators are accepted, and a mixed path keeps the separators it was given
// ("rel\\sub/a.dat" gives "rel\\sub"). A bare name gives ".".
TEST(FirmwarePathsWin32, DirectoryPartAndJoinUseBackslash) {
  struct Case {
    const char* path;
    const char* directory;
  };
  for (const Case& c : {Case{R"(C:\rel\a.dat)", R"(C:\rel)"}, Case{"rel/a.dat", "rel"},
                        Case{R"(rel\sub/a.dat)", R"(rel\sub)"}, Case{"a.dat", "."}}) {
    EXPECT_EQ(firmware::DirectoryPart(c.path), c.directory) << c.path;
  }
  EXPECT_EQ(firmware::JoinPath(R"(C:\rel)", "B.EMF"), R"(C:\rel\B.EMF)");
  // JoinPath adds a backslash only when the folder does not already end in one.
  EXPECT_EQ(firmware::JoinPath(R"(C:\rel\)", "B.EMF"), R"(C:\rel\B.EMF)");
}

// The file is created with an upper-case name and then looked up in lower case. An empty reason
// from WhyNotReadable means the file can be read.
TEST(FirmwarePathsWin32, FilesAreFoundIgnoringCaseAndUnreadableOnesAreNamed) {
  const std::string dir = zvp::testing::MakeTempDir("tessaran-fw");
  const std::string file = firmware::JoinPath(dir, "IMAGE.EMF");
  std::ofstream(file, std::ios::binary) << "ABC";

  const std::string lower = firmware::JoinPath(dir, "image.emf");
  EXPECT_EQ(firmware::WhyNotReadable(lower), "");
  std::unique_ptr<firmware::BinaryReader> reader =
      firmware::BinaryReader::Open(firmware::ResolveNameCase(lower));
  ASSERT_NE(reader, nullptr);
  EXPECT_EQ(reader->Size(), 3u);
  uint8_t bytes[4] = {};
  // Asking for 4 bytes at offset 1 of a 3-byte file returns only the 2 bytes "BC".
  EXPECT_EQ(reader->ReadAt(1, bytes, 4), 2u) << "a read past the end stops at the end";
  EXPECT_EQ(bytes[0], 'B');

  EXPECT_EQ(firmware::WhyNotReadable(firmware::JoinPath(dir, "missing.emf")), "not found");
  EXPECT_EQ(firmware::WhyNotReadable(dir), "not a file (a directory)");
  EXPECT_EQ(firmware::BinaryReader::Open(dir), nullptr);
  // NUL names an existing device that is not a regular file, so no "(a directory)" detail is
  // added.
  EXPECT_EQ(firmware::WhyNotReadable("NUL"), "not a file");
  reader.reset();
  std::filesystem::remove_all(dir);
}

}  // namespace
