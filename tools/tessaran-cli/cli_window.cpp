/*
 * Carries the engine's window calls from the worker thread to the main thread as WorkerEvents on
 * the shared queue. Questions and password prompts attach a promise to their event and block on
 * its future until the main thread sets it. A typed password is wrapped in a dialog object whose
 * destructor wipes its copy.
 */
#include "cli_window.h"

#include "engine/secret.h"

namespace cli {
namespace {

// The password dialog as its Continue handler sees it.
class TypedPassword : public engine::PasswordDialog {
 public:
  TypedPassword(std::string password, CliWindow& window)
      : password_(std::move(password)), window_(window) {}
  // Runs at the end of every loop pass, including when the handler rejects the password and the
  // prompt is shown again.
  ~TypedPassword() override { engine::WipeSecret(password_); }
  const std::string& Password() const override { return password_; }
  engine::MessageBoxAnswer ShowMessageBox(const engine::MessageBoxRequest& box) override {
    return window_.ShowMessageBox(box);
  }

 private:
  std::string password_;
  CliWindow& window_;
};

}  // namespace

// No promise is attached, so the worker goes on at once without waiting for the main thread.
void CliWindow::PostUpdateMessage(engine::PostedMessage message) {
  WorkerEvent event;
  event.posted = std::move(message);
  events_.Push(std::move(event));
}

engine::MessageBoxAnswer CliWindow::ShowMessageBox(const engine::MessageBoxRequest& box) {
  std::promise<engine::MessageBoxAnswer> answer;
  auto future = answer.get_future();
  WorkerEvent event;
  event.kind = WorkerEvent::Kind::MessageBox;
  event.box = box;
  // The promise lives in this stack frame, and the pointer stays valid because future.get() below
  // blocks until the main thread has set it.
  event.boxAnswer = &answer;
  events_.Push(std::move(event));
  return future.get();
}

engine::PasswordDialogEnd CliWindow::RunPasswordDialog(
    const engine::PasswordContinueHandler& onContinue) {
  // Asks again each time the handler does not return kOk; only a cancelled prompt (an empty
  // optional) or kOk leaves the loop.
  for (;;) {
    std::promise<std::optional<std::string>> typed;
    auto future = typed.get_future();
    WorkerEvent event;
    event.kind = WorkerEvent::Kind::Password;
    event.password = &typed;
    events_.Push(std::move(event));
    std::optional<std::string> password = future.get();
    if (!password) return engine::PasswordDialogEnd::Cancel;
    // Copied, then wiped here: a moved short string would leave its bytes behind.
    TypedPassword dialog(*password, *this);
    engine::WipeSecret(*password);
    if (onContinue(dialog) == engine::UpdateResult::kOk) return engine::PasswordDialogEnd::Continue;
  }
}

int32_t CliWindow::GetTimeoutMs(int32_t index) {
  return settings_.GetTimeoutMs(index, descriptor_.EZOMFTimeout);
}

}  // namespace cli
