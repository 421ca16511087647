// What the command line writes: JSON that is always valid UTF-8, output
// files that never land on the release or the password file, the report
// replaced in one step, the image hashes of what was read, and the password
// checks.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli_options.h"
#include "exit_codes.h"
#include "image_hashes.h"
#include "json_object.h"
#include "output_files.h"
#include "sha256.h"
#include "terminal_prompts.h"

namespace cli {
namespace {

namespace fs = std::filesystem;

// Makes a unique folder with mkdtemp and removes it, with all its contents, when it goes out of
// scope; operator/ joins a name onto the folder path.
class TempDir {
 public:
  TempDir() {
    char pattern[] = "/tmp/cli-outputs-XXXXXX";
    path_ = ::mkdtemp(pattern);
  }
  ~TempDir() { fs::remove_all(path_); }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
};

// Reads the whole file in binary mode, so the bytes come back unchanged.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The temporary stream is closed at the end of the statement, so the text is on disk before the
// next step.
void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

TEST(CliJsonUtf8, InvalidBytesBecomeReplacementCharacters) {
  const std::string fffd = "\xEF\xBF\xBD";
  const struct {
    const char* name;
    std::string in;
    std::string out;  // between the quotes
  } cases[] = {
      {"ascii and valid sequences kept", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      {"Latin-1 letter", "r\xE9ussi", "r" + fffd + "ussi"},
      {"bytes FF FE", "/tmp/\xFF\xFE/x", "/tmp/" + fffd + fffd + "/x"},
      {"lone continuation byte", "a\x80z", "a" + fffd + "z"},
      {"sequence cut by the end", "ab\xE2\x82", "ab" + fffd},
      {"sequence cut by ASCII", "\xE2\x82z", fffd + "z"},
      {"overlong slash", "\xC0\xAF", fffd + fffd},
      {"overlong three-byte form", "\xE0\x80\xAF", fffd + fffd + fffd},
      {"surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
      {"above U+10FFFF", "\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},
      {"escapes still apply", "\"\\\n\x01", "\\\"\\\\\\n\\u0001"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(JsonString(c.in), "\"" + c.out + "\"");
    EXPECT_TRUE(IsValidUtf8(JsonString(c.in)));
    // The input counts as valid exactly when its expected output has no replacement character.
    EXPECT_EQ(IsValidUtf8(c.in), c.out.find(fffd) == std::string::npos);
  }
}

// pathHex is added only when the path is not valid UTF-8; it holds every raw byte in hex (2f 72 ff
// fe), so the original path can be rebuilt from it.
TEST(CliJsonUtf8, PathsNotInUtf8KeepTheirBytesInHex) {
  EXPECT_EQ(JsonObject().AddPath("path", "/rel/a.emf").Text(), "{\"path\":\"/rel/a.emf\"}");
  EXPECT_EQ(JsonObject().AddPath("path", "/r\xFF\xFE").Text(),
            "{\"path\":\"/r\xEF\xBF\xBD\xEF\xBF\xBD\",\"pathHex\":\"2f72fffe\"}");
}

// The empty string means the path may be written; otherwise the reason is "it is " followed by the
// kept file's description. The same file reached through "..", a hard link or a symlink is
// refused, so the match goes by the file itself and not by the path text. Directories, FIFOs and
// /dev/null are refused, but an existing ordinary report may be overwritten.
TEST(CliOutputFiles, PathsOfTheReleaseAndOtherThanFilesAreRefused) {
  TempDir dir;
  Write(dir / "image1.emf", "image");
  Write(dir / "firmware.dat", "dat");
  Write(dir / "old-report.json", "old");
  fs::create_directory(dir / "sub");
  fs::create_hard_link(dir / "image1.emf", dir / "hard-link");
  fs::create_symlink(dir / "image1.emf", dir / "sym-link");
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  const std::vector<KeptFile> kept = {{dir / "firmware.dat", "the release's DAT file"},
                                      {dir / "image1.emf", "the release's EMF file image1.emf"},
                                      {"", "no password file"}};
  const struct {
    std::string path;
    std::string why;
  } cases[] = {
      {dir / "image1.emf", "it is the release's EMF file image1.emf"},
      {dir / "sub/../image1.emf", "it is the release's EMF file image1.emf"},
      {dir / "hard-link", "it is the release's EMF file image1.emf"},
      {dir / "sym-link", "it is the release's EMF file image1.emf"},
      {dir / "firmware.dat", "it is the release's DAT file"},
      {dir / "sub", "it is a directory"},
      {dir / "fifo", "it is not a regular file"},
      {"/dev/null", "it is not a regular file"},
      {dir / "old-report.json", ""},
      {dir / "new.json", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(RefuseOutputPath(c.path, kept), c.why) << c.path;
}

// A symlink at the report path is replaced by a regular file and not written through, so the file
// it pointed to keeps "kept". Only two entries remain in the folder, which shows that no temporary
// file is left behind. A path whose parent folder does not exist fails both checks.
TEST(CliOutputFiles, ReplaceWritesAWholeNewFileAndLeavesNothingElse) {
  TempDir dir;
  Write(dir / "elsewhere", "kept");
  fs::create_symlink(dir / "elsewhere", dir / "report.json");
  EXPECT_TRUE(CanReplaceFile(dir / "report.json"));
  ASSERT_TRUE(ReplaceFile(dir / "report.json", "{\"result\":0}\n"));
  EXPECT_EQ(ReadAll(dir / "report.json"), "{\"result\":0}\n");
  EXPECT_FALSE(fs::is_symlink(dir / "report.json")) << "the link is replaced, not followed";
  EXPECT_EQ(ReadAll(dir / "elsewhere"), "kept");
  ASSERT_TRUE(ReplaceFile(dir / "report.json", "second"));
  EXPECT_EQ(ReadAll(dir / "report.json"), "second");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 2)
      << "no temporary file is left";

  EXPECT_FALSE(CanReplaceFile(dir / "missing/report.json"));
  EXPECT_FALSE(ReplaceFile(dir / "missing/report.json", "x"));
}

// FileOpened starts a file over, so the "stale" bytes count for nothing. A digest is given only
// after FileEnded, while BytesRead counts the bytes of a file that was cut short as well. An index
// outside the two files gives "".
TEST(CliImageHashes, DigestOfEachFileAsReadOnlyOnceItEnded) {
  ImageHashes hashes(2);
  const std::string a = "identification", b = "data", end = "end";
  hashes.FileOpened(0);
  hashes.RecordRead(0, reinterpret_cast<const uint8_t*>("stale"), 5);
  hashes.FileOpened(0);  // read again from its start
  for (const std::string* r : {&a, &b, &end}) {
    hashes.RecordRead(0, reinterpret_cast<const uint8_t*>(r->data()), r->size());
  }
  EXPECT_EQ(hashes.HexDigest(0), "") << "not before its end record";
  hashes.FileEnded(0);
  const std::string whole = a + b + end;
  EXPECT_EQ(hashes.HexDigest(0), Sha256Hex(reinterpret_cast<const uint8_t*>(whole.data()), whole.size()));
  EXPECT_EQ(hashes.BytesRead(0), whole.size());

  hashes.FileOpened(1);
  hashes.RecordRead(1, reinterpret_cast<const uint8_t*>(a.data()), a.size());
  EXPECT_EQ(hashes.HexDigest(1), "") << "cut short: no digest";
  EXPECT_EQ(hashes.BytesRead(1), a.size());
  EXPECT_EQ(hashes.HexDigest(7), "");
}

// Every way of giving the password on the command line, including --passwd and the case with no
// command, is a usage error whose message never contains the value.
TEST(CliPassword, OnTheCommandLineItIsRefusedWithoutShowingIt) {
  const std::vector<std::vector<std::string>> cases = {
      {"update", "--dat", "f.dat", "--password=S3CRET"},
      {"update", "--dat", "f.dat", "--password", "S3CRET"},
      {"update", "--dat", "f.dat", "--passwd=S3CRET"},
      {"--password=S3CRET"},
  };
  for (const auto& args : cases) {
    Options o;
    const ParseOutcome outcome = ParseOptions(args, o);
    EXPECT_EQ(outcome.exitCode, kExitUsage) << args.back();
    EXPECT_EQ(outcome.message.find("S3CRET"), std::string::npos) << outcome.message;
  }
  // The message is the same whether a value came with the option or not, so it gives away nothing
  // about the value.
  Options o;
  EXPECT_EQ(ParseOptions({"update", "--dat", "f.dat", "--password=x"}, o).message,
            ParseOptions({"update", "--dat", "f.dat", "--password"}, o).message);
}

TEST(CliPassword, LongerThanTheTargetsFieldIsRefused) {
  // Up to 7 characters are accepted, an empty password included; 8 or more are refused.
  EXPECT_EQ(PasswordLengthProblem(""), "");
  EXPECT_EQ(PasswordLengthProblem("1234567"), "");
  EXPECT_EQ(PasswordLengthProblem("12345678"),
            "The password is longer than the 7 characters that the target takes; it would be cut, "
            "so it is not used.");
}

TEST(CliPassword, AFileOthersMayReadIsWarnedAbout) {
  TempDir dir;
  const std::string file = dir / "pw";
  Write(file, "S3CRET\n");
  const struct {
    mode_t mode;
    bool warned;
  } cases[] = {{0600, false}, {0400, false}, {0640, true}, {0604, true}, {0660, true}};
  for (const auto& c : cases) {
    ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
    const std::string warning = PasswordFileAccessWarning(file);
    EXPECT_EQ(!warning.empty(), c.warned) << std::oct << c.mode;
    EXPECT_EQ(warning.find("S3CRET"), std::string::npos);
  }
  ASSERT_EQ(::chmod(file.c_str(), 0644), 0);
  // The mode is shown in octal with a leading 0, and the warning gives chmod 600 as the command to
  // run.
  EXPECT_EQ(PasswordFileAccessWarning(file),
            "Warning: the password file " + file +
                " can be read by other users (mode 0644); make it private with: chmod 600 " + file);
}

}  // namespace
}  // namespace cli
