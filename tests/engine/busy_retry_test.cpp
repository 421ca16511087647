// The busy retry: only for the requests marked so, at most four sends, a
// 500 ms wait after every busy answer.
#include <functional>

#include "engine_fixture.h"

namespace engine_test {
namespace {

// BusyCase pairs the request name that the fake ZVP answers by with a callable that issues that
// one request on the engine. PrintTo makes gtest print only the name when a parameter appears in a
// failure message.
struct BusyCase {
  const char* request;
  std::function<engine::ZvpResult(engine::CUpdateEngine&)> send;
  friend void PrintTo(const BusyCase& c, std::ostream* os) { *os << c.request; }
};

class BusyFixture : public EngineTest {
 protected:
  // Attaching and opening the gateway leave requests and waits behind. Clearing both afterwards
  // means every count and wait checked below comes from the request under test alone.
  void SetUp() override {
    Attached();
    // CloseGateway is sent only with a gateway open.
    ASSERT_EQ(Engine().OpenGateway(), engine::ZvpResult::kSuccess);
    zvp.requests.clear();
    clock.waits.clear();
  }
  // Counts recorded requests whose name matches exactly. Each comparison yields a bool, which adds
  // 0 or 1 to n.
  int Sends(const std::string& name) const {
    int n = 0;
    for (const auto& r : zvp.requests) n += r.name == name;
    return n;
  }
};

class BusyRetryTest : public BusyFixture, public ::testing::WithParamInterface<BusyCase> {};
class NoBusyRetryTest : public BusyFixture, public ::testing::WithParamInterface<BusyCase> {};

TEST_P(BusyRetryTest, ThreeBusyAnswersThenAccepted) {
  const BusyCase& c = GetParam();
  // Three busy answers are queued, so the fourth send gets the normal reply. The expected waits
  // are one 500 ms wait per busy answer.
  zvp.Reply(c.request, Reply::Busy(), 3);
  EXPECT_EQ(c.send(Engine()), engine::ZvpResult::kSuccess);
  EXPECT_EQ(Sends(c.request), 4);
  // The same mailbox each time.
  for (const auto& r : zvp.requests) EXPECT_EQ(r.mailbox, zvp.requests.front().mailbox);
  std::vector<int32_t> waits(3, 500);
  // An accepted EnterBootMode is followed by a further 2000 ms wait, as the completion test's step
  // list also shows.
  if (std::string(c.request) == "EnterBootMode") waits.push_back(2000);
  EXPECT_EQ(clock.waits, waits);
}

TEST_P(BusyRetryTest, FourBusyAnswersEndWithTheBusyStatus) {
  const BusyCase& c = GetParam();
  // Five busy answers are more than the four allowed sends can use, so the last send still sees
  // busy. Four 500 ms waits are expected: a wait follows the fourth busy answer too, although no
  // fifth send comes. EnterBootMode gets no 2000 ms wait here because it never succeeds.
  zvp.Reply(c.request, Reply::Busy(), 5);
  EXPECT_EQ(c.send(Engine()), engine::ZvpResult::kErrorReply);
  EXPECT_EQ(Sends(c.request), 4);
  EXPECT_EQ(clock.waits, std::vector<int32_t>(4, 500));
  EXPECT_EQ(Engine().LastStepResult(), engine::ZvpResult::kErrorReply);
  // The busy answer's major status, 7, is left readable on the engine after the failure, as in the
  // non-retried case below.
  EXPECT_EQ(Engine().MajorStatus(), 7);
}

TEST_P(BusyRetryTest, OtherFailuresAreNotRetried) {
  const BusyCase& c = GetParam();
  // One error reply and three result codes, each expected to come back through ToZvpResult after a
  // single send. Requests are cleared on each pass but waits are not, so the check after the loop
  // covers all four passes.
  for (Reply other : {Reply::Error(5, 0xFE), Reply::Result(1), Reply::Result(3), Reply::Result(4)}) {
    zvp.requests.clear();
    zvp.Reply(c.request, other);
    EXPECT_EQ(c.send(Engine()), engine::ToZvpResult(other.result));
    EXPECT_EQ(Sends(c.request), 1);
  }
  EXPECT_TRUE(clock.waits.empty());
}

// For these requests the first busy answer ends the call with kErrorReply, without a wait or a
// second send.
TEST_P(NoBusyRetryTest, ABusyAnswerEndsTheRequest) {
  const BusyCase& c = GetParam();
  zvp.Reply(c.request, Reply::Busy(), 3);
  EXPECT_EQ(c.send(Engine()), engine::ZvpResult::kErrorReply);
  EXPECT_EQ(Sends(c.request), 1);
  EXPECT_TRUE(clock.waits.empty());
  EXPECT_EQ(Engine().MajorStatus(), 7);
}

// Keeps only letters and digits so the request text is usable as a gtest name. For example,
// "ChangePrivilegeLevel(4)" becomes "ChangePrivilegeLevel4".
std::string CaseName(const ::testing::TestParamInfo<BusyCase>& info) {
  std::string name;
  for (char ch : std::string(info.param.request)) {
    if (std::isalnum(static_cast<unsigned char>(ch))) name += ch;
  }
  return name;
}

// These five requests make up the whole retried set; the suite below lists the requests that are
// not retried.
INSTANTIATE_TEST_SUITE_P(
    Requests, BusyRetryTest,
    ::testing::Values(
        BusyCase{"EnterBootMode", [](auto& e) { return e.EnterBootMode(nullptr); }},
        BusyCase{"ReturnTargetType", [](auto& e) { return e.ReturnTargetType(); }},
        BusyCase{"StoreRecord", [](auto& e) { return e.StoreRecord(10); }},
        BusyCase{"OpenGateway", [](auto& e) { return e.OpenGateway(); }},
        BusyCase{"CloseGateway", [](auto& e) { return e.CloseGateway(); }}),
    CaseName);

INSTANTIATE_TEST_SUITE_P(
    Requests, NoBusyRetryTest,
    ::testing::Values(
        BusyCase{"SetZvpParameters", [](auto& e) { return e.SetZvpParameters(0, 0); }},
        BusyCase{"ChangePrivilegeLevel(4)", [](auto& e) { return e.ChangePrivilegeLevel(4, nullptr); }},
        BusyCase{"Logon", [](auto& e) { return e.Logon(); }},
        BusyCase{"Logoff", [](auto& e) { return e.Logoff(); }},
        BusyCase{"ReturnControlInfo", [](auto& e) { return e.ReturnControlInfo(); }},
        BusyCase{"ReturnProgramName", [](auto& e) { return e.ReturnProgramName(); }},
        BusyCase{"ClearTargetLogic", [](auto& e) { return e.ClearTargetLogic(); }},
        BusyCase{"SetFlashParameters", [](auto& e) { return e.SetFlashParameters(); }},
        BusyCase{"ChangeTargetBaud", [](auto& e) { return e.ChangeTargetBaud(); }},
        BusyCase{"ClearFaultTable(1)", [](auto& e) { return e.ClearFaultTable(1); }},
        BusyCase{"SetPlcState(2)", [](auto& e) { return e.SetPlcState(2); }}),
    CaseName);

}  // namespace
}  // namespace engine_test
