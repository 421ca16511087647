// The profile file: version stamp, per-user sections, the private-profile
// reading rules and whole-file replacement on every write.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "private_profile.h"
#include "user_profile.h"

namespace ui {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh directory from mkdtemp, and path_ names the profile inside it, so
// TearDown's remove_all also clears the profile and anything a test left beside it.
class ProfileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the trailing XXXXXX in place, so the pattern must be a writable array and
    // not a string literal. On failure it returns null, and the fatal ASSERT stops SetUp before
    // dir_ is set.
    char pattern[] = "/tmp/tessaran-profile-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    path_ = dir_ + "/tessaran.INI";
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Writes the text byte for byte and replaces any earlier content. The temporary stream is closed
  // at the end of the statement, so the file is complete before the next line reads it.
  void WriteFile(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
  // Returns the raw bytes at path_. The ifstream follows a symlink, which the link test relies on
  // to see the target's content.
  std::string ReadFile() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string dir_, path_;
};

// On an empty directory, GetProfileUser leaves a file that holds only the version stamp. A user
// with no section loads the defaults: Advanced is 1, the numbers are 0 and the paths are empty.
TEST_F(ProfileTest, FirstRunStampsTheVersionAndGivesTheDefaults) {
  PrivateProfile profile(path_);
  EXPECT_EQ(GetProfileUser(profile, "anna"), "anna");
  EXPECT_EQ(ReadFile(), "[Tessaran]\nVersion=3\n");
  const UserSettings s = LoadUserSettings(profile, "anna");
  EXPECT_EQ(s.Advanced, 1);
  EXPECT_EQ(s.ComPort, 0);
  EXPECT_EQ(s.Rack, 0);
  EXPECT_EQ(s.Slot, 0);
  EXPECT_EQ(s.DATPath, "");
  EXPECT_EQ(s.EMFDir, "");
}

// Three inputs lose their user sections: a stamp of 2, no stamp at all, and a stamp that is not a
// number. In each case the file is reduced to the current stamp.
TEST_F(ProfileTest, AnOutdatedOrUnstampedFileLosesEveryUsersSection) {
  for (const char* text : {"[Tessaran]\nVersion=2\n[anna]\nComPort=4\n[ben]\nSlot=3\n",
                           "[anna]\nComPort=4\n", "[Tessaran]\nVersion=three\n[anna]\nComPort=4\n"}) {
    // Tags each failure with the input text, so the failing case can be told apart.
    SCOPED_TRACE(text);
    WriteFile(text);
    // A new PrivateProfile for each case, so it reads the text just written.
    PrivateProfile profile(path_);
    GetProfileUser(profile, "anna");
    // The rewrite is already there after GetProfileUser, before any load.
    EXPECT_EQ(ReadFile(), "[Tessaran]\nVersion=3\n");
    // ben is not the user asked for, yet his Slot=3 from the first input reads back as 0. This
    // shows the whole file was replaced, not only anna's section.
    EXPECT_EQ(LoadUserSettings(profile, "ben").Slot, 0);
  }
}

// A file that already carries Version=3 is left byte for byte as it was, including a leading
// comment line, and anna's ComPort=4 is still read.
TEST_F(ProfileTest, CurrentVersionIsKeptAsItStands) {
  const std::string text = "; kept\n[Tessaran]\nVersion=3\n[anna]\nComPort=4\n";
  WriteFile(text);
  PrivateProfile profile(path_);
  GetProfileUser(profile, "anna");
  EXPECT_EQ(ReadFile(), text);
  EXPECT_EQ(LoadUserSettings(profile, "anna").ComPort, 4);
}

// The user name is used as the section name up to 63 characters. A 64-character name or an empty
// one falls back to the fixed section ZIR_DefaultUser.
TEST_F(ProfileTest, SectionNameFallsBackWhenTheUserNameDoesNotFit) {
  PrivateProfile profile(path_);
  const std::string longest(63, 'u');
  EXPECT_EQ(GetProfileUser(profile, longest), longest);
  EXPECT_EQ(GetProfileUser(profile, std::string(64, 'u')), "ZIR_DefaultUser");
  EXPECT_EQ(GetProfileUser(profile, ""), "ZIR_DefaultUser");
}

// The expected file at the end shows the layout. The stamp comes first, then sections in the order
// they were first written (ben before anna). Each section has the same six keys in a fixed order.
TEST_F(ProfileTest, SavedSettingsComeBackAndOtherUsersStay) {
  PrivateProfile profile(path_);
  GetProfileUser(profile, "anna");
  // The braced values follow the field order that the loads below check: Advanced, ComPort, Rack,
  // Slot, DATPath, EMFDir.
  SaveUserSettings(profile, "ben", {0, 2, 1, 9, "/srv/rel/ben.dat", "/srv/rel"});
  UserSettings anna{0, 3, 7, 5, "/home/anna/fw/firmware.dat", "/home/anna/fw emf"};
  SaveUserSettings(profile, "anna", anna);
  anna.ComPort = 8;
  SaveUserSettings(profile, "anna", anna);  // replaces, never duplicates

  // Loading "ANNA" finds the section that was written as "anna".
  const UserSettings back = LoadUserSettings(profile, "ANNA");  // names ignore case
  EXPECT_EQ(back.Advanced, 0);
  EXPECT_EQ(back.ComPort, 8);
  EXPECT_EQ(back.Rack, 7);
  EXPECT_EQ(back.Slot, 5);
  EXPECT_EQ(back.DATPath, "/home/anna/fw/firmware.dat");
  // A value with a space is written without quotes and comes back whole.
  EXPECT_EQ(back.EMFDir, "/home/anna/fw emf");
  EXPECT_EQ(LoadUserSettings(profile, "ben").DATPath, "/srv/rel/ben.dat");
  EXPECT_EQ(ReadFile(),
            "[Tessaran]\nVersion=3\n"
            "[ben]\nAdvanced=0\nComPort=2\nRack=1\nSlot=9\nDATPath=/srv/rel/ben.dat\nEMFDir=/srv/rel\n"
            "[anna]\nAdvanced=0\nComPort=8\nRack=7\nSlot=5\nDATPath=/home/anna/fw/firmware.dat\n"
            "EMFDir=/home/anna/fw emf\n");
}

// The file mixes CRLF and LF endings, spaces around keys and values, a quoted value, an empty
// value, a number too large for 32 bits and a line without '='.
TEST_F(ProfileTest, ValuesAreReadLikeThePrivateProfileServices) {
  WriteFile("[s]\r\n a = 12abc \r\nb=-5\nc=abc\nd=\"/quoted path\"\ne=\nf=99999999999\nno equals\n"
            "[other]\ng=1\n");
  const PrivateProfile profile(path_);
  // Each case gives the expected GetInt result (default 77) and GetString result (default
  // "fallback"). " a = 12abc " trims to "12abc", and GetInt takes its leading 12. "c" is present
  // but not numeric, so it gives 0, not 77. The quotes around d are stripped. 99999999999
  // saturates to INT32_MAX. "A" matches a by ignoring case. g exists only in [other], so section s
  // gives the defaults.
  const struct { const char* key; int32_t number; const char* text; } cases[] = {
      {"a", 12, "12abc"},     {"A", 12, "12abc"},   {"b", -5, "-5"},
      {"c", 0, "abc"},        {"d", 0, "/quoted path"}, {"e", 0, ""},
      {"f", INT32_MAX, "99999999999"}, {"g", 77, "fallback"}, {"missing", 77, "fallback"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(profile.GetInt("s", c.key, 77), c.number);
    EXPECT_EQ(profile.GetString("s", c.key, "fallback"), c.text);
  }
  // A path with no file reads as empty, so each lookup returns its default.
  EXPECT_EQ(PrivateProfile(dir_ + "/absent.INI").GetInt("s", "a", 5), 5);
}

// A write that succeeds stores the value. A value containing a newline is refused with false, and
// the earlier value remains.
TEST_F(ProfileTest, WritesReplaceTheWholeFileAndRefuseWhatCannotBeReadBack) {
  PrivateProfile profile(path_);
  ASSERT_TRUE(profile.WriteString("s", "DATPath", "/a/b.dat"));
  EXPECT_FALSE(profile.WriteString("s", "DATPath", "/a/line\nbreak.dat"));
  EXPECT_EQ(profile.GetString("s", "DATPath", ""), "/a/b.dat");
  // Only the profile itself is left in the directory: no temporary file.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 1);
  // The parent directories do not exist, so the write cannot create the file and must return
  // false.
  PrivateProfile nowhere(dir_ + "/no/such/dir/tessaran.INI");
  EXPECT_FALSE(nowhere.WriteInt("s", "k", 1));
}

// The program's start-up and close on the profile path: the section, the
// loaded settings (the defaults are expected), the save, and a write that
// must be refused. True if all came out as for a path that holds no profile.
bool StartAndCloseFindNoProfile(const std::string& path) {
  // The checks below expect every call to behave as if no profile existed. The section is still
  // the user's own name, the load gives the defaults, WriteInt and Delete both return false, and
  // the save of ComPort 3 leaves a later load at 0.
  PrivateProfile profile(path);
  const std::string section = GetProfileUser(profile, "anna");
  const UserSettings s = LoadUserSettings(profile, section);
  SaveUserSettings(profile, section, {0, 3, 1, 2, "/srv/rel/a.dat", "/srv/rel"});
  return section == "anna" && s.Advanced == 1 && s.ComPort == 0 && s.DATPath.empty() &&
         !profile.WriteInt("anna", "ComPort", 3) && !profile.Delete() &&
         LoadUserSettings(profile, section).ComPort == 0;
}

// Runs StartAndCloseFindNoProfile in a child process that must end within
// seconds (and, outside sanitizer builds, within 1 GiB of memory), so that a
// profile that blocks or fills the memory fails the test instead of hanging
// the machine.
[[noreturn]] void StartAndCloseBounded(const std::string& path) {
  ::alarm(10);
#if !defined(__SANITIZE_ADDRESS__)
  // Soft and hard address-space limits are both 1 << 30 bytes (1 GiB), so a runaway allocation
  // fails inside the child.
  const rlimit limit{rlim_t{1} << 30, rlim_t{1} << 30};
  ::setrlimit(RLIMIT_AS, &limit);
#endif
  // _Exit ends the child at once, without destructors or atexit handlers. Its code, 0 when every
  // check held, is what EXPECT_EXIT inspects.
  std::_Exit(StartAndCloseFindNoProfile(path) ? 0 : 1);
}

// Each case puts a non-profile at path_, runs start-up and close in a child, then checks that the
// object is untouched and that the directory count did not change.
TEST_F(ProfileTest, AnythingButARegularFileIsNoProfileAndIsLeftAlone) {
  const std::string elsewhere = dir_ + "/elsewhere";
  const struct {
    const char* name;
    std::function<void(const std::string& path)> make;
    // After the run, the predicate inspects the path. symlink_status looks at the entry itself, so
    // replacing a directory or fifo with a file fails the check.
    std::function<bool(const std::string& path)> unchanged;
  } cases[] = {
      {"Directory", [](auto& p) { fs::create_directory(p); },
       [](auto& p) { return fs::is_directory(fs::symlink_status(p)) && fs::is_empty(p); }},
      {"LinkToADirectory",
       [&](auto& p) {
         // The link's target lives in the same directory, so it is counted in `before` too.
         fs::create_directory(elsewhere);
         fs::create_symlink(elsewhere, p);
       },
       [&](auto& p) {
         // The link must still point at elsewhere, and elsewhere must still be empty, so nothing
         // was written through the link.
         return fs::is_symlink(p) && fs::read_symlink(p) == elsewhere && fs::is_empty(elsewhere);
       }},
      {"Fifo", [](auto& p) { ::mkfifo(p.c_str(), 0600); },
       [](auto& p) { return fs::is_fifo(fs::symlink_status(p)); }},
      {"LinkToDevZero", [](auto& p) { fs::create_symlink("/dev/zero", p); },
       [](auto& p) { return fs::is_symlink(p) && fs::read_symlink(p) == "/dev/zero"; }},
      {"DanglingLink", [&](auto& p) { fs::create_symlink(elsewhere, p); },
       [&](auto& p) {
         // The link must still dangle; a write through it would have created elsewhere.
         return fs::is_symlink(p) && fs::read_symlink(p) == elsewhere && !fs::exists(elsewhere);
       }},
      {"FileTooLargeForAProfile",
       [](auto& p) {
         // 2 << 20 is 2097152 semicolons. With its Version=2 stamp, the file would be cut down to
         // the stamp if it were read as a profile, so its unchanged size shows it was not.
         std::ofstream(p, std::ios::binary)
             << "[Tessaran]\nVersion=2\n" << std::string(2 << 20, ';') << "\n";
       },
       [](auto& p) { return fs::is_regular_file(fs::symlink_status(p)) && fs::file_size(p) > (2u << 20); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The directory is rebuilt for each case, so the previous case's objects are gone.
    fs::remove_all(dir_);
    fs::create_directory(dir_);
    c.make(path_);
    // Counts entries after make, for example 1 for a fifo and 2 for LinkToADirectory.
    const auto before = std::distance(fs::directory_iterator(dir_), fs::directory_iterator());

    // Running in a death-test child lets the alarm and the memory limit end a run that blocks on
    // the fifo or reads /dev/zero without end.
    EXPECT_EXIT(StartAndCloseBounded(path_), ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(c.unchanged(path_));
    // Nothing was created beside it either.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), before);
  }
}

// A symlink to a regular file counts as a profile. Reads go through it, and writes change the
// target while path_ stays a link.
TEST_F(ProfileTest, LinkToARegularFileIsReadThroughAndKeptOnEveryWrite) {
  const std::string file = dir_ + "/kept-elsewhere.INI";
  std::ofstream(file, std::ios::binary) << "[Tessaran]\nVersion=3\n[anna]\nComPort=4\n";
  fs::create_symlink(file, path_);
  PrivateProfile profile(path_);
  EXPECT_EQ(GetProfileUser(profile, "anna"), "anna");
  EXPECT_EQ(LoadUserSettings(profile, "anna").ComPort, 4);

  // After the save, path_ must still be a link. A separate PrivateProfile opened on the target
  // path must read ComPort 6.
  SaveUserSettings(profile, "anna", {1, 6, 0, 0, "/a.dat", "/"});
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_EQ(LoadUserSettings(PrivateProfile(file), "anna").ComPort, 6);

  // An outdated profile behind the link: the file is emptied and stamped,
  // the link stays.
  std::ofstream(file, std::ios::binary) << "[Tessaran]\nVersion=2\n[anna]\nComPort=4\n";
  // The outdated target is reset to the stamp alone, and ReadFile sees this through the link.
  GetProfileUser(profile, "anna");
  EXPECT_TRUE(fs::is_symlink(path_));
  EXPECT_EQ(ReadFile(), "[Tessaran]\nVersion=3\n");
  // Two entries remain, the link and its target; a leftover temporary file from the replacing
  // write would make three.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
}

// An absolute XDG_CONFIG_HOME is joined with the name plus ".INI". A relative one is ignored, and
// $HOME/.config is used instead. The variable is restored at the end because the environment is
// process-wide.
TEST_F(ProfileTest, FileLivesInTheConfigHome) {
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  // The value is copied before setenv, which may overwrite the storage that getenv's pointer
  // refers to.
  const std::string restore = saved ? saved : "";
  ::setenv("XDG_CONFIG_HOME", "/cfg", 1);
  EXPECT_EQ(ProfileFilePath("tessaran"), "/cfg/tessaran.INI");
  ::setenv("XDG_CONFIG_HOME", "relative", 1);
  EXPECT_EQ(ProfileFilePath("tessaran"), std::string(std::getenv("HOME")) + "/.config/tessaran.INI");
  if (saved) ::setenv("XDG_CONFIG_HOME", restore.c_str(), 1); else ::unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
}  // namespace ui
