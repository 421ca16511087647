// The fake window with a hook that sees each posted message first, on the
// worker's thread: how tests request an abort at a chosen moment.
#pragma once

#include <functional>

#include "fake_window.h"

namespace engine_test {

class HookedWindow : public FakeWindow {
 public:
  using FakeWindow::FakeWindow;
  std::function<void(const engine::PostedMessage&)> onPost;
  void PostUpdateMessage(engine::PostedMessage message) override {
    if (onPost) onPost(message);
    FakeWindow::PostUpdateMessage(std::move(message));
  }
};

}  // namespace engine_test
