// The engine's window as a test sees it: posts, cursors and boxes are
// journaled, answers and typed passwords come from the test's script.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/clock.h"
#include "engine/window_services.h"
#include "journal.h"

namespace engine_test {

class FakeWindow : public engine::WindowServices {
 public:
  explicit FakeWindow(Journal& journal) : journal_(journal) {}

  // --- Script ---
  std::deque<engine::MessageBoxAnswer> answers;  // else Yes for Yes/No, Ok for OK
  int32_t rack = 0;
  int32_t slot = 1;
  std::map<int32_t, int32_t> timeouts{{0, 0}, {1, 3000}, {2, 15000}, {3, 60000}, {4, 0}, {5, 60000}};
  // Typed into the password dialog, one per Continue; then Cancel.
  std::vector<std::string> typedPasswords;

  // --- What happened ---
  std::vector<engine::PostedMessage> posts;
  std::vector<engine::MessageBoxRequest> boxes;        // owned by the main window
  std::vector<engine::MessageBoxRequest> dialogBoxes;  // owned by the password dialog
  std::vector<engine::UpdateResult> continueResults;
  int passwordDialogs = 0;

  std::vector<std::string> StatusTexts() const;

  void PostUpdateMessage(engine::PostedMessage message) override;
  void SetBusyCursor(int32_t shape) override;
  int32_t GetSelectedRack() override { return rack; }
  int32_t GetSelectedSlot() override { return slot; }
  engine::MessageBoxAnswer ShowMessageBox(const engine::MessageBoxRequest& box) override;
  engine::PasswordDialogEnd RunPasswordDialog(
      const engine::PasswordContinueHandler& onContinue) override;
  int32_t GetTimeoutMs(int32_t index) override;

 private:
  Journal& journal_;
};

// A password dialog with a typed text; its boxes go to the window's
// dialogBoxes and answer OK.
class TypedPassword : public engine::PasswordDialog {
 public:
  TypedPassword(std::string password, FakeWindow& window, Journal& journal)
      : password_(std::move(password)), window_(window), journal_(journal) {}
  const std::string& Password() const override { return password_; }
  engine::MessageBoxAnswer ShowMessageBox(const engine::MessageBoxRequest& box) override;

 private:
  std::string password_;
  FakeWindow& window_;
  Journal& journal_;
};

// Records every wait instead of waiting.
class FakeClock : public engine::Clock {
 public:
  explicit FakeClock(Journal& journal) : journal_(journal) {}
  void SleepMs(int32_t ms) override {
    waits.push_back(ms);
    journal_.Add("wait " + std::to_string(ms));
  }
  // A wait that may be cut short is one entry, as a plain wait; duringWait
  // runs first (a test presses Abort there), then the stop condition decides.
  bool SleepUnless(int32_t ms, const std::function<bool()>& stopRequested) override {
    if (duringWait) duringWait(ms);
    if (stopRequested()) {
      journal_.Add("wait " + std::to_string(ms) + " cut short");
      return false;
    }
    SleepMs(ms);
    return true;
  }
  std::vector<int32_t> waits;
  std::function<void(int32_t)> duringWait;

 private:
  Journal& journal_;
};

}  // namespace engine_test
