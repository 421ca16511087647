// Each service request through libzvp, and its effect on the target's state.
#include <chrono>
#include <cstring>
#include <string>

#include "sim_fixture.h"

namespace zvpsim::testing {
namespace {

// Builds a string from the bytes at `from` up to the first zero byte.
std::string TextOf(const Bytes& b, std::size_t from = 0) {
  return std::string(reinterpret_cast<const char*>(b.data() + from));
}

// Template 2 carries the requested level at byte 19 and the password from byte 20, cut to 7 bytes.
// A shorter password leaves the remaining bytes as the template set them.
Mailbox Privilege(uint8_t level, const std::string& password) {
  return Request(2, [&](Mailbox& m) {
    m[19] = level;
    std::memcpy(m.data() + 20, password.data(), std::min<std::size_t>(password.size(), 7));
  });
}

Mailbox WithByte19(int index, uint8_t value) {
  return Request(index, [&](Mailbox& m) { m[19] = value; });
}

Mailbox Logon() { return Request(3); }
// Logoff is the logon template with byte 19 set to 3.
Mailbox Logoff() { return WithByte19(3, 3); }

// Control info comes back with mailbox type 0x94 at byte 7 and the CPU type in text bytes 8 and 9.
// The CPU state sits in the high nibble of mailbox byte 31, so state 3 reads as 3 after the shift.
TEST_F(SimTest, ControlInfoTellsCpuTypeAndState) {
  Scenario s = QuickScenario();
  s.cpuState = 3;
  s.cpuTypeMajor = 0x10;
  s.cpuTypeMinor = 0x25;
  Start(s);
  Connect();
  Reply r = Exchange('M', Request(4));
  ASSERT_EQ(r.result, 0);
  EXPECT_EQ(r.mailbox[7], 0x94);
  ASSERT_GE(r.text.size(), 10u);
  EXPECT_EQ(r.text[8], 0x10);
  EXPECT_EQ(r.text[9], 0x25);
  EXPECT_EQ(r.mailbox[31] >> 4, 3);
}

TEST_F(SimTest, ProgramNameFollowsTwoBytes) {
  // The reply text is two bytes, then the name, then a zero byte, so an empty name still gives 3
  // bytes.
  for (const std::string name : {"LOGIC-1", ""}) {
    SCOPED_TRACE(name);
    Scenario s = QuickScenario();
    s.programName = name;
    Start(s);
    Connect();
    Reply r = Exchange('M', Request(5));
    ASSERT_EQ(r.result, 0);
    ASSERT_EQ(r.text.size(), 2 + name.size() + 1);
    EXPECT_EQ(TextOf(r.text, 2), name);
    // Closing and resetting before the next pass lets Start create a new simulator on the same
    // port.
    Close();
    sim_.reset();
  }
}

// Each form has its own reply. Text gives type 0x94 with the name in the text. Mailbox gives 0xD4
// with 8 name bytes from byte 18 and a zero at byte 26. Error gives result 2, type 0xD1 and major
// 1.
TEST_F(SimTest, TargetTypeInEachForm) {
  const struct {
    TargetTypeForm form;
    int32_t result;
    uint8_t mailboxType;
  } cases[] = {
      {TargetTypeForm::kText, 0, 0x94},
      {TargetTypeForm::kMailbox, 0, 0xD4},
      {TargetTypeForm::kErrorReply, 2, 0xD1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.form));
    Scenario s = QuickScenario();
    s.targetType = "47QMX619";
    s.targetTypeForm = c.form;
    Start(s);
    Connect();
    Reply r = Exchange('F', Request(9));
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(r.mailbox[7], c.mailboxType);
    if (c.form == TargetTypeForm::kText) {
      EXPECT_EQ(TextOf(r.text), "47QMX619");
    }
    if (c.form == TargetTypeForm::kMailbox) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.mailbox.data() + 18), 8), "47QMX619");
      EXPECT_EQ(r.mailbox[26], 0);
    }
    if (c.form == TargetTypeForm::kErrorReply) {
      EXPECT_EQ(r.major, 1);
    }
    Close();
    sim_.reset();
  }
}

TEST_F(SimTest, PrivilegeIsGrantedByPassword) {
  Scenario s = QuickScenario();
  s.passwords[4] = "SECRET";
  Start(s);
  Connect();
  // With a password only on level 4, an attach opens the session at level 3.
  EXPECT_EQ(sim_->State().privilege, 3) << "open up to the guarded level";
  // A wrong or empty password leaves level 3, and the right one grants 4. Level 255 keeps the
  // current level, and asking for 2 lowers the level with no password. Reply byte 27 always
  // matches State().privilege.
  const struct {
    uint8_t level;
    const char* password;
    uint8_t granted;
  } steps[] = {
      {4, "WRONG", 3}, {4, "", 3}, {4, "SECRET", 4}, {255, "", 4}, {2, "", 2}, {255, "", 2},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(std::to_string(step.level) + " " + step.password);
    Reply r = Exchange('M', Privilege(step.level, step.password));
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.mailbox[27], step.granted);
    EXPECT_EQ(sim_->State().privilege, step.granted);
  }
  ASSERT_EQ(Attach(), 0);
  EXPECT_EQ(sim_->State().privilege, 3) << "a new attach starts a new session";
}

// Request 15 sets the CPU state from byte 19. Before logon it is refused with 5/0xFE and the state
// stays unchanged.
TEST_F(SimTest, PlcStateChangesOnlyInASession) {
  Scenario s = QuickScenario();
  s.cpuState = 0;
  Start(s);
  Connect();
  Reply refused = Exchange('M', WithByte19(15, 2));
  EXPECT_EQ(refused.result, 2);
  EXPECT_EQ(refused.major, 5);
  EXPECT_EQ(refused.minor, 0xFE);
  EXPECT_EQ(sim_->State().cpuState, 0);

  ASSERT_EQ(Exchange('M', Logon()).result, 0);
  EXPECT_TRUE(sim_->State().loggedOn);
  ASSERT_EQ(Exchange('M', WithByte19(15, 2)).result, 0);
  EXPECT_EQ(sim_->State().cpuState, 2);
  ASSERT_EQ(Exchange('M', Logoff()).result, 0);
  EXPECT_FALSE(sim_->State().loggedOn);
  EXPECT_EQ(Exchange('M', WithByte19(15, 9)).result, 2) << "no such state";
}

// Requests 13 and 14 empty fault tables 1 and 2. The CPU leaves state 3 for 2 only once both
// tables are empty.
TEST_F(SimTest, ClearingBothFaultTablesEndsTheFaultState) {
  Scenario s = QuickScenario();
  s.cpuState = 3;
  s.plcFaults = 2;
  s.ioFaults = 1;
  Start(s);
  Connect();
  EXPECT_EQ(Exchange('M', Request(13)).result, 2) << "not logged on";
  ASSERT_EQ(Exchange('M', Logon()).result, 0);
  ASSERT_EQ(Exchange('M', Request(13)).result, 0);
  EXPECT_EQ(sim_->State().plcFaults, 0);
  EXPECT_EQ(sim_->State().cpuState, 3) << "table 2 still holds faults";
  ASSERT_EQ(Exchange('M', Request(14)).result, 0);
  EXPECT_EQ(sim_->State().ioFaults, 0);
  EXPECT_EQ(sim_->State().cpuState, 2);
}

TEST_F(SimTest, ClearTargetLogicTakesItsTimeAndEmptiesTheProgram) {
  Scenario s = QuickScenario();
  s.programName = "LOGIC-1";
  s.clearLogicMs = 300;
  Start(s);
  Connect();
  ASSERT_EQ(Exchange('M', Logon()).result, 0);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(Exchange('M', Request(6)).result, 0);
  // The request returns no sooner than clearLogicMs, 300 ms here.
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
  EXPECT_EQ(sim_->State().programName, "");
  // Text byte 2 is where the name starts, so a zero there shows an empty program name.
  EXPECT_EQ(Exchange('M', Request(5)).text.at(2), 0);
}

// Boot entry (request 8) succeeds in states 2 and 4. States 0 and 6 refuse it with 19/0xF8, except
// for the CPU type 12/0x5C case. A level-4 password leaves the session at level 3, which refuses
// it with 2/0xFD. FLASH request 10 fails with major 1 before the attempt, and afterwards gets the
// same result as the boot entry.
TEST_F(SimTest, BootEntryNeedsAStoppedCpuAndWritePrivilege) {
  const struct {
    const char* name;
    uint8_t cpuState, typeMajor, typeMinor;
    const char* password4;
    int32_t result;
    uint8_t major, minor;
  } cases[] = {
      {"stopped", 2, 0, 0, "", 0, 0, 0},
      {"running", 0, 0, 0, "", 2, 19, 0xF8},
      {"I/O enabled", 6, 0, 0, "", 2, 19, 0xF8},
      {"halted", 4, 0, 0, "", 0, 0, 0},
      {"running, any-state family", 0, 12, 0x5C, "", 0, 0, 0},
      {"level-4 password", 2, 0, 0, "SECRET", 2, 2, 0xFD},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scenario s = QuickScenario();
    s.cpuState = c.cpuState;
    s.cpuTypeMajor = c.typeMajor;
    s.cpuTypeMinor = c.typeMinor;
    s.passwords[4] = c.password4;
    Start(s);
    Connect();
    Reply flashBefore = Exchange('F', Request(10));
    EXPECT_EQ(flashBefore.result, 2) << "FLASH requests wait for boot mode";
    EXPECT_EQ(flashBefore.major, 1);
    Reply boot = Exchange('M', Request(8));
    EXPECT_EQ(boot.result, c.result);
    EXPECT_EQ(boot.major, c.major);
    EXPECT_EQ(boot.minor, c.minor);
    if (boot.result == 0) {
      EXPECT_EQ(boot.mailbox[20], 0) << "boot status";
    }
    EXPECT_EQ(sim_->State().cpuFlash.bootMode, c.result == 0);
    EXPECT_EQ(Exchange('F', Request(10)).result, c.result) << "FLASH parameters in boot mode";
    Close();
    sim_.reset();
  }
}

TEST_F(SimTest, PasswordOpensTheWayToBootMode) {
  Scenario s = QuickScenario();
  s.passwords[4] = "SECRET";
  Start(s);
  Connect();
  ASSERT_EQ(Exchange('M', Request(8)).result, 2);
  // With level 4 granted, the boot entry that failed above now succeeds.
  ASSERT_EQ(Exchange('M', Privilege(4, "SECRET")).mailbox[27], 4);
  EXPECT_EQ(Exchange('M', Request(8)).result, 0);
  Reply info = Exchange('M', Request(4));
  // In boot mode, ordinary request 4 is refused with major 1.
  EXPECT_EQ(info.result, 2) << "the boot firmware serves no ordinary requests";
  EXPECT_EQ(info.major, 1);
}

TEST_F(SimTest, TargetStartedInBootModeTakesFlashRequestsAtOnce) {
  Scenario s = QuickScenario();
  s.startInBootMode = true;
  Start(s);
  Connect();
  // startInBootMode makes FLASH requests work right after attach, and request 0 works in every
  // mode.
  EXPECT_EQ(Exchange('F', Request(10)).result, 0);
  EXPECT_EQ(Exchange('M', Request(0)).result, 0) << "ZVP parameters in any mode";
}

TEST_F(SimTest, UnknownRequestsAreRefused) {
  Start();
  Connect();
  for (int index : {1, 7}) {  // codes 0x22 and 0x35
    SCOPED_TRACE(index);
    Reply r = Exchange('M', Request(index));
    EXPECT_EQ(r.result, 2);
    EXPECT_EQ(r.major, 1);
  }
  // Three trace entries are the attach and the two refused requests. The last one is recorded
  // under the name "Unknown".
  ASSERT_TRUE(sim_->WaitForTrace(3, kExchangeMs));
  EXPECT_EQ(sim_->Trace().back().name, "Unknown");
}

TEST_F(SimTest, BaudChangeTakesEffectAfterTheReply) {
  Start();
  Connect();
  // Request 11 carries the new baud, parity and stop-bit codes at bytes 19 to 21 and the
  // turnaround at byte 23.
  Mailbox change = Request(11, [](Mailbox& m) {
    m[19] = 7;  // 38400
    m[20] = 2;  // odd, in the target's codes
    m[21] = 1;  // two stop bits
    m[23] = 5;  // modem turnaround time
  });
  // The reply comes back at the old settings, and the target switches only after sending it.
  ASSERT_EQ(Exchange('F', change).result, 0);
  // Straight on at the new settings, as the updater does.
  Close();
  ASSERT_EQ(Open(38400, ZVP_PARITY_ODD, ZVP_STOP_BITS_2), 0);
  EXPECT_EQ(Attach(), 0);
  const TargetState st = sim_->State();
  EXPECT_EQ(st.line, (LineSettings{38400, Parity::kOdd, 2}));
  EXPECT_EQ(st.modemTurnaround, 5);
  Close();
  // kSilenceMs keeps this unanswered attach to 300 ms. Attach returns 3 when the target does not
  // answer.
  ASSERT_EQ(Open(19200, ZVP_PARITY_ODD, ZVP_STOP_BITS_1, kSilenceMs), 0);
  EXPECT_EQ(Attach(), 3) << "no longer heard at the old settings";
  Close();
  ASSERT_EQ(Open(38400, ZVP_PARITY_ODD, ZVP_STOP_BITS_2), 0);

  Reply bad = Exchange('F', Request(11, [](Mailbox& m) { m[19] = 10; }));
  EXPECT_EQ(bad.result, 2) << "no baud code 10";
  // A rejected code leaves the line at the settings set before.
  EXPECT_EQ(sim_->State().line.baud, 38400u);
}

}  // namespace
}  // namespace zvpsim::testing
