// The name each template carries is the request the engine builds from it,
// as the mailbox it sends shows.
#include <functional>

#include "engine/request_names.h"
#include "engine_fixture.h"
#include "zvp.h"

namespace engine_test {
namespace {

// The template index last passed to ZVP_InitMbox, with -1 meaning none since the last reset.
int32_t g_lastTemplate = -1;

int32_t RecordingInitMbox(int32_t index, uint8_t* mailbox) {
  g_lastTemplate = index;
  // Forwards to the real ZVP_InitMbox, so the mailbox contents are the same as without the
  // recording.
  return ZVP_InitMbox(index, mailbox);
}

struct NameCase {
  const char* name;
  std::function<engine::ZvpResult(engine::CUpdateEngine&)> send;
  friend void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }
};

class RequestNamesTest : public EngineTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(RequestNamesTest, TheTemplateARequestStartsFromIsNamedForIt) {
  const NameCase& c = GetParam();
  engine::ZvpApi api = zvp.Table();
  api.InitMbox = RecordingInitMbox;
  // A separate engine is built on the patched table, so only its template lookups are recorded.
  engine::CUpdateEngine e(window, descriptor, settings, api, clock);
  ASSERT_EQ(e.OpenLink(), engine::ZvpResult::kSuccess);
  ASSERT_EQ(e.Attach(), engine::ZvpResult::kSuccess);
  // Reset after OpenLink and Attach so that templates they use are not taken for the request under
  // test.
  g_lastTemplate = -1;
  ASSERT_EQ(c.send(e), engine::ZvpResult::kSuccess);
  ASSERT_NE(g_lastTemplate, -1);
  // Names the request from the template index and the mailbox that was actually sent.
  const char* name = engine::RequestName(g_lastTemplate, LastRequest().mailbox.data());
  ASSERT_NE(name, nullptr) << "template " << g_lastTemplate;
  EXPECT_STREQ(name, c.name);
  // The mailbox sent is that request's, read from its service bytes.
  EXPECT_EQ(LastRequest().name.rfind(c.name, 0), 0u) << LastRequest().name;
}

INSTANTIATE_TEST_SUITE_P(
    Requests, RequestNamesTest,
    ::testing::Values(
        NameCase{"SetZvpParameters", [](auto& e) { return e.SetZvpParameters(0, 0); }},
        NameCase{"ChangePrivilegeLevel", [](auto& e) { return e.ChangePrivilegeLevel(4, nullptr); }},
        NameCase{"Logon", [](auto& e) { return e.Logon(); }},
        NameCase{"Logoff", [](auto& e) { return e.Logoff(); }},
        NameCase{"ReturnControlInfo", [](auto& e) { return e.ReturnControlInfo(); }},
        NameCase{"ReturnProgramName", [](auto& e) { return e.ReturnProgramName(); }},
        NameCase{"ClearTargetLogic", [](auto& e) { return e.ClearTargetLogic(); }},
        NameCase{"ClearFaultTable", [](auto& e) { return e.ClearFaultTable(1); }},
        NameCase{"ClearFaultTable", [](auto& e) { return e.ClearFaultTable(2); }},
        NameCase{"EnterBootMode", [](auto& e) { return e.EnterBootMode(nullptr); }},
        NameCase{"ReturnTargetType", [](auto& e) { return e.ReturnTargetType(); }},
        NameCase{"SetFlashParameters", [](auto& e) { return e.SetFlashParameters(); }},
        NameCase{"ChangeTargetBaud", [](auto& e) { return e.ChangeTargetBaud(); }},
        NameCase{"StoreRecord", [](auto& e) { return e.StoreRecord(16); }},
        NameCase{"SetPlcState", [](auto& e) { return e.SetPlcState(2); }},
        NameCase{"OpenGateway", [](auto& e) { return e.OpenGateway(); }},
        NameCase{"CloseGateway",
                 [](auto& e) {
                   // A close with no gateway open sends nothing, so a gateway is opened first to
                   // make CloseGateway build a request.
                   if (e.OpenGateway() != engine::ZvpResult::kSuccess) return engine::ZvpResult::kFailure;
                   return e.CloseGateway();
                 }}));

TEST(RequestNames, TemplatesNoRequestStartsFromHaveNoName) {
  // The one-argument form of RequestName must give nullptr for each of these indices, including
  // -1.
  for (const int32_t unused : {-1, 1, 7, 18, 255}) {
    EXPECT_EQ(engine::RequestName(unused), nullptr) << unused;
  }
}

}  // namespace
}  // namespace engine_test
