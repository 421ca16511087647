#include "worker_events.h"

#include <chrono>

namespace cli {

namespace {

bool IsProgress(const WorkerEvent& event) {
  return event.kind == WorkerEvent::Kind::Posted && event.posted.message == engine::WM_UPDATE_PROGRESS;
}

}  // namespace

void WorkerEvents::Push(WorkerEvent event) {
  const bool progress = IsProgress(event);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only the newest count matters: it replaces one still waiting right
    // before it, never one with another event after it.
    if (progress && !events_.empty() && IsProgress(events_.back())) {
      events_.back() = std::move(event);
    } else {
      events_.push_back(std::move(event));
    }
  }
  // Progress alone does not wake the main thread; it is shown at the main
  // thread's next look, at the latest when its wait ends.
  if (!progress) arrived_.notify_one();
}

std::optional<WorkerEvent> WorkerEvents::WaitFor(int timeoutMs) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (!arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return !events_.empty(); })) {
    return std::nullopt;
  }
  WorkerEvent event = std::move(events_.front());
  events_.pop_front();
  return event;
}

}  // namespace cli
