// Boot mode, FLASH erase, record stores with their checksum test, the
// verification, the gateway to a module, and a line that hangs up.
#include <chrono>
#include <fstream>

#include "release_writer.h"
#include "sim_fixture.h"

namespace zvpsim::testing {
namespace {

// The records of an EMF image, in file order.
std::vector<Bytes> SplitRecords(const Bytes& image) {
  // Each record is a type byte, then a little-endian 16-bit count of the bytes that follow, then
  // those bytes; for example 84 05 00 begins an 8-byte record. A tail shorter than three bytes is
  // left out.
  std::vector<Bytes> records;
  std::size_t at = 0;
  while (at + 3 <= image.size()) {
    const std::size_t size = 3 + (image[at + 1] | (image[at + 2] << 8));
    records.emplace_back(image.begin() + static_cast<long>(at),
                         image.begin() + static_cast<long>(at + size));
    at += size;
  }
  return records;
}

TEST_F(SimTest, GeneratedImageIsErasedStoredAndVerified) {
  releasegen::EmfImagePlan plan;
  plan.idText = "DEMO-1.00";
  plan.recordCount = 5;
  plan.recordSizes = {40, 700, 5};
  const std::vector<Bytes> records = SplitRecords(releasegen::BuildEmfImage(plan));
  ASSERT_EQ(records.size(), 5u);
  Start();
  Connect();
  // Request 8 puts the CPU into boot mode before any record is stored.
  ASSERT_EQ(Exchange('M', Request(8)).result, 0);
  uint32_t bytes = 0;
  // With 256-byte chunks, a 700-byte record crosses as 256, 256 and 188 bytes.
  for (const Bytes& r : records) {
    ASSERT_EQ(Store(r, 256).result, 0);  // the long record goes in three chunks
    bytes += static_cast<uint32_t>(r.size());
  }
  // Two earlier exchanges come before the stores, then one entry per record.
  ASSERT_TRUE(sim_->WaitForTrace(2 + records.size(), kExchangeMs));
  const FlashState f = sim_->State().cpuFlash;
  EXPECT_EQ(f.erases, 1);
  EXPECT_TRUE(f.erased);
  EXPECT_EQ(f.recordsStored, 5);
  EXPECT_EQ(f.bytesStored, bytes);
  EXPECT_TRUE(f.verifyDone);
  EXPECT_TRUE(f.verified);
  EXPECT_EQ(f.records, records);

  const auto trace = sim_->Trace();
  const char* results[] = {"erased", "stored", "stored", "stored", "verified"};
  for (std::size_t i = 0; i < records.size(); ++i) {
    const TraceEntry& e = trace[2 + i];
    SCOPED_TRACE(i);
    EXPECT_EQ(e.request, Request::kStoreRecord);
    EXPECT_EQ(e.frameType, 'F');
    EXPECT_EQ(e.record, static_cast<int>(i + 1));
    EXPECT_EQ(e.text, records[i]);
    // Bytes 18 and 19 of the mailbox carry the record's full length, low byte first.
    EXPECT_EQ(e.mailbox[18] | (e.mailbox[19] << 8), static_cast<int>(records[i].size()));
    EXPECT_EQ(e.answer, "reply");
    EXPECT_EQ(e.result, results[i]);
  }
}

TEST_F(SimTest, ShorterHistoriesKeepNoRecordBytesButAnswerAndTraceAlike) {
  releasegen::EmfImagePlan plan;
  plan.idText = "DEMO-1.00";
  plan.recordCount = 6;
  plan.recordSizes = {40, 700, 5};
  const std::vector<Bytes> records = SplitRecords(releasegen::BuildEmfImage(plan));
  // The trace file without its times, which differ from run to run.
  auto fileLines = [](const std::string& path) {
    std::ifstream in(path);
    std::string all, line;
    while (std::getline(in, line)) all += line.substr(line.find(',')) + "\n";
    return all;
  };
  std::string fullTrace;
  // kFull runs first, so fullTrace is set before the other histories are compared with it.
  for (const History history : {History::kFull, History::kNoRecordBytes, History::kCountOnly}) {
    SCOPED_TRACE(static_cast<int>(history));
    Scenario s = QuickScenario();
    s.traceFile = configHome_ + "/trace-" + std::to_string(static_cast<int>(history)) + ".jsonl";
    // Each history gets its own simulator and trace file, and SetHistory is called before Start.
    sim_ = std::make_unique<Simulator>(s);
    sim_->SetHistory(history);
    std::string error;
    ASSERT_EQ(sim_->Start(kPort, &error), 0) << error;
    Connect();
    ASSERT_EQ(Exchange('M', Request(8)).result, 0);
    for (const Bytes& r : records) ASSERT_EQ(Store(r, 256).result, 0);
    // A refused record, to see the answer is the same too.
    Bytes wrongSum = records[1];
    // Raising the last byte breaks the record's checksum, so this store is refused with major 19,
    // minor 0xFA.
    ++wrongSum.back();
    const Reply refused = Store(wrongSum);
    EXPECT_EQ(refused.major, 19);
    EXPECT_EQ(refused.minor, 0xFA);
    Close();
    sim_->Stop();

    const FlashState f = sim_->State().cpuFlash;
    EXPECT_TRUE(f.verified);
    EXPECT_EQ(f.recordsStored, 6);
    EXPECT_EQ(f.records, history == History::kFull ? records : std::vector<Bytes>{});
    // There are three entries besides the six stores: two come before them and one is the refused
    // record, giving 9 whatever the history.
    EXPECT_EQ(sim_->TraceCount(), 3 + records.size());
    const auto trace = sim_->Trace();
    // kCountOnly keeps only the count, while the other two histories keep every entry.
    EXPECT_EQ(trace.size(), history == History::kCountOnly ? 0 : 3 + records.size());
    if (history == History::kNoRecordBytes) {
      for (const TraceEntry& e : trace) EXPECT_TRUE(e.text.empty()) << e.name;
    }
    const std::string lines = fileLines(s.traceFile);
    // The length of the 700-byte record stays in the file even when its bytes are not kept.
    EXPECT_NE(lines.find("\"text_length\":700"), std::string::npos);
    if (history == History::kFull) fullTrace = lines;
    EXPECT_EQ(lines, fullTrace);
  }
}

TEST_F(SimTest, UnsoundRecordsAreRefusedAndSpoilTheVerification) {
  Bytes wrongSum = MakeRecord(0x84, {1, 2, 3, 4});
  ++wrongSum.back();
  Bytes longerThanSent = MakeRecord(0x84, {1, 2, 3, 4});
  // The length field now claims one byte more than the record holds. Lowering the last byte keeps
  // the byte sum, so only the length test can catch it.
  longerThanSent[1] += 1;
  longerThanSent.back() -= 1;  // still sums to 0
  const struct {
    const char* name;
    Bytes record;
  } cases[] = {
      {"checksum byte off by one", wrongSum},
      {"length field beyond the record", longerThanSent},
      {"no room for a checksum", {0x84, 0x00, 0x00}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Start();
    Connect();
    EnterBootAndErase();
    Reply r = Store(c.record);
    EXPECT_EQ(r.result, 2);
    EXPECT_EQ(r.major, 19);
    EXPECT_EQ(r.minor, 0xFA);
    EXPECT_EQ(sim_->State().cpuFlash.recordsStored, 1) << "only the erase record";
    // The end record 0x8A asks for verification, which fails with minor 0xFD once a record has
    // been refused.
    Reply end = Store(MakeRecord(0x8A, {}));
    EXPECT_EQ(end.result, 2);
    EXPECT_EQ(end.major, 19);
    EXPECT_EQ(end.minor, 0xFD);
    ASSERT_TRUE(sim_->WaitForTrace(5, kExchangeMs));
    // Entries 0 to 2 come from connecting and from EnterBootAndErase, so the refused record is
    // entry 3.
    EXPECT_EQ(sim_->Trace()[3].result, "bad checksum");
    EXPECT_EQ(sim_->Trace()[4].result, "verify failed");
    Close();
    sim_.reset();
  }
}

TEST_F(SimTest, VerificationFailsWithoutEraseOrWhenTheScenarioSays) {
  const Bytes data = MakeRecord(0x84, {9, 9});
  const Bytes end = MakeRecord(0x8A, {});
  // Without erase, the scenario lets verification pass but no erase record was stored. With erase,
  // the erase happens but the scenario makes verification fail. Both end with minor 0xFD.
  for (bool erase : {false, true}) {
    SCOPED_TRACE(erase ? "verify = fail" : "no erase");
    Scenario s = QuickScenario();
    s.verifyPasses = !erase;
    Start(s);
    Connect();
    if (erase) {
      EnterBootAndErase();
    } else {
      ASSERT_EQ(Exchange('M', Request(8)).result, 0);
    }
    // A data record is accepted in both cases; only the end record reports the failure.
    ASSERT_EQ(Store(data).result, 0);
    Reply r = Store(end);
    EXPECT_EQ(r.result, 2);
    EXPECT_EQ(r.major, 19);
    EXPECT_EQ(r.minor, 0xFD);
    EXPECT_TRUE(sim_->State().cpuFlash.verifyDone);
    EXPECT_FALSE(sim_->State().cpuFlash.verified);
    Close();
    sim_.reset();
  }
}

TEST_F(SimTest, StoresOutsideBootModeAreRefused) {
  Start();
  Connect();
  // Without request 8 first, even the erase record 0x88 is refused with major 1, and no erase is
  // counted.
  Reply r = Store(MakeRecord(0x88, {0, 0}));
  EXPECT_EQ(r.result, 2);
  EXPECT_EQ(r.major, 1);
  EXPECT_EQ(sim_->State().cpuFlash.erases, 0);
}

TEST_F(SimTest, EraseAndVerificationTakeTheirTime) {
  Scenario s = QuickScenario();
  s.eraseMs = 300;
  s.verifyMs = 200;
  Start(s);
  Connect();
  ASSERT_EQ(Exchange('M', Request(8)).result, 0);
  using Clock = std::chrono::steady_clock;
  auto start = Clock::now();
  ASSERT_EQ(Store(MakeRecord(0x88, {0, 0})).result, 0);
  // Lower bounds only: the reply to the erase record comes no sooner than eraseMs after it was
  // sent.
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(300));
  start = Clock::now();
  ASSERT_EQ(Store(MakeRecord(0x8A, {})).result, 0);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(200));
}

TEST_F(SimTest, ModuleBehindTheGatewayBootsAndIsUpdated) {
  Scenario s = QuickScenario();
  std::string error;
  ASSERT_TRUE(ApplySetting("module", "2 5 IOM-16 boot 1 0", s, error)) << error;
  Start(s);
  Connect();
  // Request 16 opens the gateway. Byte 28 packs the slot in its high nibble and the rack in its
  // low nibble.
  Reply none = Exchange('M', Request(16, [](Mailbox& m) {
    m[27] = 3;
    m[28] = 0x42;  // slot 4, rack 2: nothing there
    m[29] = 0xFA;
  }));
  // An empty slot is answered with major 5, minor 0xCF, the same minor a stale handle gets later.
  EXPECT_EQ(none.result, 2);
  EXPECT_EQ(none.major, 5);
  EXPECT_EQ(none.minor, 0xCF);

  Reply open = Exchange('M', Request(16, [](Mailbox& m) {
    m[27] = 3;
    m[28] = 0x52;  // slot 5, rack 2
    m[29] = 0xFA;
  }));
  ASSERT_EQ(open.result, 0);
  ASSERT_EQ(open.text.size(), 8u);
  EXPECT_EQ(open.text[4], 0x52);
  EXPECT_EQ(open.text[5], 0xFA);
  // The first four reply bytes are the handle, and bytes 4 and 5 echo the module's address.
  const uint8_t* handle = open.text.data();
  EXPECT_TRUE(sim_->State().gatewayOpen);

  auto viaGateway = [&](int index) {
    // Mailbox bytes 12 to 15 carry the handle, which sends the request to the module instead of
    // the CPU.
    return Request(index, [&](Mailbox& m) { std::copy(handle, handle + 4, m.begin() + 12); });
  };
  Reply first = Exchange('M', viaGateway(8));
  ASSERT_EQ(first.result, 0);
  EXPECT_EQ(first.mailbox[20], 1) << "not yet";
  EXPECT_FALSE(sim_->State().modules.at(0).flash.bootMode);
  Reply second = Exchange('M', viaGateway(8));
  ASSERT_EQ(second.result, 0);
  EXPECT_EQ(second.mailbox[20], 0);
  EXPECT_TRUE(sim_->State().modules.at(0).flash.bootMode);
  EXPECT_FALSE(sim_->State().cpuFlash.bootMode) << "the CPU stays as it was";

  Reply type = Exchange('M', viaGateway(9));
  ASSERT_EQ(type.result, 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(type.text.data())), "IOM-16");

  const Bytes id = MakeRecord(0x88, {0, 0, 'M'});
  const Bytes end = MakeRecord(0x8A, {});
  // A chunk size of 16400 sends each record whole. The handle routes it to the module, so the CPU
  // stores nothing.
  ASSERT_EQ(Store(id, 16400, handle).result, 0);
  ASSERT_EQ(Store(end, 16400, handle).result, 0);
  const ModuleState module = sim_->State().modules.at(0);
  // Both request-8 exchanges through the gateway count as boot requests.
  EXPECT_EQ(module.bootRequests, 2);
  EXPECT_TRUE(module.flash.verified);
  EXPECT_EQ(module.flash.records, (std::vector<Bytes>{id, end}));
  EXPECT_EQ(sim_->State().cpuFlash.recordsStored, 0);

  // The close request 17 carries the handle in bytes 19 to 22, not in 12 to 15.
  Mailbox close = Request(17, [&](Mailbox& m) { std::copy(handle, handle + 4, m.begin() + 19); });
  ASSERT_EQ(Exchange('M', close).result, 0);
  EXPECT_FALSE(sim_->State().gatewayOpen);
  EXPECT_EQ(Exchange('M', close).major, 5) << "closed already";
  Reply stale = Exchange('M', viaGateway(9));
  EXPECT_EQ(stale.result, 2);
  EXPECT_EQ(stale.minor, 0xCF);
  // Eleven entries: one from connecting and one for each of the ten exchanges above. Entry 6 is
  // the first store, tagged with the module's rack and slot.
  ASSERT_TRUE(sim_->WaitForTrace(11, kExchangeMs));
  const TraceEntry store = sim_->Trace()[6];
  EXPECT_EQ(store.request, Request::kStoreRecord);
  EXPECT_EQ(store.rack, 2);
  EXPECT_EQ(store.slot, 5);
}

TEST_F(SimTest, LineHangsUpAfterTheChosenRecordAndComesBack) {
  Scenario s = QuickScenario();
  std::string error;
  // The hangup comes after record 2, which is the first Store below, because EnterBootAndErase
  // stores record 1.
  ASSERT_TRUE(ApplySetting("fault", "record 2 hangup", s, error)) << error;
  Start(s);
  Connect();
  EnterBootAndErase();
  ASSERT_EQ(Store(MakeRecord(0x84, {1})).result, 0);
  // The record sent after the hangup is not stored and is sent again after reopening.
  EXPECT_EQ(Store(MakeRecord(0x84, {2})).result, 3) << "the device has gone";
  EXPECT_EQ(sim_->State().hangUps, 1);
  Close();
  // The link leads to the new line; the target kept its state.
  ASSERT_EQ(Open(), 0);
  ASSERT_EQ(Attach(), 0);
  ASSERT_EQ(Store(MakeRecord(0x84, {2})).result, 0);
  // The erase record, record 2 and the resent record make three.
  EXPECT_EQ(sim_->State().cpuFlash.recordsStored, 3);
}

}  // namespace
}  // namespace zvpsim::testing
