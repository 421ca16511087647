/*
 * Keeps one Qt timer for each caller-chosen number, in a map from that number to Qt's timer id and
 * period, and turns each Qt timer event back into the caller's number for the tick callback.
 */
#include "window_timers.h"

#include <QTimerEvent>
#include <utility>

namespace ui {

WindowTimers::WindowTimers(std::function<void(int)> onTick, QObject* parent)
    : QObject(parent), onTick_(std::move(onTick)) {}

WindowTimers::~WindowTimers() {
  for (const auto& [id, timer] : running_) killTimer(timer.qtId);
}

void WindowTimers::Start(int id, int periodMs) {
  // Stopping first means a restart never leaves two Qt timers under one number.
  Stop(id);
  running_[id] = Running{startTimer(periodMs), periodMs};
}

void WindowTimers::Stop(int id) {
  auto it = running_.find(id);
  if (it == running_.end()) return;
  killTimer(it->second.qtId);
  running_.erase(it);
}

bool WindowTimers::IsRunning(int id) const { return running_.count(id) != 0; }

int WindowTimers::Period(int id) const {
  auto it = running_.find(id);
  return it == running_.end() ? 0 : it->second.periodMs;
}

void WindowTimers::timerEvent(QTimerEvent* event) {
  // The map is keyed by the caller's number, so Qt's id is found by a linear search, and an
  // unknown id is ignored.
  for (const auto& [id, timer] : running_) {
    if (timer.qtId == event->timerId()) {
      // The handler may start or stop timers: nothing of the map is used
      // after it.
      const int tick = id;
      onTick_(tick);
      return;
    }
  }
}

}  // namespace ui
