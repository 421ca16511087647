// Why a port cannot be opened, named: missing, not a serial port, held (by
// which process), no permission (and what to do), or free.
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "pty_device.h"
#include "serial/port_diagnosis.h"

namespace serial::testing {
namespace {

using ::testing::HasSubstr;

// The empty name counts as missing, just as a nonexistent path does. A regular file and /dev/null
// are both refused as not terminals, and only the pty slave is available. No case names a holder.
TEST(PortDiagnosisTest, EachKindOfNameIsToldApart) {
  PtyDevice pty;
  const std::string notes = pty.Root() + "/notes.txt";
  // The temporary stream closes at the end of the statement, so the file exists before it is
  // diagnosed.
  std::ofstream(notes) << "notes\n";
  const struct {
    std::string device;
    PortCause cause;
    const char* text;
  } cases[] = {
      {pty.Root() + "/unplugged", PortCause::Missing, "missing"},
      {"", PortCause::Missing, "missing"},
      {notes, PortCause::NotTerminal, "not a serial port: regular file"},
      {"/dev/null", PortCause::NotTerminal, "not a serial port: character device that is not a terminal"},
      {pty.Node(), PortCause::Available, "available"},
  };
  for (const auto& c : cases) {
    const PortDiagnosis d = DiagnoseDevice(c.device);
    EXPECT_EQ(d.cause, c.cause) << c.device;
    EXPECT_EQ(CauseText(d), c.text) << c.device;
    EXPECT_FALSE(d.holder) << c.device;
  }
  // DetailText puts the device name and a colon before the cause text.
  EXPECT_EQ(DetailText(DiagnoseDevice(pty.Root() + "/unplugged")), pty.Root() + "/unplugged: missing");
}

TEST(PortDiagnosisTest, LockedPortNamesItsHolder) {
  PtyDevice pty;
  const int child = HoldInChild(pty.Node(), true);
  // The diagnosis must be taken before EndChild; once the child is killed and reaped, the same
  // port reads as available.
  const PortDiagnosis d = DiagnoseDevice(pty.Node());
  EndChild(child);
  EXPECT_EQ(d.cause, PortCause::Busy);
  ASSERT_TRUE(d.holder);
  EXPECT_EQ(d.holder->pid, child);
  EXPECT_FALSE(d.holder->name.empty());
  EXPECT_EQ(CauseText(d), "in use by process " + std::to_string(child) + " (" + d.holder->name + ")");
  EXPECT_EQ(CauseKey(d.cause), std::string("busy"));
  const auto fields = DiagnosisFields(d);
  EXPECT_THAT(fields, ::testing::Contains(std::pair<std::string, std::string>(
                          "holderPid", std::to_string(child))));
  EXPECT_THAT(fields, ::testing::Contains(std::pair<std::string, std::string>("cause", "busy")));
  // Once the holder is gone the port is free again.
  EXPECT_EQ(DiagnoseDevice(pty.Node()).cause, PortCause::Available);
}

TEST(PortDiagnosisTest, HolderWithoutALockIsFoundByItsOpenDescriptor) {
  PtyDevice pty;
  const int child = HoldInChild(pty.Node(), false);
  // Passing this process's pid excludes it, so only the child can be named.
  const std::optional<LockHolder> holder = FindLockHolder(pty.Node(), ::getpid());
  EndChild(child);
  ASSERT_TRUE(holder);
  EXPECT_EQ(holder->pid, child);
  // The excluded process (this one) is never named.
  EXPECT_FALSE(FindLockHolder(pty.Node(), ::getpid()));
}

// The diagnosis is filled in by hand, so no device is touched. Setting groupJoinedLater switches
// the remedy to logging out and in again.
TEST(PortDiagnosisTest, DeniedPortSaysWhichGroupToJoin) {
  PortDiagnosis d;
  d.cause = PortCause::Denied;
  d.device = "/dev/ttyUSB0";
  d.group = "dialout";
  EXPECT_EQ(DetailText(d),
            "/dev/ttyUSB0: no permission; add yourself to the group 'dialout' "
            "(sudo adduser $USER dialout) and log in again");
  d.groupJoinedLater = true;
  EXPECT_THAT(RemedyText(d), HasSubstr("log out and in again"));
  const auto fields = DiagnosisFields(d);
  EXPECT_THAT(fields, ::testing::Contains(std::pair<std::string, std::string>("cause", "no-permission")));
  // Only the presence of a "remedy" key is checked, not its text.
  EXPECT_THAT(fields, ::testing::Contains(::testing::Field(&std::pair<std::string, std::string>::first, "remedy")));
}

TEST(PortDiagnosisTest, UnreadableDeviceIsDeniedForAnOrdinaryUser) {
  // Permission bits do not stop root, so the denial cannot be produced.
  if (::geteuid() == 0) GTEST_SKIP() << "root may open any device";
  PtyDevice pty;
  // Mode 0 removes every permission bit from the slave node, so an ordinary user cannot open it.
  ASSERT_EQ(::chmod(pty.Node().c_str(), 0), 0);
  const PortDiagnosis d = DiagnoseDevice(pty.Node());
  EXPECT_EQ(d.cause, PortCause::Denied);
  EXPECT_EQ(CauseText(d), "no permission");
}

}  // namespace
}  // namespace serial::testing
