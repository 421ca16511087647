// One flat JSON object built field by field, for the machine-readable output
// of the command line (one object per line). Every JSON text the command
// line writes goes through JsonString, so it is always valid UTF-8: bytes
// that are not UTF-8 (a Latin-1 text of a release, a path named in another
// encoding) become U+FFFD, one per maximal invalid sequence.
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
  // A file name or path: as Add, and when it is not valid UTF-8 also
  // key + "Hex", its exact bytes in hex, so that the file can still be found.
  JsonObject& AddPath(const std::string& key, const std::string& path);
  // A value that is already JSON text (an array or an object).
  JsonObject& AddRaw(const std::string& key, const std::string& json);
  std::string Text() const { return "{" + body_ + "}"; }

 private:
  void Key(const std::string& key);
  std::string body_;
};

// The string as a JSON string literal, quotes included.
std::string JsonString(const std::string& text);

bool IsValidUtf8(const std::string& text);

}  // namespace cli
