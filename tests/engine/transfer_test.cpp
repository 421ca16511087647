// The firmware transfer on a scripted link: which records go on the wire,
// progress, status texts, time-outs around the erase and the verification,
// the abort checks and the failures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "engine/run_state.h"
#include "engine/update_engine.h"
#include "fake_window.h"
#include "fake_zvp.h"
#include "journal.h"
#include "release_fixture.h"

namespace engine_test {
namespace {

using ::testing::ElementsAre;

class TransferTest : public ::testing::Test {
 protected:
  TransferTest() {
    // HookedProcessMessage is a plain function pointer with no context, so the fixture registers
    // itself in the static current_; only one fixture may be alive at a time.
    current_ = this;
    table_ = zvp.Table();
    // Only the engine built by Engine() uses this hooked table; cases that build their own engine
    // from zvp.Table() bypass the hook.
    table_.ProcessMessage = &HookedProcessMessage;
    settings.ApplyDescriptor(0, 19200, 60, 60);
  }
  // Clears current_ so a hook called after the fixture is gone finds null.
  ~TransferTest() override { current_ = nullptr; }

  // Built on first use, after the test has filled descriptor with release.Make; a hook then
  // reaches the same engine while it transfers.
  engine::CUpdateEngine& Engine() {
    if (!engine_) {
      engine_ = std::make_unique<engine::CUpdateEngine>(window, descriptor, settings, table_, clock);
      engine_->SetRunState(engine::RunState::Updating);
      EXPECT_EQ(engine_->OpenLink(), engine::ZvpResult::kSuccess);
    }
    return *engine_;
  }

  // Runs `hook` after StoreRecord number `n` (from 1) has been answered.
  void AfterStore(int n, std::function<void()> hook) {
    // One hook at a time; a later call replaces the earlier one.
    afterStore_ = n;
    hook_ = std::move(hook);
  }

  // Each StoreRecord's text in request order, one Record per request.
  std::vector<Record> Stored() const {
    std::vector<Record> out;
    for (const SentRequest& r : zvp.requests) {
      if (r.name == "StoreRecord") out.push_back(r.text);
    }
    return out;
  }
  // Each progress post as a pair: wParam is the count of records read, lParam the bytes read so
  // far.
  std::vector<std::pair<uint64_t, int64_t>> Progress() const {
    std::vector<std::pair<uint64_t, int64_t>> out;
    for (const auto& p : window.posts) {
      if (p.message == engine::WM_UPDATE_PROGRESS) out.emplace_back(p.wParam, p.lParam);
    }
    return out;
  }

  Journal journal;
  FakeZvp zvp{journal};
  FakeWindow window{journal};
  FakeClock clock{journal};
  firmware::FirmwareDescriptor descriptor;
  engine::ConnectionSettings settings;
  ReleaseFixture release;

 private:
  // Forwards to the fake, then counts StoreRecord requests; when the count reaches afterStore_ the
  // hook runs after the reply is made but before the engine sees the result.
  static int32_t HookedProcessMessage(int32_t msgType, uint8_t textType, uint8_t* request,
                                      uint16_t textLength, const uint8_t* text, uint8_t* reply,
                                      uint16_t* replyLength, uint8_t* replyText, uint16_t maxChunk,
                                      uint8_t* major, uint8_t* minor) {
    TransferTest& t = *current_;
    const int32_t result = t.zvp.ProcessMessage(msgType, textType, request, textLength, text, reply,
                                                replyLength, replyText, maxChunk, major, minor);
    // The short-circuit counts only StoreRecord requests; with afterStore_ left at 0 the count,
    // starting at 1, never matches.
    if (t.zvp.requests.back().name == "StoreRecord" && ++t.stores_ == t.afterStore_ && t.hook_) {
      t.hook_();
    }
    return result;
  }

  // Inline static, so the definition lives here in the class with no out-of-line definition.
  static inline TransferTest* current_ = nullptr;
  engine::ZvpApi table_{};
  std::unique_ptr<engine::CUpdateEngine> engine_;
  int stores_ = 0;
  int afterStore_ = 0;
  std::function<void()> hook_;
};

// Record sizes as int64_t to compare with the signed lParam of progress posts.
int64_t Size(const Record& r) { return static_cast<int64_t>(r.size()); }

// With three records (erase, data, verification), all are stored and progress runs 1, 2, 3, the
// last post carrying descriptor.TotalBytes.
TEST_F(TransferTest, OneFileSendsEraseDataAndVerificationRecords) {
  ASSERT_TRUE(release.Make(descriptor, 1, 3, {300}));
  const std::vector<Record> file = release.Records(1);
  ASSERT_EQ(file.size(), 3u);

  EXPECT_EQ(Engine().TransferFirmware(), engine::UpdateResult::kOk);
  EXPECT_EQ(Stored(), file);
  EXPECT_THAT(Progress(), ElementsAre(std::pair<uint64_t, int64_t>{1, Size(file[0])},
                                      std::pair<uint64_t, int64_t>{2, Size(file[0]) + Size(file[1])},
                                      std::pair<uint64_t, int64_t>{3, descriptor.TotalBytes}));
  EXPECT_THAT(window.StatusTexts(),
              ElementsAre("Erasing FLASH memory on target ...", "Storing at 19200 baud ...",
                          "Waiting for target to verify firmware ..."));
  // The erase and the verification wait with their own time-outs; the one in
  // force before comes back after each.
  EXPECT_THAT(journal.Only("timeout"),
              ElementsAre("timeout 60000", "timeout 3000", "timeout 60000", "timeout 3000"));
  EXPECT_THAT(journal.Only("StoreRecord"), ::testing::SizeIs(3));
}

// Per file: record 0, a data record, then a last record. From file A go the erase and the data;
// A's last record and B's identification record stay home. Each of the six records still gets a
// progress post.
TEST_F(TransferTest, LaterFilesSendOnlyTheirOrdinaryRecordsButCountAll) {
  ASSERT_TRUE(release.Make(descriptor, 2, 3, {120}));
  const std::vector<Record> a = release.Records(1), b = release.Records(2);

  EXPECT_EQ(Engine().TransferFirmware(), engine::UpdateResult::kOk);
  EXPECT_EQ(Stored(), (std::vector<Record>{a[0], a[1], b[1], b[2]}));
  const auto progress = Progress();
  ASSERT_EQ(progress.size(), 6u);
  EXPECT_EQ(progress.back().first, static_cast<uint64_t>(descriptor.TotalRecords));
  EXPECT_EQ(progress.back().second, descriptor.TotalBytes);
  // progress[3] is the fourth record read, B's identification record, so its byte count holds all
  // of A plus b[0].
  EXPECT_EQ(progress[3].second, Size(a[0]) + Size(a[1]) + Size(a[2]) + Size(b[0]))
      << "A's end record and B's identification record are counted";
}

// The hook fires once the erase StoreRecord is answered; the engine sees the abort right after the
// erase and returns before the storing text or any progress, even for the erase record.
TEST_F(TransferTest, AbortDuringTheEraseEndsAfterItWithoutTheStoringText) {
  ASSERT_TRUE(release.Make(descriptor, 1, 4));
  AfterStore(1, [&] { Engine().SetRunState(engine::RunState::AbortRequested); });

  EXPECT_EQ(Engine().TransferFirmware(), engine::UpdateResult::kAborted);
  EXPECT_EQ(Stored().size(), 1u);
  EXPECT_THAT(window.StatusTexts(), ElementsAre("Erasing FLASH memory on target ..."));
  EXPECT_TRUE(Progress().empty());
}

// With four records (erase, two data, last), the hook fires after the second data record. Three
// progress posts follow, the last record is never read, and the verification text never appears.
TEST_F(TransferTest, AbortDuringTheLastDataStoreNeverReadsTheEndRecord) {
  ASSERT_TRUE(release.Make(descriptor, 1, 4));
  AfterStore(3, [&] { Engine().SetRunState(engine::RunState::AbortRequested); });

  EXPECT_EQ(Engine().TransferFirmware(), engine::UpdateResult::kAborted);
  EXPECT_EQ(Stored().size(), 3u);
  EXPECT_EQ(Progress().size(), 3u);
  EXPECT_THAT(window.StatusTexts(), ::testing::Not(::testing::Contains(
                                        "Waiting for target to verify firmware ...")));
}

// Store 1 is the erase and gives kEraseFailed; store 2 is data and store 4 the verification, and
// both give kStoreFailed. The status bytes of the refusal stay readable afterwards.
TEST_F(TransferTest, RefusedStoresGiveTheirResultsAndKeepTheStatus) {
  const struct {
    const char* name;
    int refusedStore;  // from 1
    engine::UpdateResult result;
    int stores;
    const char* lastTimeout;  // the erase or verification time-out stays in force
  } cases[] = {
      {.name = "erase",
       .refusedStore = 1,
       .result = engine::UpdateResult::kEraseFailed,
       .stores = 1,
       .lastTimeout = "timeout 60000"},
      {.name = "data",
       .refusedStore = 2,
       .result = engine::UpdateResult::kStoreFailed,
       .stores = 2,
       .lastTimeout = "timeout 3000"},
      {.name = "verification",
       .refusedStore = 4,
       .result = engine::UpdateResult::kStoreFailed,
       .stores = 4,
       .lastTimeout = "timeout 60000"},
  };
  // Each case scripts OK answers for the stores before the refused one, then the error 19/0xFD.
  // The engine is built from zvp.Table(), so the AfterStore hook plays no part.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The journal and request list belong to the fixture and would mix cases unless cleared.
    journal.Clear();
    zvp.requests.clear();
    firmware::FirmwareDescriptor d;
    ReleaseFixture r;
    ASSERT_TRUE(r.Make(d, 1, 4));
    for (int i = 1; i < c.refusedStore; ++i) zvp.Reply("StoreRecord", Reply::Ok());
    zvp.Reply("StoreRecord", Reply::Error(19, 0xFD));
    engine::CUpdateEngine engine(window, d, settings, zvp.Table(), clock);
    engine.SetRunState(engine::RunState::Updating);
    ASSERT_EQ(engine.OpenLink(), engine::ZvpResult::kSuccess);
    EXPECT_EQ(engine.TransferFirmware(), c.result);
    EXPECT_EQ(journal.Only("StoreRecord").size(), static_cast<std::size_t>(c.stores));
    EXPECT_EQ(engine.MajorStatus(), 19);
    EXPECT_EQ(engine.MinorStatus(), 0xFD);
    // A refused erase or verification returns with its own time-out still set. The data case shows
    // the 3000 restored after the erase.
    EXPECT_EQ(journal.Only("timeout").back(), c.lastTimeout);
  }
}

// A file deleted after the check can't be opened. A file cut short, inside a record or just before
// its end record, reports kEmfCorrupted.
TEST_F(TransferTest, VanishedOrCutShortFilesEndTheTransfer) {
  const struct {
    const char* name;
    std::function<void(const ReleaseFixture&)> damage;
    engine::UpdateResult result;
  } cases[] = {
      {.name = "second file deleted after the check",
       .damage = [](const ReleaseFixture& r) { std::filesystem::remove(r.EmfPath(2)); },
       .result = engine::UpdateResult::kEmfNotOpened},
      {.name = "second file cut inside its last data record",
       .damage =
           [](const ReleaseFixture& r) {
             const auto records = r.Records(2);
             // Removes the last record plus 5 bytes, so the record before it, the last data
             // record, is torn.
             std::filesystem::resize_file(r.EmfPath(2), std::filesystem::file_size(r.EmfPath(2)) -
                                                            records.back().size() - 5);
           },
       .result = engine::UpdateResult::kEmfCorrupted},
      {.name = "second file without an end record",
       .damage =
           [](const ReleaseFixture& r) {
             const auto records = r.Records(2);
             // Removes exactly the last record, so every record left is whole but the end record
             // is missing.
             std::filesystem::resize_file(
                 r.EmfPath(2), std::filesystem::file_size(r.EmfPath(2)) - records.back().size());
           },
       .result = engine::UpdateResult::kEmfCorrupted},
  };
  // Each case builds its own release and engine, so one case's damage never reaches the next.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    firmware::FirmwareDescriptor d;
    ReleaseFixture r;
    ASSERT_TRUE(r.Make(d, 2, 4));
    c.damage(r);
    engine::CUpdateEngine engine(window, d, settings, zvp.Table(), clock);
    engine.SetRunState(engine::RunState::Updating);
    ASSERT_EQ(engine.OpenLink(), engine::ZvpResult::kSuccess);
    EXPECT_EQ(engine.TransferFirmware(), c.result);
  }
}

}  // namespace
}  // namespace engine_test
