// Message boxes the engine asks a front end to show.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

enum class MessageBoxButtons { Ok, YesNo };
enum class MessageBoxIcon { Exclamation };
enum class MessageBoxAnswer { Ok, Yes, No };

struct MessageBoxRequest {
  std::string text;
  std::string caption;
  MessageBoxButtons buttons = MessageBoxButtons::Ok;
  MessageBoxIcon icon = MessageBoxIcon::Exclamation;
};

inline bool operator==(const MessageBoxRequest& a, const MessageBoxRequest& b) {
  return a.text == b.text && a.caption == b.caption && a.buttons == b.buttons && a.icon == b.icon;
}

}  // namespace engine
