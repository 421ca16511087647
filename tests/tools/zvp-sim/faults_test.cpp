// Each fault switch of a mailbox exchange, as libzvp sees it, and how the
// switches count occurrences and records.
#include "sim_fixture.h"

namespace zvpsim::testing {
namespace {

// Applies each fault line through ApplySetting under the key fault, on top of the quick scenario;
// a line that fails to parse is reported with its error, and the remaining lines are still
// applied.
Scenario WithFaults(std::initializer_list<const char*> faults) {
  Scenario s = QuickScenario();
  for (const char* f : faults) {
    std::string error;
    EXPECT_TRUE(ApplySetting("fault", f, s, error)) << f << ": " << error;
  }
  return s;
}

TEST_F(SimTest, EachFaultAsThePcSeesIt) {
  const Bytes record = MakeRecord(0x84, Bytes(50, 0x11));
  const struct {
    const char* fault;
    bool store = false;  // a StoreRecord in chunks of 20 bytes, else ReturnControlInfo
    int32_t result;
    uint8_t major = 0, minor = 0;
  } cases[] = {
      {.fault = "ReturnControlInfo silence", .result = ZVP_RESULT_FAILED},
      {.fault = "ReturnControlInfo nak", .result = ZVP_RESULT_NOT_ACKED},
      {.fault = "ReturnControlInfo no_reply", .result = ZVP_RESULT_FAILED},
      {.fault = "ReturnControlInfo bad_check", .result = ZVP_RESULT_FAILED},
      {.fault = "ReturnControlInfo noise 3", .result = ZVP_RESULT_FAILED},
      {.fault = "ReturnControlInfo error 5 0x8F",
       .result = ZVP_RESULT_ERROR_REPLY, .major = 5, .minor = 0x8F},
      {.fault = "ReturnControlInfo busy 1 0xFB", .result = ZVP_RESULT_ERROR_REPLY, .major = 7, .minor = 0xFB},
      {.fault = "ReturnControlInfo reject", .result = ZVP_RESULT_REJECTED},
      {.fault = "ReturnControlInfo delay 800", .result = ZVP_RESULT_FAILED},
      {.fault = "record 2 nak_chunk 2", .store = true, .result = ZVP_RESULT_NOT_ACKED},
      {.fault = "record 2 silence", .store = true, .result = ZVP_RESULT_FAILED},
      {.fault = "record 2 error 19 0xFF",
       .store = true, .result = ZVP_RESULT_ERROR_REPLY, .major = 19, .minor = 0xFF},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fault);
    Start(WithFaults({c.fault}));
    ASSERT_EQ(Open(19200, ZVP_PARITY_ODD, ZVP_STOP_BITS_1, 500), 0);
    ASSERT_EQ(Attach(), 0);
    // Store cases send one record in chunks of 20 bytes, so nak_chunk 2 has a second chunk to hit.
    // That record is record 2, because EnterBootAndErase has already stored the erase record as
    // record 1.
    auto run = [&] { return c.store ? Store(record, 20) : Exchange('M', Request(4)); };
    if (c.store) EnterBootAndErase();
    // Counted before the faulted request, so the wait below covers only that request's trace entry
    // and not those of the attach or the boot-and-erase exchange.
    const std::size_t tracedBefore = sim_->TraceCount();
    Reply r = run();
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(r.major, c.major);
    EXPECT_EQ(r.minor, c.minor);
    // The target is done with the faulted exchange (a late reply sent and
    // its acknowledgement given up) before the line is reopened.
    ASSERT_TRUE(sim_->WaitForTrace(tracedBefore + 1, kExchangeMs));
    // The fault hits once: after a fresh open the same request goes through.
    Close();
    ASSERT_EQ(Open(), 0);
    EXPECT_EQ(run().result, ZVP_RESULT_OK);
    Close();
    // Dropped so the next case's Start builds a new simulator carrying only that case's fault.
    sim_.reset();
  }
}

TEST_F(SimTest, FaultsCountOccurrencesAndRecords) {
  Start(WithFaults({"ReturnControlInfo error 2 4 first 2 times 2",
                    "record 3 busy 2", "SetZvpParameters reject times all"}));
  Connect();
  // With first 2 times 2, the first ReturnControlInfo goes through and the second and third are
  // hit, giving 0, 2, 2, 0. With times all, the switch never runs out, so each request 0 at the
  // end is rejected with 4.
  const int32_t expected[] = {0, 2, 2, 0};
  for (int32_t want : expected) EXPECT_EQ(Exchange('M', Request(4)).result, want);

  EnterBootAndErase();                                  // record 1
  ASSERT_EQ(Store(MakeRecord(0x84, {1})).result, 0);    // record 2
  // Record numbers count accepted records: the two busy answers leave the retry as record 3, which
  // is why only four records end up stored.
  for (int busy = 0; busy < 2; ++busy) {                // record 3, twice busy
    Reply r = Store(MakeRecord(0x84, {2}));
    EXPECT_EQ(r.result, 2);
    EXPECT_EQ(r.major, 7);
  }
  EXPECT_EQ(Store(MakeRecord(0x84, {2})).result, 0) << "record 3 accepted at last";
  EXPECT_EQ(Store(MakeRecord(0x84, {3})).result, 0) << "record 4 is not hit";
  EXPECT_EQ(sim_->State().cpuFlash.recordsStored, 4);

  for (int i = 0; i < 3; ++i) EXPECT_EQ(Exchange('M', Request(0)).result, 4);
}

TEST_F(SimTest, AnyHitsEveryRequestButAttach) {
  Start(WithFaults({"any error 7 0xFD times all"}));
  Connect();
  for (int index : {0, 4, 8, 9}) {
    SCOPED_TRACE(index);
    // Index 9 goes in an F frame and the others in M frames; times all keeps the any switch armed
    // for each of them.
    Reply r = Exchange(index == 9 ? 'F' : 'M', Request(index));
    EXPECT_EQ(r.result, 2);
    EXPECT_EQ(r.major, 7);
  }
  EXPECT_EQ(Attach(), 0);
  // Request 8 was among the faulted requests, so boot mode was never entered.
  EXPECT_FALSE(sim_->State().cpuFlash.bootMode) << "a faulted request is not carried out";
}

}  // namespace
}  // namespace zvpsim::testing
