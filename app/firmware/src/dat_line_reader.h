// Reads a DAT file line by line as a text-mode stream: a CR LF pair is one
// line end, each read takes at most 127 characters (the line end counted), the
// rest of a longer line is the next line, and the trailing line feed is
// removed. A NUL byte ends the line's text, as it ends a C string.
#pragma once

#include <optional>
#include <string>

#include "binary_reader.h"

namespace firmware {

inline constexpr size_t kMaxLineRead = 127;

class DatLineReader {
 public:
  explicit DatLineReader(BinaryReader& file) : file_(file) {}
  // The next line, or nothing at the end of the file.
  std::optional<std::string> Next();

 private:
  int NextChar();  // text-mode character, or -1 at the end

  BinaryReader& file_;
  int pending_ = -2;  // a byte read ahead after a CR; -2 = none
};

}  // namespace firmware
