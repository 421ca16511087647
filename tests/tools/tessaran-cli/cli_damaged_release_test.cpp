// Releases damaged in ways only a walk over every record finds are refused by
// `check` and by `update` before a single request reaches the target, so the
// target is never erased; the refusal names the file and the record.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "cli_process.h"
#include "exit_codes.h"
#include "release_writer.h"
#include "sim_session.h"
#include "zvpsim/simulator.h"

namespace cli_test {
namespace {

using ::testing::HasSubstr;

constexpr int kPort = 7;
constexpr const char* kMissingEmfText = "EMF FILE ERROR\n\nThis directory does not contain all the\n";

class CliDamagedReleaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tessaran-damaged-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Two files of 20 records (200-byte data records) for the stand-in target.
  void MakeRelease(std::vector<std::pair<int32_t, releasegen::EmfFault>> faults) {
    releasegen::ReleasePlan plan;
    plan.outDir = dir_;
    plan.emfCount = 2;
    plan.recordCount = 20;
    plan.recordSizes = {200};
    plan.dat.target = "ZVPSIM";
    plan.faults = std::move(faults);
    std::string error;
    ASSERT_EQ(releasegen::WriteRelease(plan, error), 0) << error;
  }
  std::string Dat() const { return dir_ + "/firmware.dat"; }

  std::string dir_;
  engine_test::SimSession sim_{kPort};
};

TEST_F(CliDamagedReleaseTest, RefusedBeforeAnyRequestWithTheFileAndRecordNamed) {
  const struct {
    const char* name;
    std::pair<int32_t, releasegen::EmfFault> fault;
    std::string detail;  // after the release directory
  } cases[] = {
      {"end record past the end of the last file", {2, releasegen::EmfFault::EndPastEof},
       "/image2.emf: record 20 runs past the end of the file (type 0x8A, length 8, at byte 3615), which "
       "has 3619 bytes"},
      {"identification record in the middle", {1, releasegen::EmfFault::SecondId},
       "/image1.emf: record 11 is a second identification record (type 0x88, length 12, at byte 1815)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MakeRelease({c.fault});
    ProcessOutcome o = RunCli({"check", "--dat", Dat()});
    EXPECT_EQ(o.exitCode, cli::kExitCheckFailed);
    EXPECT_THAT(o.err, HasSubstr(std::string(kMissingEmfText)));
    EXPECT_THAT(o.err, HasSubstr("contains all the required files.\n\n" + dir_ + c.detail + "\n"));
    o = RunCli({"check", "--dat", Dat(), "--json"});
    EXPECT_THAT(o.out, HasSubstr("\"detail\":\"" + dir_ + c.detail + "\""));

    ASSERT_EQ(sim_.Start(zvpsim::Scenario{}), "");
    o = RunCli({"update", "--dat", Dat(), "--port", std::to_string(kPort)});
    EXPECT_EQ(o.exitCode, cli::kExitBadRelease);
    EXPECT_THAT(o.err, HasSubstr(dir_ + c.detail));
    sim_->Stop();
    // Not even an attach: nothing was erased or stored.
    EXPECT_TRUE(sim_->Trace().empty());
    EXPECT_EQ(sim_->State().cpuFlash.erases, 0);
    sim_.Reset();
  }
}

// The fixed refusal texts are followed by a line that names the file and
// what is wrong with it.
TEST_F(CliDamagedReleaseTest, MissingOrWrongFilesAreNamedWithWhatIsWrong) {
  MakeRelease({});
  std::filesystem::create_directory(dir_ + "/folder.dat");
  {
    std::ofstream(dir_ + "/notes.dat") << "hello\n";
  }
  const struct {
    const char* name;
    std::function<void()> damage;
    std::string dat;
    std::string text;
    std::string detail;
  } cases[] = {
      {"DAT file missing", [] {}, dir_ + "/missing.dat", "This is an invalid firmware DAT file.",
       dir_ + "/missing.dat: not found"},
      {"DAT name is a directory", [] {}, dir_ + "/folder.dat", "This is an invalid firmware DAT file.",
       dir_ + "/folder.dat: not a file (a directory)"},
      {"not a DAT file", [] {}, dir_ + "/notes.dat", "This is an invalid firmware DAT file.",
       dir_ + "/notes.dat: not the DAT file of a release"},
      {"EMF file missing", [this] { std::filesystem::remove(dir_ + "/image2.emf"); }, Dat(),
       "EMF FILE ERROR", dir_ + "/image2.emf: not found"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.damage();
    const ProcessOutcome o = RunCli({"check", "--dat", c.dat});
    EXPECT_EQ(o.exitCode, cli::kExitCheckFailed);
    EXPECT_THAT(o.err, HasSubstr(c.text));
    EXPECT_THAT(o.err, HasSubstr(c.detail));
  }
}

// `cd release && tessaran-cli check --dat firmware.dat`
TEST_F(CliDamagedReleaseTest, BareDatNameIsLookedUpInTheCurrentDirectory) {
  MakeRelease({});
  const std::filesystem::path before = std::filesystem::current_path();
  std::filesystem::current_path(dir_);
  const ProcessOutcome o = RunCli({"check", "--dat", "firmware.dat"});
  std::filesystem::current_path(before);
  EXPECT_EQ(o.exitCode, cli::kExitOk) << o.err;
  EXPECT_THAT(o.out, HasSubstr("EMF dir: .\n"));
  EXPECT_THAT(o.out, HasSubstr("Total:   40 records,"));
}

}  // namespace
}  // namespace cli_test
