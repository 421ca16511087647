/*
 * Implements the scripted window that the engine tests drive. Each call records what it received
 * in the test's lists and adds a journal entry. Message boxes take their answer from the test's
 * queue, or from a default once the queue is empty. The password dialog hands each typed password,
 * in order, to the engine's Continue handler until one is accepted. Boxes raised from inside that
 * dialog go to dialogBoxes rather than boxes, so a test can tell which window owned them.
 */
#include "fake_window.h"

namespace engine_test {
namespace {

// With nothing scripted, a Yes/No box gets Yes and a box with any other buttons gets Ok.
engine::MessageBoxAnswer DefaultAnswer(const engine::MessageBoxRequest& box) {
  return box.buttons == engine::MessageBoxButtons::YesNo ? engine::MessageBoxAnswer::Yes
                                                         : engine::MessageBoxAnswer::Ok;
}

}  // namespace

// The journal entry is "dialog box …" rather than "box …", so the journal also shows which window
// raised the box.
engine::MessageBoxAnswer TypedPassword::ShowMessageBox(const engine::MessageBoxRequest& box) {
  window_.dialogBoxes.push_back(box);
  journal_.Add("dialog box " + box.caption);
  return DefaultAnswer(box);
}

std::vector<std::string> FakeWindow::StatusTexts() const {
  std::vector<std::string> texts;
  for (const auto& p : posts) {
    if (p.message == engine::WM_UPDATE_STATUS) texts.push_back(p.text);
  }
  return texts;
}

void FakeWindow::PostUpdateMessage(engine::PostedMessage message) {
  journal_.Add("post " + message.text);
  posts.push_back(std::move(message));
}

void FakeWindow::SetBusyCursor(int32_t shape) { journal_.Add("cursor " + std::to_string(shape)); }

engine::MessageBoxAnswer FakeWindow::ShowMessageBox(const engine::MessageBoxRequest& box) {
  boxes.push_back(box);
  journal_.Add("box " + box.caption);
  if (answers.empty()) return DefaultAnswer(box);
  engine::MessageBoxAnswer a = answers.front();
  answers.pop_front();
  return a;
}

engine::PasswordDialogEnd FakeWindow::RunPasswordDialog(
    const engine::PasswordContinueHandler& onContinue) {
  ++passwordDialogs;
  journal_.Add("password dialog");
  // Each typed password gets a fresh TypedPassword, and the loop ends with Continue at the first
  // kOk. If every password is refused, or none is scripted, the dialog ends with Cancel. Example:
  // {"GUESS","SECRET"} with only the second accepted records [kPrivilegeFailed, kOk] in
  // continueResults.
  for (const std::string& typed : typedPasswords) {
    TypedPassword dialog(typed, *this, journal_);
    const engine::UpdateResult r = onContinue(dialog);
    continueResults.push_back(r);
    if (r == engine::UpdateResult::kOk) {
      journal_.Add("dialog continue");
      return engine::PasswordDialogEnd::Continue;
    }
  }
  journal_.Add("dialog cancel");
  return engine::PasswordDialogEnd::Cancel;
}

// An index missing from the map yields 0.
int32_t FakeWindow::GetTimeoutMs(int32_t index) {
  auto it = timeouts.find(index);
  return it != timeouts.end() ? it->second : 0;
}

}  // namespace engine_test
