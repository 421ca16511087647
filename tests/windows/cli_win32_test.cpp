// tessaran-cli's Windows pieces: the port option, the report files and
// where the profile lives. (The password file's access list is checked end
// to end in cli_wine_test.cpp: wine derives it from the file's mode.)
#include <windows.h>
// <windows.h> names its own ReplaceFile function this way; ours is meant.
#undef ReplaceFile

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "account/user_name.h"
#include "cli_options.h"
#include "exit_codes.h"
#include "output_files.h"
#include "test_env.h"
#include "user_profile.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the text byte for byte, so on Windows a "\n" is not written as CR LF. The
// temporary stream closes at the end of the statement, so the file is complete before the test
// reads it.
void Write(const std::string& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Reads in binary mode so the comparisons see the exact bytes written, for example the single "\n"
// at the end of the report.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Each test gets its own fresh folder, and everything inside it is removed when the object goes
// out of scope.
class TempDir {
 public:
  TempDir() : path_(zvp::testing::MakeTempDir("tessaran-cli")) {}
  ~TempDir() {
    // The error_code overload of remove_all reports failure through ec instead of throwing, so a
    // leftover file cannot make the destructor throw.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // Joins with a backslash so the tests build Windows-style paths, such as "sub\\..\\image1.emf".
  std::string operator/(const std::string& name) const { return path_ + "\\" + name; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Accepted values are a bare number or "COM" in any letter case, up to 255. Each gives the number
// and leaves portDevice empty. Device paths, non-COM names and COM256 are refused with
// kExitBadValue.
TEST(CliOptionsWin32, PortIsAComNameOrItsNumberOnly) {
  const struct {
    const char* value;
    int32_t port;
  } accepted[] = {{"7", 7}, {"COM12", 12}, {"com3", 3}, {"COM255", 255}};
  for (const auto& c : accepted) {
    Options o;
    ASSERT_EQ(ParseOptions({"update", "--dat", "a.dat", "--port", c.value}, o).exitCode, 0) << c.value;
    EXPECT_EQ(o.port, c.port) << c.value;
    EXPECT_EQ(o.portDevice, "") << c.value;
  }
  for (const char* value : {"\\\\.\\COM3", "/dev/ttyUSB0", "COM256", "ttyS0"}) {
    Options o;
    const ParseOutcome parsed = ParseOptions({"update", "--dat", "a.dat", "--port", value}, o);
    EXPECT_EQ(parsed.exitCode, kExitBadValue) << value;
    // The message text is checked for every refused value except COM256.
    if (std::string(value) != "COM256") {
      EXPECT_EQ(parsed.message, std::string("--port: a COM port, COM1 to COM255 or its number alone: ") + value);
    }
  }
}

TEST(CliOutputFilesWin32, TheReleaseUnderAnyNameAndOtherThanFilesAreRefused) {
  TempDir dir;
  Write(dir / "image1.emf", "image");
  Write(dir / "firmware.dat", "dat");
  Write(dir / "old-report.json", "old");
  fs::create_directory(dir / "sub");
  // The hard link is the same file under another name, so the expected refusal for it can only
  // come from the file's identity, not from its name.
  ASSERT_TRUE(::CreateHardLinkA((dir / "hard-link").c_str(), (dir / "image1.emf").c_str(), nullptr));
  // The entry with an empty path must match nothing: old-report.json and new.json are expected to
  // pass against this list.
  const std::vector<KeptFile> kept = {{dir / "firmware.dat", "the release's DAT file"},
                                      {dir / "image1.emf", "the release's EMF file image1.emf"},
                                      {"", "no password file"}};
  const struct {
    std::string path;
    std::string why;
  } cases[] = {
      {dir / "image1.emf", "it is the release's EMF file image1.emf"},
      {dir / "IMAGE1.EMF", "it is the release's EMF file image1.emf"},
      {dir / "sub\\..\\image1.emf", "it is the release's EMF file image1.emf"},
      {dir.Path() + "/image1.emf", "it is the release's EMF file image1.emf"},
      {dir / "hard-link", "it is the release's EMF file image1.emf"},
      {dir / "Firmware.Dat", "it is the release's DAT file"},
      {dir / "sub", "it is a directory"},
      {dir / "old-report.json", ""},
      {dir / "new.json", ""},
  };
  // An empty reason means the path may be written. Each refusal stays the same whether the path
  // uses a different letter case, a "..", a forward slash or a hard link. An existing unrelated
  // report is allowed to be overwritten.
  for (const auto& c : cases) EXPECT_EQ(RefuseOutputPath(c.path, kept), c.why) << c.path;
}

TEST(CliOutputFilesWin32, ReplaceWritesAWholeNewFileAndLeavesNothingElse) {
  TempDir dir;
  EXPECT_TRUE(CanReplaceFile(dir / "report.json"));
  ASSERT_TRUE(ReplaceFile(dir / "report.json", "{\"result\":0}\n"));
  EXPECT_EQ(ReadAll(dir / "report.json"), "{\"result\":0}\n");
  ASSERT_TRUE(ReplaceFile(dir / "report.json", "second"));
  EXPECT_EQ(ReadAll(dir / "report.json"), "second");
  // Exactly one entry may be left in the folder, which is report.json itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1)
      << "no temporary file is left";

  // If the parent folder is missing, both the check and the write fail; the folder is not created.
  EXPECT_FALSE(CanReplaceFile(dir / "missing\\report.json"));
  EXPECT_FALSE(ReplaceFile(dir / "missing\\report.json", "x"));
}

TEST(ProfileWin32, InTheApplicationDataFolderAndNamedAfterTheLogon) {
  // The caller's APPDATA is kept here and restored after the cases, because SetEnv changes the
  // whole process's environment.
  char saved[MAX_PATH] = "";
  ::GetEnvironmentVariableA("APPDATA", saved, MAX_PATH);
  const struct {
    const char* appData;
    const char* path;
  } cases[] = {
      {"C:\\users\\someone\\AppData\\Roaming", "C:\\users\\someone\\AppData\\Roaming\\tessaran.INI"},
      {"\\\\server\\profiles\\someone", "\\\\server\\profiles\\someone\\tessaran.INI"},
      {"relative\\folder", ".\\tessaran.INI"},
      {"", ".\\tessaran.INI"},
  };
  // An absolute drive path or a UNC path is used as the folder. A relative or empty APPDATA falls
  // back to the current directory, as ".\\tessaran.INI".
  for (const auto& c : cases) {
    zvp::testing::SetEnv("APPDATA", c.appData);
    EXPECT_EQ(ui::ProfileFilePath("tessaran"), c.path) << c.appData;
  }
  zvp::testing::SetEnv("APPDATA", saved);
  char user[MAX_PATH] = "";
  ASSERT_NE(::GetEnvironmentVariableA("USERNAME", user, MAX_PATH), 0u);
  // The logon name is checked against the USERNAME environment variable of the same process.
  EXPECT_EQ(account::CurrentUserName(), user);
}

}  // namespace
}  // namespace cli
