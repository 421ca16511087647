#include "worker_events.h"

#include <chrono>

namespace cli {

void WorkerEvents::Push(WorkerEvent event) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    events_.push_back(std::move(event));
  }
  arrived_.notify_one();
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
