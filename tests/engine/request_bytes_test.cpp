// Every service request of the catalogue: the template it starts from, the
// bytes the engine sets, frame and text type, and the buffers it passes.
#include <functional>

#include "engine_fixture.h"

namespace engine_test {
namespace {

using namespace std::string_literals;

// Bytes 0-15 of the templates: boot and FLASH requests, the CPU's ordinary
// requests, the record store, and a boot request through gateway A1 B2 C3 D4.
const std::string kBoot = "00 00 00 00 00 00 00 C0 10 3A 00 00 10 3E 00 00 ";
const std::string kCpu = "00 00 00 00 00 00 00 C0 10 3A 00 00 10 0A 00 00 ";
// kStore and kStoreViaGateway differ from the boot templates only in byte 7, 80 instead of C0.
const std::string kStore = "00 00 00 00 00 00 00 80 10 3A 00 00 10 3E 00 00 ";
// The last four bytes are the gateway handle that the test opens with A1 B2 C3 D4, in the place
// where the boot template has 10 3E 00 00.
const std::string kBootViaGateway = "00 00 00 00 00 00 00 C0 10 3A 00 00 A1 B2 C3 D4 ";
const std::string kStoreViaGateway = "00 00 00 00 00 00 00 80 10 3A 00 00 A1 B2 C3 D4 ";

// One catalogue entry: the call to make, the message and text type the request must carry, and the
// whole 32-byte mailbox as spaced hex. maxChunk is zero for every request except the record store,
// and viaGateway opens a gateway before the call.
struct BytesCase {
  const char* name;
  std::function<engine::ZvpResult(engine::CUpdateEngine&)> send;
  char msgType;
  uint8_t textType;
  std::string mailbox;
  bool replyText = false;  // the engine's transfer buffer receives the reply text
  uint16_t maxChunk = 0;
  bool viaGateway = false;
  friend void PrintTo(const BytesCase& c, std::ostream* os) { *os << c.name; }
};

class RequestBytesTest : public EngineTest, public ::testing::WithParamInterface<BytesCase> {};

TEST_P(RequestBytesTest, SendsTheTemplateWithItsBytesSet) {
  const BytesCase& c = GetParam();
  Attached();
  // Set before every case, so the first ChangeTargetBaud case encodes these values; the second
  // case sets its own.
  Engine().SetPortParameters(1, 38400, 2, 5, 0);  // even parity, one stop bit, MTT 5
  if (c.viaGateway) {
    zvp.Reply("OpenGateway", Reply::TextBytes({0xA1, 0xB2, 0xC3, 0xD4, 0x11, 0x22, 0x33, 0x44}));
    ASSERT_EQ(Engine().OpenGateway(), engine::ZvpResult::kSuccess);
  }
  ASSERT_EQ(c.send(Engine()), engine::ZvpResult::kSuccess);
  const SentRequest& r = LastRequest();
  EXPECT_EQ(r.msgType, c.msgType);
  EXPECT_EQ(r.textType, c.textType);
  EXPECT_EQ(Hex(r.mailbox), c.mailbox);
  EXPECT_EQ(r.replyTextBuffer, c.replyText);
  EXPECT_EQ(r.replyLengthGiven, c.replyText);
  EXPECT_EQ(r.maxChunk, c.maxChunk);
  // When the case goes through a gateway, the OpenGateway request is counted too.
  EXPECT_EQ(zvp.requests.size(), c.viaGateway ? 2u : 1u);  // sent once
}

// SetZvpParameters writes its two 16-bit arguments little-endian into bytes 20 to 23 (0x1234 gives
// 34 12, 0xABCD gives CD AB). ChangePrivilegeLevel puts the level in byte 19: 9 is sent as 4 while
// 255 is sent unchanged. Through a gateway the message type becomes 'M' instead of 'F' and the
// store's text type 'T' instead of 'B'.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, RequestBytesTest,
    ::testing::Values(
        BytesCase{"SetZvpParameters", [](auto& e) { return e.SetZvpParameters(0, 0); }, 'M', 0,
                  kBoot + "01 01 00 00 00 00 00 00 10 40 01 00 00 00 00 00"},
        BytesCase{"SetZvpParametersLittleEndian",
                  [](auto& e) { return e.SetZvpParameters(0x1234, 0xABCD); }, 'M', 0,
                  kBoot + "01 01 00 00 34 12 CD AB 10 40 01 00 00 00 00 00"},
        BytesCase{"ChangePrivilegeLevel4", [](auto& e) { return e.ChangePrivilegeLevel(4, nullptr); },
                  'M', 0, kCpu + "01 01 21 04 00 00 00 00 00 00 00 00 00 00 00 00"},
        BytesCase{"ChangePrivilegeLevel255",
                  [](auto& e) { return e.ChangePrivilegeLevel(255, nullptr); }, 'M', 0,
                  kCpu + "01 01 21 FF 00 00 00 00 00 00 00 00 00 00 00 00"},
        BytesCase{"ChangePrivilegeLevelAbove4Asks4",
                  [](auto& e) { return e.ChangePrivilegeLevel(9, nullptr); }, 'M', 0,
                  kCpu + "01 01 21 04 00 00 00 00 00 00 00 00 00 00 00 00"},
        BytesCase{"LogonWithoutProgramName", [](auto& e) { return e.Logon(); }, 'M', 0,
                  kCpu + "01 01 20 02 00 00 00 00 00 00 00 00 00 40 00 00"},
        BytesCase{"Logoff", [](auto& e) { return e.Logoff(); }, 'M', 0,
                  kCpu + "01 01 20 03 00 00 00 00 00 00 00 00 00 40 00 00"},
        BytesCase{"ReturnControlInfo", [](auto& e) { return e.ReturnControlInfo(); }, 'M', 0,
                  kCpu + "01 01 43 00 00 00 00 00 00 00 00 00 00 00 00 00", true},
        BytesCase{"ReturnProgramName", [](auto& e) { return e.ReturnProgramName(); }, 'M', 0,
                  kCpu + "01 01 03 00 00 00 00 00 00 00 00 00 00 00 00 00", true},
        BytesCase{"ClearTargetLogic", [](auto& e) { return e.ClearTargetLogic(); }, 'M', 0,
                  kCpu + "01 01 37 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        BytesCase{"EnterBootMode", [](auto& e) { return e.EnterBootMode(nullptr); }, 'M', 0,
                  kBoot + "01 01 01 51 56 58 4A 00 00 00 00 00 00 00 00 00"},
        BytesCase{"ReturnTargetType", [](auto& e) { return e.ReturnTargetType(); }, 'F', 0,
                  kBoot + "01 01 03 00 00 00 00 00 00 00 00 00 00 00 00 00", true},
        BytesCase{"SetFlashParameters", [](auto& e) { return e.SetFlashParameters(); }, 'F', 0,
                  kBoot + "01 01 00 00 00 00 00 00 10 40 01 00 00 00 00 00"},
        BytesCase{"ChangeTargetBaud38400EvenOneStopMtt5",
                  [](auto& e) { return e.ChangeTargetBaud(); }, 'F', 0,
                  kBoot + "01 01 FF 07 01 00 00 05 00 00 00 00 00 00 00 00"},
        BytesCase{"ChangeTargetBaud19200OddTwoStopsMtt255",
                  [](auto& e) {
                    // Compared with the 38400 case, these arguments change bytes 19 to 23; MTT
                    // goes straight into byte 23, 5 as 05 and 255 as FF.
                    e.SetPortParameters(1, 19200, 1, 255, 2);
                    return e.ChangeTargetBaud();
                  },
                  'F', 0, kBoot + "01 01 FF 06 02 01 00 FF 00 00 00 00 00 00 00 00"},
        BytesCase{"StoreRecord", [](auto& e) { return e.StoreRecord(0x1234); }, 'F', 'B',
                  kStore + "00 01 34 12 00 00 00 00 01 01 02 00 00 00 00 00", false, 16400},
        BytesCase{"ClearFaultTable1", [](auto& e) { return e.ClearFaultTable(1); }, 'M', 0,
                  kCpu + "01 01 39 01 00 00 00 00 00 00 00 00 00 00 00 00"},
        BytesCase{"ClearFaultTable2", [](auto& e) { return e.ClearFaultTable(2); }, 'M', 0,
                  kCpu + "01 01 39 02 00 00 00 00 00 00 00 00 00 00 00 00"},
        BytesCase{"SetPlcState", [](auto& e) { return e.SetPlcState(2); }, 'M', 0,
                  kCpu + "01 01 23 02 00 00 00 00 00 00 00 00 00 00 00 00"},
        BytesCase{"OpenGateway", [](auto& e) { return e.OpenGateway(); }, 'M', 0,
                  kCpu + "01 01 62 00 00 00 00 00 00 00 00 03 00 00 00 00", true},
        BytesCase{"CloseGateway", [](auto& e) { return e.CloseGateway(); }, 'M', 0,
                  kCpu + "01 01 64 A1 B2 C3 D4 00 00 00 00 00 00 00 00 00", false, 0, true},
        BytesCase{"EnterBootModeViaGateway", [](auto& e) { return e.EnterBootMode(nullptr); }, 'M',
                  0, kBootViaGateway + "01 01 01 51 56 58 4A 00 00 00 00 00 00 00 00 00", false, 0,
                  true},
        BytesCase{"ReturnTargetTypeViaGateway", [](auto& e) { return e.ReturnTargetType(); }, 'M',
                  0, kBootViaGateway + "01 01 03 00 00 00 00 00 00 00 00 00 00 00 00 00", true, 0,
                  true},
        BytesCase{"StoreRecordViaGateway", [](auto& e) { return e.StoreRecord(40); }, 'M', 'T',
                  kStoreViaGateway + "00 01 28 00 00 00 00 00 01 01 02 00 00 00 00 00", false,
                  16400, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Only the first seven characters, ASCII 41 to 47, go into bytes 20 to 26, and a shorter password
// leaves the template's zeros after it.
TEST_F(RequestBytesTest, PrivilegeRequestCarriesAtMostSevenPasswordCharacters) {
  Attached();
  TypedPassword tenCharacters("ABCDEFGHIJ", window, journal);
  zvp.Reply("ChangePrivilegeLevel(4)", Reply::Ok().Byte(27, 4));
  ASSERT_EQ(Engine().SubmitLevel4Password(tenCharacters), engine::UpdateResult::kOk);
  EXPECT_EQ(Hex(LastRequest().mailbox),
            kCpu + "01 01 21 04 41 42 43 44 45 46 47 00 00 00 00 00");

  // A shorter password leaves the template's zeros after it.
  TypedPassword three("XYZ", window, journal);
  zvp.Reply("ChangePrivilegeLevel(4)", Reply::Ok().Byte(27, 4));
  ASSERT_EQ(Engine().SubmitLevel4Password(three), engine::UpdateResult::kOk);
  EXPECT_EQ(Hex(LastRequest().mailbox),
            kCpu + "01 01 21 04 58 59 5A 00 00 00 00 00 00 00 00 00");
}

// The first eight bytes of the stored program name fill bytes 20 to 27, while byte 29 keeps the
// template's 40. After the shorter name "LOGIC" replaces it, bytes 25 to 27 are zeros again, not
// the tail of "CONVEYOR".
TEST_F(RequestBytesTest, LogonCarriesTheFirstEightBytesOfTheProgramName) {
  Attached();
  zvp.Reply("ReturnProgramName", Reply::Text("\0\0CONVEYOR_LINE_7\0"s));
  ASSERT_EQ(Engine().ReturnProgramName(), engine::ZvpResult::kSuccess);
  ASSERT_EQ(Engine().Logon(), engine::ZvpResult::kSuccess);
  // "CONVEYOR"
  EXPECT_EQ(Hex(LastRequest().mailbox),
            kCpu + "01 01 20 02 43 4F 4E 56 45 59 4F 52 00 40 00 00");
  zvp.Reply("ReturnProgramName", Reply::Text("\0\0LOGIC\0"s));
  ASSERT_EQ(Engine().ReturnProgramName(), engine::ZvpResult::kSuccess);
  ASSERT_EQ(Engine().Logon(), engine::ZvpResult::kSuccess);
  EXPECT_EQ(Hex(LastRequest().mailbox),
            kCpu + "01 01 20 02 4C 4F 47 49 43 00 00 00 00 40 00 00");
}

TEST_F(RequestBytesTest, StoreRecordSendsTheTransferBufferInChunksOfAtMost16400) {
  Attached();
  // The buffer holds i * 3 cut to a byte, so the sent text can be compared with it byte for byte.
  for (std::size_t i = 0; i < 300; ++i) Peer().TransferBuffer()[i] = static_cast<uint8_t>(i * 3);
  ASSERT_EQ(Engine().StoreRecord(300), engine::ZvpResult::kSuccess);
  const SentRequest& r = LastRequest();
  ASSERT_EQ(r.textLength, 300);
  EXPECT_TRUE(std::equal(r.text.begin(), r.text.end(), Peer().TransferBuffer()));
  EXPECT_EQ(r.maxChunk, 16400);
  // The 16400 chunk limit is both passed with the request and kept by the engine.
  EXPECT_EQ(Peer().MaxChunk(), 16400);
}

TEST_F(RequestBytesTest, StoreRecordNeverReadsPastTheTransferBuffer) {
  Attached();
  // 32000 bytes is accepted; 32001 fails before anything is sent, sets LastStepResult to failure,
  // and leaves only the first request recorded.
  EXPECT_EQ(Engine().StoreRecord(32000), engine::ZvpResult::kSuccess);
  EXPECT_EQ(Engine().StoreRecord(32001), engine::ZvpResult::kFailure);
  EXPECT_EQ(Engine().LastStepResult(), engine::ZvpResult::kFailure);
  EXPECT_EQ(zvp.requests.size(), 1u);
}

// The cases fit a little-endian word in bytes 28 and 29 of 0xFA00 + slot * 16 + rack: rack 2 and
// slot 5 give 0xFA52 (52 FA), and rack 15 and slot 31 give 0xFA00 + 0x1FF = 0xFBFF (FF FB), with
// byte 27 always 03.
TEST_F(RequestBytesTest, GatewayRackAndSlotWords) {
  struct Case {
    int32_t rack, slot;
    std::string bytes27to29;
  };
  for (const Case& c : {Case{2, 5, "03 52 FA"}, Case{0, 3, "03 30 FA"}, Case{7, 0, "03 07 FA"},
                        Case{15, 31, "03 FF FB"}}) {
    SCOPED_TRACE(c.bytes27to29);
    zvp.requests.clear();
    // IndirectUpgrade makes boot entry go through a gateway, and the link is reattached only when
    // the fake reports it closed.
    descriptor.IndirectUpgrade = true;
    window.rack = c.rack;
    window.slot = c.slot;
    if (!zvp.linkOpen) Attached();
    // Only the bytes of the gateway request matter here, not how boot entry ends.
    static_cast<void>(Engine().EnterBootViaGateway());
    ASSERT_FALSE(zvp.requests.empty());
    const SentRequest* open = nullptr;
    for (const auto& r : zvp.requests) {
      if (r.name == "OpenGateway") open = &r;
    }
    ASSERT_NE(open, nullptr);
    // Offset 27 * 3 in the spaced hex is byte 27, and bytes 30 and 31 must stay zero.
    EXPECT_EQ(Hex(open->mailbox).substr(27 * 3), c.bytes27to29 + " 00 00");
    // Closing here means the next case starts with no gateway open.
    ASSERT_EQ(Engine().CloseGateway(), engine::ZvpResult::kSuccess);
  }
}

TEST_F(RequestBytesTest, ClearFaultTableKnowsOnlyTwoTables) {
  Attached();
  // Only tables 1 and 2 are known; table 3 fails without sending anything.
  EXPECT_EQ(Engine().ClearFaultTable(3), engine::ZvpResult::kFailure);
  EXPECT_TRUE(zvp.requests.empty());
}

TEST_F(RequestBytesTest, CloseGatewayWithoutAnOpenGatewaySendsNothing) {
  Attached();
  // Without a handle there is nothing to close, so it reports success and sends no request.
  EXPECT_EQ(Engine().CloseGateway(), engine::ZvpResult::kSuccess);
  EXPECT_TRUE(zvp.requests.empty());
}

}  // namespace
}  // namespace engine_test
