// One JSON object built field by field (nlohmann-json), for the
// machine-readable output of the command line: one object per line, the run
// report, the release description. Every text goes out as valid UTF-8: bytes
// that are not UTF-8 (a Latin-1 text of a release, a path named in another
// encoding) become U+FFFD.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace cli {

class JsonObject {
 public:
  JsonObject& Add(const std::string& key, const std::string& value);
  JsonObject& Add(const std::string& key, const char* value) { return Add(key, std::string(value)); }
  JsonObject& Add(const std::string& key, int64_t value);
  JsonObject& Add(const std::string& key, int32_t value) { return Add(key, int64_t{value}); }
  JsonObject& Add(const std::string& key, bool value);
  // A number, or null when there is none.
  JsonObject& Add(const std::string& key, std::optional<int32_t> value);
  JsonObject& Add(const std::string& key, const JsonObject& value);
  JsonObject& Add(const std::string& key, const std::vector<JsonObject>& values);
  JsonObject& Add(const std::string& key, const std::vector<std::string>& values);
  // A file name or path: as Add, and when it is not valid UTF-8 also
  // key + "Hex", its exact bytes in hex, so that the file can still be found.
  JsonObject& AddPath(const std::string& key, const std::string& path);
  // The object on one line.
  std::string Text() const;

 private:
  nlohmann::ordered_json value_ = nlohmann::ordered_json::object();
};

// The text under `key` of a parsed object (nlohmann::json or ordered_json);
// empty when it is missing or not a string.
template <class Json>
std::string TextField(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->template get<std::string>() : std::string();
}

// The string as a JSON string literal, quotes included.
std::string JsonString(const std::string& text);

bool IsValidUtf8(const std::string& text);

}  // namespace cli
