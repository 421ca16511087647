/*
 * Turns file bytes into text-mode lines. NextChar folds CR LF into a single LF and keeps the byte
 * after a lone CR in pending_ for the next call. Next gathers characters until an LF, the end of
 * the file or the length cap.
 */
#include "dat_line_reader.h"

namespace firmware {
namespace {
constexpr int kNone = -2;
}

int DatLineReader::NextChar() {
  int c;
  if (pending_ != kNone) {
    c = pending_;
    pending_ = kNone;
  } else {
    c = file_.ReadByte();
  }
  if (c == '\r') {
    int next = file_.ReadByte();
    if (next == '\n') return '\n';
    pending_ = next;
  }
  return c;
}

std::optional<std::string> DatLineReader::Next() {
  std::string line;
  bool any = false;
  while (line.size() < kMaxLineRead) {
    int c = NextChar();
    if (c < 0) break;
    any = true;
    line.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  // A last line with no LF is still returned. Only a read that got no byte at all marks the end.
  if (!any) return std::nullopt;
  size_t nul = line.find('\0');
  if (nul != std::string::npos) line.resize(nul);
  if (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

}  // namespace firmware
