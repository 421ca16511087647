// The worker's four messages as Qt events: the event type is the message's
// number (0xC001 to 0xC004) and the event carries the message's arguments.
#pragma once

#include <QEvent>
#include <utility>

#include "engine/window_messages.h"

namespace ui {

class UpdateEvent : public QEvent {
 public:
  explicit UpdateEvent(engine::PostedMessage message)
      : QEvent(static_cast<QEvent::Type>(message.message)), message_(std::move(message)) {}

  const engine::PostedMessage& Message() const { return message_; }

  static bool IsUpdateMessage(QEvent::Type type) {
    const auto number = static_cast<uint32_t>(type);
    return number >= engine::WM_UPDATE_STATUS && number <= engine::WM_UPDATE_FINISHED;
  }

 private:
  engine::PostedMessage message_;
};

}  // namespace ui
