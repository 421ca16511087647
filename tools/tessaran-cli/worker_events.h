// What the update worker hands to the command line's main thread: posted
// messages, and questions (message boxes, the password) that the main thread
// answers on the terminal while the worker waits. Handled in order; progress
// messages that arrive faster than the main thread looks are merged into the
// newest one (the last one of a run is always shown).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <string>

#include "engine/message_box.h"
#include "engine/window_messages.h"

namespace cli {

struct WorkerEvent {
  enum class Kind { Posted, MessageBox, Password };
  Kind kind = Kind::Posted;
  engine::PostedMessage posted;
  engine::MessageBoxRequest box;
  std::promise<engine::MessageBoxAnswer>* boxAnswer = nullptr;
  // The typed password, or none to cancel the password dialog.
  std::promise<std::optional<std::string>>* password = nullptr;
};

class WorkerEvents {
 public:
  void Push(WorkerEvent event);
  // The next event, waiting up to `timeoutMs` (a waiting progress message
  // alone does not end the wait early).
  std::optional<WorkerEvent> WaitFor(int timeoutMs);

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<WorkerEvent> events_;
};

}  // namespace cli
