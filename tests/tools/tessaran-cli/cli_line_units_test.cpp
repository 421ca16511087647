// The pieces of a whole line's run: the command line and plan file that
// name the targets, the lanes they make, the arguments of each target's
// process, the exchange of questions and answers with it, and the summary.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "cli_options.h"
#include "exit_codes.h"
#include "lane_prompts.h"
#include "line_board.h"
#include "line_plan.h"
#include "line_view.h"
#include "plan_file.h"

namespace cli {
namespace {

// Parses into a fresh Options and, on a nonzero exit code, records a non-fatal failure that shows
// the parser's message; the Options are returned either way, so a case can go on to check them.
Options Parsed(const std::vector<std::string>& args) {
  Options o;
  const ParseOutcome outcome = ParseOptions(args, o);
  EXPECT_EQ(outcome.exitCode, 0) << outcome.message;
  return o;
}

// One --port alone is not a line, while two ports or any --ports is a line, even one like COM5
// that names a single port. Ports keep their command-line order: --port 9 then --ports 2-3 gives
// 9, 2, 3. The "COM" prefix is dropped, so COM1 becomes 1, and a range such as 1-3 is filled in.
TEST(LineOptions, PortsMakeALineInTheOrderGiven) {
  const struct {
    std::vector<std::string> args;
    std::vector<int32_t> ports;
    bool line;
  } cases[] = {
      {{"update", "--dat", "f.dat", "--port", "3"}, {3}, false},
      {{"update", "--dat", "f.dat", "--port", "3", "--port", "COM1"}, {3, 1}, true},
      {{"update", "--dat", "f.dat", "--ports", "1-3,7"}, {1, 2, 3, 7}, true},
      {{"update", "--dat", "f.dat", "--ports", "COM5"}, {5}, true},
      {{"update", "--dat", "f.dat", "--port", "9", "--ports", "2-3"}, {9, 2, 3}, true},
  };
  for (const auto& c : cases) {
    // Failures are labelled with each case's last argument, which holds its port text.
    SCOPED_TRACE(c.args.back());
    const Options o = Parsed(c.args);
    std::vector<int32_t> ports;
    // Only the number of each PortChoice is compared; whatever else a choice holds is not checked
    // here.
    for (const PortChoice& p : o.ports) ports.push_back(p.number);
    EXPECT_EQ(ports, c.ports);
    EXPECT_EQ(IsLine(o), c.line);
  }
  // A plan by itself makes the options a line, and parsing it does not ask for --dat.
  EXPECT_TRUE(IsLine(Parsed({"update", "--plan", "line.toml"}))) << "no --dat needed with a plan";
  EXPECT_EQ(Parsed({"update", "--dat", "f.dat", "--ports", "1-2", "--jobs", "1"}).jobs, 1);
}

// A reversed range (4-2), a number above 255 and an empty list item all give the same bad-value
// message. --jobs 0 is a bad value. --jobs and --stop-on-failure with a single port are usage
// errors, and so is --ports without --dat.
TEST(LineOptions, BadLineOptionsAreRefused) {
  const struct {
    std::vector<std::string> args;
    int exitCode;
    const char* message;
  } cases[] = {
      {{"update", "--dat", "f.dat", "--ports", "4-2"}, kExitBadValue, "--ports: COM numbers 1 to 255"},
      {{"update", "--dat", "f.dat", "--ports", "1-300"}, kExitBadValue, "--ports: COM numbers 1 to 255"},
      {{"update", "--dat", "f.dat", "--ports", "1,,2"}, kExitBadValue, "--ports: COM numbers 1 to 255"},
      {{"update", "--dat", "f.dat", "--ports", "1-2", "--jobs", "0"}, kExitBadValue, "--jobs: how many ports at once"},
      {{"update", "--dat", "f.dat", "--port", "1", "--jobs", "2"}, kExitUsage, "--jobs: only for a line"},
      {{"update", "--dat", "f.dat", "--stop-on-failure"}, kExitUsage, "--stop-on-failure: only for a line"},
      {{"update", "--ports", "1-2"}, kExitUsage, "--dat FILE is required"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    Options o;
    const ParseOutcome outcome = ParseOptions(c.args, o);
    EXPECT_EQ(outcome.exitCode, c.exitCode);
    // rfind at position 0 matches only at the start of the text, so each expected message only has
    // to be a prefix and the parser may add detail after it.
    EXPECT_EQ(outcome.message.rfind(c.message, 0), 0u) << outcome.message;
  }
}

class PlanFileTest : public ::testing::Test {
 protected:
  // mkdtemp replaces the XXXXXX in place and makes a unique folder; if it fails, dir_ stays empty.
  PlanFileTest() {
    char pattern[] = "/tmp/tessaran-plan-XXXXXX";
    if (::mkdtemp(pattern) != nullptr) dir_ = pattern;
  }
  ~PlanFileTest() override {
    std::error_code ec;
    // The error_code overload of remove_all reports failure through ec instead of throwing from a
    // destructor.
    std::filesystem::remove_all(dir_, ec);
  }
  // Each call overwrites the same line.toml, so every case reuses one path. The temporary ofstream
  // is flushed and closed at the end of the statement, before the plan is read.
  std::string Write(const std::string& text) {
    const std::string path = dir_ + "/line.toml";
    std::ofstream(path) << text;
    return path;
  }
  std::string dir_;
};

TEST_F(PlanFileTest, ErrorsNameTheFileAndTheLine) {
  const struct {
    const char* text;
    const char* message;  // after "<path>"
  } cases[] = {
      {"dat = \"f.dat\"\n[[target]]\nport = \n", ":3: "},
      {"dat = \"f.dat\"\n[[target]]\nport = 1\ncolour = \"red\"\n", ":4: unknown key: colour"},
      {"dat = \"f.dat\"\n[[target]]\nport = 1\nparity = \"sideways\"\n",
       ":4: parity: not one of the choices: sideways"},
      {"dat = \"f.dat\"\n[[target]]\nport = 0\n", ":3: port: a COM port number from 1 to 255: 0"},
      {"dat = \"f.dat\"\n\n[[target]]\nport = 1\nrack = true\n", ":5: rack: a number or a text in quotes"},
      {"dat = \"f.dat\"\nport = 1\n[[target]]\nport = 2\n", ":2: port: each [[target]] names its own port"},
      {"dat = \"f.dat\"\n[[target]]\nport = 1\n[[target]]\nslot = 3\n", ":4: this target names no port"},
      {"dat = \"f.dat\"\ntarget = 3\n", ":2: target: each target is a [[target]] table"},
      {"[[target]]\nport = 1\n", ":1: this target has no dat: give it here, at the top or with --dat"},
      {"dat = \"f.dat\"\n", ": no [[target]] in the plan"},
      {"dat = 5.5\n[[target]]\nport = 1\n", ":1: dat: a number or a text in quotes"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string path = Write(c.text);
    // An empty base Options means no --dat from the command line, which is why a target without
    // its own dat and with no top-level dat is refused.
    const PlanFileOutcome o = ReadPlanFile(path, Options{});
    EXPECT_EQ(o.exitCode, kExitBadValue);
    EXPECT_EQ(o.message.rfind(path + c.message, 0), 0u) << o.message;
    // On any error the outcome holds no targets, even ones read before the faulty line.
    EXPECT_TRUE(o.targets.empty());
  }
  // A file that cannot be read gets the path followed by a fixed message, with no line number.
  const PlanFileOutcome missing = ReadPlanFile(dir_ + "/absent.toml", Options{});
  EXPECT_EQ(missing.message, dir_ + "/absent.toml: cannot read the plan file");
}

TEST_F(PlanFileTest, TargetsTakeTheTopKeysThenTheirOwnWithPathsFromThePlansFolder) {
  const std::string path = Write(
      "# the line of bench 3\n"
      "dat = \"rel/firmware.dat\"\n"
      "parity = \"odd\"\n"
      "[[target]]\n"
      "port = \"COM2\"\n"
      "[[target]]\n"
      "port = 5\n"
      "rack = 0\n"
      "slot = 3\n"
      "dat = \"/srv/module/firmware.dat\"\n"
      "connect-baud = 9600\n"
      "erase-timeout = 90\n");
  Options base;
  base.stopBitsIndex = 1;  // given on the command line
  const PlanFileOutcome o = ReadPlanFile(path, base);
  ASSERT_EQ(o.exitCode, 0) << o.message;
  ASSERT_EQ(o.targets.size(), 2u);
  const Options& first = o.targets[0].options;
  EXPECT_EQ(o.targets[0].origin, path + ":4");
  EXPECT_EQ(first.port, 2);
  EXPECT_EQ(first.datPath, dir_ + "/rel/firmware.dat");
  // The top-level parity "odd" gives index 1, the same index that --parity odd gives in the
  // argument test below.
  EXPECT_EQ(first.parityIndex, 1);
  EXPECT_EQ(first.stopBitsIndex, 1);
  // The first target names no rack, so rack holds no value; the second target's rack = 0 is a
  // value that is set, which is different from none.
  EXPECT_FALSE(first.rack);
  const Options& second = o.targets[1].options;
  EXPECT_EQ(o.targets[1].origin, path + ":6");
  EXPECT_EQ(second.port, 5);
  EXPECT_EQ(second.rack, 0);
  EXPECT_EQ(second.slot, 3);
  EXPECT_EQ(second.datPath, "/srv/module/firmware.dat");
  // connect-baud is kept as text, "9600", because the same option also takes the word "auto".
  EXPECT_EQ(second.connectBaud, "9600");
  EXPECT_EQ(second.eraseTimeout, 90);
  EXPECT_EQ(second.parityIndex, 1);
}

TEST_F(PlanFileTest, LanesGroupTheTargetsOfAPortAndATargetIsNeverTwiceInALine) {
  const std::string path = Write(
      "dat = \"f.dat\"\n"
      "[[target]]\nport = 5\nrack = 0\nslot = 3\n"
      "[[target]]\nport = 6\n"
      "[[target]]\nport = 5\nrack = 0\nslot = 4\n");
  Options o = Parsed({"update", "--dat", "f.dat", "--port", "7", "--port", "6", "--plan", path});
  LinePlan plan = BuildLinePlan(o);
  EXPECT_EQ(plan.exitCode, kExitUsage);
  EXPECT_EQ(plan.message, "COM6 is in the line twice: --port COM6 and " + path + ":6");

  // Command-line ports come first (COM7), then the plan's targets in file order. Lanes hold target
  // indices grouped by port, in order of each port's first appearance: COM7 {0}, COM5 {1, 3}, COM6
  // {2}.
  o = Parsed({"update", "--dat", "f.dat", "--port", "7", "--plan", path});
  plan = BuildLinePlan(o);
  ASSERT_EQ(plan.exitCode, 0) << plan.message;
  std::vector<std::string> labels;
  for (const PlannedTarget& t : plan.targets) labels.push_back(TargetLabel(t.options));
  EXPECT_EQ(labels, (std::vector<std::string>{"COM7", "COM5 rack 0 slot 3", "COM6", "COM5 rack 0 slot 4"}));
  EXPECT_EQ(plan.lanes, (std::vector<std::vector<std::size_t>>{{0}, {1, 3}, {2}}));
  // The label's spaces become hyphens and ".json" is added, so "COM5 rack 0 slot 3" becomes
  // "COM5-rack-0-slot-3.json".
  EXPECT_EQ(ReportFileName(plan.targets[1].options), "COM5-rack-0-slot-3.json");
}

// The child's argv starts with "update --lane", then the settings in a fixed order, then --report
// with the given path. --password-file and --yes are not passed on, and -v is passed as --verbose.
TEST(LineArguments, EachTargetsProcessGetsItsSettingsAndNeverAPassword) {
  Options o = Parsed({"update", "--dat", "rel/f.dat", "--emf-dir", "imgs", "--port", "/dev/null", "--rack", "1",
                      "--slot", "4", "--connect-baud", "auto", "--update-baud", "38400", "--parity", "even",
                      "--stop-bits", "2", "--mtt", "7", "--t1", "12", "--erase-timeout", "30",
                      "--verify-timeout", "40", "--password-file", "pw", "--yes", "-v"});
  EXPECT_EQ(LaneArguments(o, "reports/COM1.json"),
            (std::vector<std::string>{"update", "--lane", "--dat", "rel/f.dat", "--emf-dir", "imgs", "--port",
                                      "/dev/null", "--rack", "1", "--slot", "4", "--connect-baud", "auto",
                                      "--update-baud", "38400", "--parity", "even", "--stop-bits", "2",
                                      "--mtt", "7", "--t1", "12", "--erase-timeout", "30", "--verify-timeout",
                                      "40", "--report", "reports/COM1.json", "--verbose"}));
  o = Parsed({"update", "--dat", "f.dat", "--port", "COM3", "-q"});
  // With -q and an empty report path, neither a quiet flag nor --report is passed, and COM3 is
  // passed as the bare number 3.
  EXPECT_EQ(LaneArguments(o, ""), (std::vector<std::string>{"update", "--lane", "--dat", "f.dat", "--port", "3"}));
  // What the process gets parses back to the same target.
  std::vector<std::string> back = LaneArguments(Parsed({"update", "--dat", "f.dat", "--port", "4", "--parity", "odd"}), "");
  // Parsing the child's own argv gives lane set and the same port and parity, so the target
  // survives the trip.
  const Options lane = Parsed(back);
  EXPECT_TRUE(lane.lane);
  EXPECT_EQ(lane.port, 4);
  EXPECT_EQ(lane.parityIndex, 1);
}

// Both ends of the exchange of questions, on a real pipe.
class LanePromptsTest : public ::testing::Test {
 protected:
  // The test writes answers into answers_[1], and LanePrompts reads them from answers_[0]. events_
  // is an anonymous temporary file that collects what LanePrompts writes.
  LanePromptsTest() {
    EXPECT_EQ(::pipe(answers_), 0);
    events_ = std::tmpfile();
  }
  ~LanePromptsTest() override {
    ::close(answers_[0]);
    // A test that closes the write end early sets it to -1, so it is not closed a second time
    // here.
    if (answers_[1] >= 0) ::close(answers_[1]);
    std::fclose(events_);
  }
  // The whole line must go out in one write; a short write fails the test.
  void Send(const std::string& line) { ASSERT_EQ(::write(answers_[1], line.data(), line.size()), static_cast<ssize_t>(line.size())); }
  // Rewinds and reads back every event written so far, without truncating the file.
  std::string Events() {
    std::rewind(events_);
    std::string text;
    for (int c = std::fgetc(events_); c != EOF; c = std::fgetc(events_)) text += static_cast<char>(c);
    return text;
  }
  int answers_[2] = {-1, -1};
  FILE* events_ = nullptr;
};

// Each Yes/No box writes one ask-question event and then reads one answer line. That line carries
// the answer, whether the question was shown, and a note. Because answers are sent before Answer
// is called, the pipe buffers them and nothing blocks. An OK box returns Ok without writing or
// reading anything, so the events hold exactly two questions. The newlines in the text are escaped
// as \n.
TEST_F(LanePromptsTest, QuestionsGoOutAsEventsAndAnswersComeBack) {
  LanePrompts prompts(events_, answers_[0]);
  const engine::MessageBoxRequest box{"CPU STATE MISMATCH\n\nCurrent CPU State: RUN/ENABLED", "Error",
                                      engine::MessageBoxButtons::YesNo};
  Send(QuestionAnswerLine(engine::MessageBoxAnswer::Yes, true, ""));
  EXPECT_EQ(prompts.Answer(box), engine::MessageBoxAnswer::Yes);
  EXPECT_TRUE(prompts.LastQuestionShown());
  Send(QuestionAnswerLine(engine::MessageBoxAnswer::No, false, "No terminal to ask on"));
  EXPECT_EQ(prompts.Answer(box), engine::MessageBoxAnswer::No);
  EXPECT_FALSE(prompts.LastQuestionShown());
  EXPECT_EQ(prompts.AnswerNote(), "No terminal to ask on");
  // OK boxes are not asked.
  EXPECT_EQ(prompts.Answer({"power-cycle", "Error", engine::MessageBoxButtons::Ok}), engine::MessageBoxAnswer::Ok);
  const std::string question =
      "{\"event\":\"ask-question\",\"caption\":\"Error\",\"text\":\"CPU STATE MISMATCH\\n\\nCurrent CPU State: "
      "RUN/ENABLED\",\"buttons\":\"yes/no\"}\n";
  EXPECT_EQ(Events(), question + question);
}

TEST_F(LanePromptsTest, APasswordTravelsExactlyAndAGoneLineMeansNo) {
  LanePrompts prompts(events_, answers_[0]);
  // A 6-byte password with 0xFF, a quote and a backslash, built with an explicit length. It
  // travels as the hex of each byte (53 33 ff 22 5c 78), so it needs no escaping and no valid
  // UTF-8.
  const std::string password("S3\xff\"\\x", 6);
  std::string line = PasswordAnswerLine(password, "");
  EXPECT_EQ(line, "{\"passwordHex\":\"5333ff225c78\",\"note\":\"\"}\n");
  Send(line);
  EXPECT_EQ(prompts.Password(), password);
  // A missing password (nullopt) travels together with a note that explains why.
  Send(PasswordAnswerLine(std::nullopt, "The target refused the password from the password file."));
  EXPECT_EQ(prompts.Password(), std::nullopt);
  EXPECT_EQ(prompts.PasswordNote(), "The target refused the password from the password file.");
  EXPECT_EQ(Events(), "{\"event\":\"ask-password\"}\n{\"event\":\"ask-password\"}\n");
  ::close(answers_[1]);
  answers_[1] = -1;
  EXPECT_EQ(prompts.Answer({"?", "Error", engine::MessageBoxButtons::YesNo}), engine::MessageBoxAnswer::No);
  EXPECT_EQ(prompts.Password(), std::nullopt);
}

// Start and end times are set only for Succeeded or Failed: the start is 100 s after the clock's
// epoch and the end comes `seconds` later, so the time shown is exactly `seconds`. Other phases
// have no times.
TargetBoard Board(const char* label, TargetPhase phase, int32_t result, std::optional<int32_t> major,
                  std::optional<int32_t> minor, int seconds) {
  TargetBoard b;
  b.label = label;
  b.origin = std::string("--ports ") + label;
  b.phase = phase;
  b.result = result;
  b.major = major;
  b.minor = minor;
  if (phase == TargetPhase::Succeeded || phase == TargetPhase::Failed) {
    b.started = TargetBoard::Clock::time_point(std::chrono::seconds(100));
    b.ended = b.started + std::chrono::seconds(seconds);
  }
  return b;
}

// In the second case COM3 ended first (after 1 s with 21) and COM2 later (after 9 s with 22), yet
// the status is 22 and firstFailed is 1, because plan order decides. A target that never started
// counts as failed and gives status 2.
TEST(LineSummary, ExitStatusIsTheFirstFailureInPlanOrder) {
  const struct {
    const char* name;
    std::vector<TargetBoard> boards;
    int exitStatus;
    std::optional<std::size_t> firstFailed;
  } cases[] = {
      {"all succeeded",
       {Board("COM1", TargetPhase::Succeeded, 0, {}, {}, 4), Board("COM2", TargetPhase::Succeeded, 0, {}, {}, 4)},
       0, std::nullopt},
      {"two failed, the later one first in time",
       {Board("COM1", TargetPhase::Succeeded, 0, {}, {}, 4), Board("COM2", TargetPhase::Failed, 22, 19, 253, 9),
        Board("COM3", TargetPhase::Failed, 21, 19, 254, 1)},
       22, 1},
      {"aborted before some started",
       {Board("COM1", TargetPhase::Succeeded, 0, {}, {}, 4), Board("COM2", TargetPhase::NotStarted, 0, {}, {}, 0)},
       2, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The second argument is a note that goes into the summary; it is empty in these cases.
    const LineSummary s = SummarizeLine(c.boards, "");
    EXPECT_EQ(s.exitStatus, c.exitStatus);
    EXPECT_EQ(s.firstFailed, c.firstFailed);
  }
}

// The Target column is as wide as the longest label plus two spaces. 75 s shows as 1:15 and 4 s as
// 0:04. A missing major or minor shows as ---, and a target that never started shows - for its
// time. The note comes before the exit-status line, which names both the label and the origin of
// the target.
TEST(LineSummary, TableNamesEachTargetAndWhereTheExitStatusComesFrom) {
  const std::vector<TargetBoard> boards = {
      Board("COM1", TargetPhase::Succeeded, 0, {}, {}, 4),
      Board("COM5 rack 0 slot 3", TargetPhase::Failed, 22, 19, 253, 75),
      Board("COM6", TargetPhase::NotStarted, 0, {}, {}, 0),
  };
  EXPECT_EQ(SummaryTable(boards, SummarizeLine(boards, "--stop-on-failure: stopped.")),
            "Target              Result        Major  Minor  Time\n"
            "COM1                0 succeeded   ---    ---    0:04\n"
            "COM5 rack 0 slot 3  22 failed     19     253    1:15\n"
            "COM6                not started   ---    ---    -\n"
            "--stop-on-failure: stopped.\n"
            "Exit status 22: from COM5 rack 0 slot 3 (--ports COM5 rack 0 slot 3), the first target in plan "
            "order that failed.\n");
  const std::vector<TargetBoard> good = {Board("COM1", TargetPhase::Succeeded, 0, {}, {}, 4)};
  EXPECT_EQ(SummaryTable(good, SummarizeLine(good, "")),
            "Target  Result        Major  Minor  Time\n"
            "COM1    0 succeeded   ---    ---    0:04\n"
            "All 1 targets succeeded.\n");
}

// The second argument is the label width, and two spaces follow it: "COM2" at width 6 is followed
// by four spaces. The bar has 20 cells of 5% each: 1 of 4 records is 25%, or 5 '#'. A succeeded
// target shows a full bar and 100% even with no records counted, and a failed one shows its result
// next to the word.
TEST(LineView, RowsShowPortPhaseBarAndPercent) {
  TargetBoard waiting = Board("COM2", TargetPhase::Waiting, 0, {}, {}, 0);
  EXPECT_EQ(TargetRow(waiting, 6), "COM2    waiting     [....................]   0%             -  --:-- left");
  TargetBoard failed = Board("COM3", TargetPhase::Failed, 21, 19, 254, 2);
  failed.records = 1;
  failed.totalRecords = 4;
  EXPECT_EQ(TargetRow(failed, 4), "COM3  failed 21   [#####...............]  25%             -  --:-- left");
  TargetBoard done = Board("COM1", TargetPhase::Succeeded, 0, {}, {}, 2);
  EXPECT_EQ(TargetRow(done, 4), "COM1  done        [####################] 100%             -  --:-- left");
}

}  // namespace
}  // namespace cli
