// Window timers by number, as the windows use them: starting a timer that
// runs restarts it with the new period, and each tick reports the timer's
// number.
#pragma once

#include <QObject>
#include <functional>
#include <map>

namespace ui {

class WindowTimers : public QObject {
  Q_OBJECT
 public:
  explicit WindowTimers(std::function<void(int id)> onTick, QObject* parent = nullptr);
  ~WindowTimers() override;

  void Start(int id, int periodMs);
  void Stop(int id);
  bool IsRunning(int id) const;
  // The period of a running timer; 0 when it does not run.
  int Period(int id) const;

 protected:
  void timerEvent(QTimerEvent* event) override;

 private:
  struct Running {
    int qtId;
    int periodMs;
  };
  std::function<void(int)> onTick_;
  std::map<int, Running> running_;
};

}  // namespace ui
