// The firmware transfer: the first file's identification record starts the
// erase, every ordinary record is stored, the last file's end record starts
// the verification. The other identification and end records are read and
// counted in the progress, but not sent.
#include <cstdio>

#include "engine/run_state.h"
#include "engine/update_engine.h"
#include "engine/update_result.h"
#include "firmware/file_results.h"
#include "zvp.h"

namespace engine {
namespace {

constexpr const char* kErasingText = "Erasing FLASH memory on target ...";
constexpr const char* kStoringFormat = "Storing at %d baud ...";
constexpr const char* kVerifyingText = "Waiting for target to verify firmware ...";

}  // namespace

// Returns kOk once the last file's end record is stored. A failed open, read or store, or an abort
// seen between steps, ends the transfer with its own result. Example: two files, each an
// identification record, three records and an end record, give 8 stores and 10 counted blocks.
UpdateResult CUpdateEngine::TransferFirmware() {
  int32_t blocks = 0;
  int32_t bytes = 0;
  const int32_t fileCount = descriptor_.NumEmfs;
  // Every record read, sent or not, goes to the observer as it was read.
  auto recordRead = [&](int32_t file, uint16_t size) {
    if (transferObserver_ != nullptr) transferObserver_->RecordRead(file, transferBuffer_.data(), size);
  };
  // Each counted record adds one block and its size in bytes, then posts the running totals.
  auto countRecord = [&](uint16_t size) {
    ++blocks;
    bytes += size;
    window_.PostUpdateMessage(ProgressMessage(blocks, bytes));
  };

  for (int32_t i = 0; i < fileCount; ++i) {
    firmware::EmfFile* emf = descriptor_.EmfAt(i);
    // A missing file entry counts as not opened.
    if (emf == nullptr || !emf->OpenImage()) return UpdateResult::kEmfNotOpened;
    if (transferObserver_ != nullptr) transferObserver_->FileOpened(i);
    uint16_t size = 0;
    if (emf->ReadIdRecord(transferBuffer_.data(), size) != firmware::kFileOk) return UpdateResult::kEmfCorrupted;
    recordRead(i, size);

    // Only the first file's identification record is stored. StoreRecord sends the transfer
    // buffer's first size bytes, so the record just read goes out under the erase time-out.
    if (i == 0) {
      window_.PostUpdateMessage(StatusMessage(kErasingText));
      int32_t savedMs = 0;
      const bool lengthened =
          ChangeReadTimeout(window_.GetTimeoutMs(kTimeoutFlashErase), &savedMs) ==
          ZvpResult::kSuccess;
      if (StoreRecord(size) != ZvpResult::kSuccess) return UpdateResult::kEraseFailed;
      if (lengthened) RestoreReadTimeout(savedMs);
      if (GetRunState() == RunState::AbortRequested) return UpdateResult::kAborted;
      char status[64];
      std::snprintf(status, sizeof status, kStoringFormat, static_cast<int>(BaudRate()));
      window_.PostUpdateMessage(StatusMessage(status));
    }
    // Every identification record is counted, whether or not it was stored.
    countRecord(size);

    const bool lastFile = i == fileCount - 1;
    for (;;) {
      // An abort is checked before each read, so it ends the transfer between records.
      if (GetRunState() == RunState::AbortRequested) return UpdateResult::kAborted;
      bool last = false;
      if (emf->ReadRecord(transferBuffer_.data(), size, last) != firmware::kFileOk) {
        return UpdateResult::kEmfCorrupted;
      }
      recordRead(i, size);
      if (last && transferObserver_ != nullptr) transferObserver_->FileEnded(i);
      // The end record of any file but the last is counted and not stored.
      if (last && !lastFile) {
        countRecord(size);
        break;
      }
      int32_t savedMs = 0;
      bool lengthened = false;
      // Only the last file's end record gets the verifying status and the verify time-out.
      if (last) {
        window_.PostUpdateMessage(StatusMessage(kVerifyingText));
        lengthened = ChangeReadTimeout(window_.GetTimeoutMs(kTimeoutVerify), &savedMs) ==
                     ZvpResult::kSuccess;
      }
      if (StoreRecord(size) != ZvpResult::kSuccess) return UpdateResult::kStoreFailed;
      countRecord(size);
      if (lengthened) RestoreReadTimeout(savedMs);
      if (GetRunState() == RunState::AbortRequested) return UpdateResult::kAborted;
      if (last) break;
    }
    // This is reached only after the file's end record has been handled.
    emf->CloseImage();
  }
  return UpdateResult::kOk;
}

}  // namespace engine
