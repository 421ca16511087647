/*
 * Builds JSON output on an ordered nlohmann object, so keys come out in the order they were first
 * added. Every text is serialized on one line, with invalid UTF-8 replaced rather than throwing.
 */
#include "json_object.h"

#include "firmware/hex_text.h"

namespace cli {
namespace {

// An indent of -1 makes dump produce the compact form, with no newlines.
constexpr int kOneLine = -1;

std::string Dump(const nlohmann::ordered_json& value) {
  // Bytes that are not UTF-8 become U+FFFD instead of failing the output.
  return value.dump(kOneLine, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace

bool IsValidUtf8(const std::string& text) {
  // Replacing changes the output exactly when some byte is not UTF-8;
  // ignoring drops those bytes, so the two differ only then.
  const nlohmann::ordered_json value = text;
  return value.dump(kOneLine, ' ', false, nlohmann::ordered_json::error_handler_t::ignore) == Dump(value);
}

std::string JsonString(const std::string& text) { return Dump(nlohmann::ordered_json(text)); }

JsonObject& JsonObject::Add(const std::string& key, const std::string& value) {
  // Adding an existing key again overwrites its value and keeps the key's first position.
  value_[key] = value;
  return *this;
}

JsonObject& JsonObject::Add(const std::string& key, int64_t value) {
  value_[key] = value;
  return *this;
}

JsonObject& JsonObject::Add(const std::string& key, bool value) {
  value_[key] = value;
  return *this;
}

JsonObject& JsonObject::Add(const std::string& key, std::optional<int32_t> value) {
  value_[key] = value ? nlohmann::ordered_json(*value) : nlohmann::ordered_json(nullptr);
  return *this;
}

JsonObject& JsonObject::Add(const std::string& key, const JsonObject& value) {
  // The nested object is copied, so later changes to `value` do not reach this one.
  value_[key] = value.value_;
  return *this;
}

JsonObject& JsonObject::Add(const std::string& key, const std::vector<JsonObject>& values) {
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const JsonObject& v : values) array.push_back(v.value_);
  value_[key] = std::move(array);
  return *this;
}

JsonObject& JsonObject::Add(const std::string& key, const std::vector<std::string>& values) {
  value_[key] = values;
  return *this;
}

JsonObject& JsonObject::AddPath(const std::string& key, const std::string& path) {
  Add(key, path);
  // A path holding, say, a Latin-1 byte fails the check, so key "image" is then joined by
  // "imageHex" with the path's exact bytes.
  if (!IsValidUtf8(path)) Add(key + "Hex", firmware::HexDigits(path));
  return *this;
}

std::string JsonObject::Text() const { return Dump(value_); }

}  // namespace cli
