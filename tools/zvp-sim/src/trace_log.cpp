/*
 * Records every exchange in memory and, when Open named a file, appends it there as one JSON line.
 * Add and AddDropped take the mutex, stamp the entry with milliseconds since Open, write its line,
 * then hand it to Keep. Keep counts it, stores as much as the history setting asks, and wakes any
 * WaitFor callers. AddDropped folds a run of drops with the same name and result into the last
 * entry's byte count, so the file shows only the run's first line.
 */
#include "trace_log.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <nlohmann/json.hpp>

#include "firmware/hex_text.h"

namespace zvpsim {

TraceLog::~TraceLog() {
  if (file_ != nullptr) std::fclose(file_);
}

// Resets the clock, the kept entries and the count. With an empty name, no file is opened and true
// is returned, so the trace lives only in memory.
bool TraceLog::Open(const std::string& file, std::string& error) {
  std::lock_guard lock(mutex_);
  start_ = std::chrono::steady_clock::now();
  entries_.clear();
  count_ = 0;
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  if (file.empty()) return true;
  file_ = std::fopen(file.c_str(), "a");
  if (file_ == nullptr) {
    error = "cannot write the trace " + file + ": " + std::strerror(errno);
    return false;
  }
  return true;
}

double TraceLog::NowMs() const {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_)
      .count();
}

void TraceLog::Add(TraceEntry entry) {
  std::lock_guard lock(mutex_);
  entry.timeMs = NowMs();
  WriteLine(entry);
  Keep(std::move(entry));
}

void TraceLog::Keep(TraceEntry e) {
  // Swapping with an empty vector frees the text's storage, which clear would keep. The file line,
  // written before Keep, still shows the full text_length.
  if (history_ != History::kFull) std::vector<uint8_t>().swap(e.text);
  ++count_;
  if (history_ == History::kCountOnly) {
    last_ = std::move(e);
  } else {
    entries_.push_back(std::move(e));
  }
  added_.notify_all();
}

TraceEntry* TraceLog::Last() {
  if (count_ == 0) return nullptr;
  // The count_ check keeps back() from ever running on an empty vector.
  return history_ == History::kCountOnly ? &last_ : &entries_.back();
}

void TraceLog::AddDropped(const std::string& name, std::size_t count, const std::string& result) {
  std::lock_guard lock(mutex_);
  TraceEntry* last = Last();
  if (last != nullptr && last->name == name && last->result == result) {
    last->byteCount += static_cast<uint32_t>(count);
    return;  // the file has the first line of the run; the API has the total
  }
  TraceEntry e;
  e.timeMs = NowMs();
  e.name = name;
  e.answer = "silence";
  e.result = result;
  e.byteCount = static_cast<uint32_t>(count);
  WriteLine(e);
  Keep(std::move(e));
}

std::vector<TraceEntry> TraceLog::Entries() const {
  std::lock_guard lock(mutex_);
  return entries_;
}

std::size_t TraceLog::Count() const {
  std::lock_guard lock(mutex_);
  return count_;
}

// True once count_ reaches count; false if the time-out passes first. Keep's notify_all wakes the
// wait.
bool TraceLog::WaitFor(std::size_t count, int timeoutMs) const {
  std::unique_lock lock(mutex_);
  return added_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                         [&] { return count_ >= count; });
}

void TraceLog::WriteLine(const TraceEntry& e) {
  if (file_ == nullptr) return;
  std::string line = TraceJson(e);
  line += '\n';
  std::fputs(line.c_str(), file_);
  // Flushed at each line, so the file is current after every exchange.
  std::fflush(file_);
}

std::string TraceJson(const TraceEntry& e) {
  nlohmann::ordered_json line;
  // One decimal of a millisecond, as a number.
  line["time_ms"] = std::round(e.timeMs * 10.0) / 10.0;
  line["request"] = e.name;
  if (e.frameType != 0) line["frame"] = std::string(1, static_cast<char>(e.frameType));
  if (e.rack >= 0) {
    line["rack"] = e.rack;
    line["slot"] = e.slot;
  }
  // The mailbox is written only for a framed request other than attach.
  if (e.request != Request::kAttach && e.frameType != 0) line["mailbox"] = firmware::HexDump(e.mailbox.data(), e.mailbox.size());
  line["text_length"] = e.text.size();
  if (e.record > 0) line["record"] = e.record;
  if (e.byteCount > 0) line["bytes"] = e.byteCount;
  line["answer"] = e.answer;
  // An all-zero reply mailbox counts as no reply, and both reply fields are then left out.
  if (e.replyMailbox != std::array<uint8_t, 32>{}) {
    line["reply_mailbox"] = firmware::HexDump(e.replyMailbox.data(), e.replyMailbox.size());
    line["reply_text_length"] = e.replyText.size();
  }
  if (e.answer == "error") {
    line["major"] = e.major;
    line["minor"] = e.minor;
  }
  line["result"] = e.result;
  // Compact output; bytes that are not valid UTF-8 are replaced instead of throwing.
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace zvpsim
