// The transfer's observer: it sees every record as read for sending, per
// file, so a caller can state which bytes went to the target, even when a
// file was replaced after the release was checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include "engine/run_state.h"
#include "engine/transfer_observer.h"
#include "engine/update_engine.h"
#include "fake_window.h"
#include "fake_zvp.h"
#include "journal.h"
#include "release_fixture.h"

namespace engine_test {
namespace {

// The two counters count callbacks, so a file opened twice, or ended without being opened, shows
// as a count other than 1.
struct SeenFile {
  int opened = 0;
  int ended = 0;
  std::vector<uint8_t> bytes;
};

class RecordingObserver : public engine::TransferObserver {
 public:
  void FileOpened(int32_t file) override { ++files[file].opened; }
  // Records are appended in call order, so the bytes equal the file's contents only if every
  // record was reported once and in order.
  void RecordRead(int32_t file, const uint8_t* bytes, std::size_t size) override {
    files[file].bytes.insert(files[file].bytes.end(), bytes, bytes + size);
  }
  void FileEnded(int32_t file) override { ++files[file].ended; }
  std::map<int32_t, SeenFile> files;
};

// Reads the whole file as raw bytes; a file that can't be opened gives an empty vector.
std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class TransferObserverTest : public ::testing::Test {
 protected:
  // Settings are fixed before any engine exists, because Transfer builds its engine from them.
  TransferObserverTest() { settings.ApplyDescriptor(0, 19200, 60, 60); }
  // Each call builds a fresh engine, attaches the observer, switches it to Updating and opens the
  // link; only then does it transfer.
  engine::UpdateResult Transfer() {
    engine::CUpdateEngine engine(window, descriptor, settings, zvp.Table(), clock);
    engine.SetTransferObserver(&observer);
    engine.SetRunState(engine::RunState::Updating);
    EXPECT_EQ(engine.OpenLink(), engine::ZvpResult::kSuccess);
    return engine.TransferFirmware();
  }
  // Joins the text of every StoreRecord in request order, which is every byte that went to the
  // target.
  std::vector<uint8_t> StoredBytes() const {
    std::vector<uint8_t> out;
    for (const SentRequest& r : zvp.requests) {
      if (r.name == "StoreRecord") out.insert(out.end(), r.text.begin(), r.text.end());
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
  RecordingObserver observer;
};

// EmfPath counts files from 1 while the observer's file numbers start at 0, hence i + 1 below.
TEST_F(TransferObserverTest, SeesEachFileWholeAsRead) {
  ASSERT_TRUE(release.Make(descriptor, 2, 4, {150, 90}));
  EXPECT_EQ(Transfer(), engine::UpdateResult::kOk);
  ASSERT_EQ(observer.files.size(), 2u);
  for (int32_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(observer.files[i].opened, 1);
    EXPECT_EQ(observer.files[i].ended, 1);
    // Identification and end records of the second file are read but not
    // sent; they are still part of what was read.
    EXPECT_EQ(observer.files[i].bytes, FileBytes(release.EmfPath(i + 1)));
  }
}

TEST_F(TransferObserverTest, AFileReplacedAfterTheCheckIsSeenAsItIsSent) {
  ASSERT_TRUE(release.Make(descriptor, 2, 4, {150}));
  ReleaseFixture other;
  firmware::FirmwareDescriptor otherDescriptor;
  ASSERT_TRUE(other.Make(otherDescriptor, 2, 6, {77}));
  const std::vector<uint8_t> replacement = FileBytes(other.EmfPath(2));
  ASSERT_NE(replacement, FileBytes(release.EmfPath(2)));
  // The replacement lands after release.Make has filled the descriptor, so the engine reads bytes
  // other than the ones the descriptor was built from.
  std::filesystem::rename(other.EmfPath(2), release.EmfPath(2));

  EXPECT_EQ(Transfer(), engine::UpdateResult::kOk);
  EXPECT_EQ(observer.files[1].bytes, replacement);
  // The stored records are the replacement's, without its identification record.
  const std::vector<Record> sent = SplitRecords(replacement);
  const std::vector<uint8_t> stored = StoredBytes();
  std::vector<uint8_t> tail;
  // Record 0 of the replacement is its identification record, which a later file doesn't send; the
  // rest must end the stored stream, since the first file's records come before it.
  for (std::size_t r = 1; r < sent.size(); ++r) tail.insert(tail.end(), sent[r].begin(), sent[r].end());
  ASSERT_GE(stored.size(), tail.size());
  // Compares the tail with the last tail.size() bytes of everything stored.
  EXPECT_TRUE(std::equal(tail.begin(), tail.end(), stored.end() - static_cast<long>(tail.size())));
}

TEST_F(TransferObserverTest, AFileCutShortIsNeverReportedAsEnded) {
  ASSERT_TRUE(release.Make(descriptor, 1, 5, {100}));
  // Cutting the file to 250 bytes tears a record: the transfer fails, the file is opened but never
  // ended, and fewer than 250 bytes are reported, so the torn record is not passed on.
  std::filesystem::resize_file(release.EmfPath(1), 250);
  EXPECT_EQ(Transfer(), engine::UpdateResult::kEmfCorrupted);
  EXPECT_EQ(observer.files[0].opened, 1);
  EXPECT_EQ(observer.files[0].ended, 0);
  EXPECT_LT(observer.files[0].bytes.size(), 250u);
}

}  // namespace
}  // namespace engine_test
