// One flat JSON object built field by field, for the machine-readable output
// of the command line (one object per line).
#pragma once

#include <cstdint>
#include <string>

namespace cli {

class JsonObject {
 public:
  JsonObject& Add(const std::string& key, const std::string& value);
  JsonObject& Add(const std::string& key, const char* value) { return Add(key, std::string(value)); }
  JsonObject& Add(const std::string& key, int64_t value);
  JsonObject& Add(const std::string& key, int32_t value) { return Add(key, int64_t{value}); }
  JsonObject& Add(const std::string& key, bool value);
  // A value that is already JSON text (an array or an object).
  JsonObject& AddRaw(const std::string& key, const std::string& json);
  std::string Text() const { return "{" + body_ + "}"; }

 private:
  void Key(const std::string& key);
  std::string body_;
};

// The string as a JSON string literal, quotes included.
std::string JsonString(const std::string& text);

}  // namespace cli
