// The trace: every exchange as the target saw it, kept for the API and, when
// a file is named, appended to it as one JSON line per exchange.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "zvpsim/simulator.h"

namespace zvpsim {

class TraceLog {
 public:
  TraceLog() = default;
  ~TraceLog();
  TraceLog(const TraceLog&) = delete;
  TraceLog& operator=(const TraceLog&) = delete;

  // What the API keeps; set before Open.
  void SetHistory(History history) { history_ = history; }

  // Starts the clock; opens `file` for appending unless it is empty.
  bool Open(const std::string& file, std::string& error);

  void Add(TraceEntry entry);
  // Bytes the target could not take: added to the last entry when that one
  // has the same name and result, else a new entry.
  void AddDropped(const std::string& name, std::size_t count, const std::string& result);

  std::vector<TraceEntry> Entries() const;
  std::size_t Count() const;
  bool WaitFor(std::size_t count, int timeoutMs) const;

 private:
  double NowMs() const;
  void WriteLine(const TraceEntry& e);
  // Keeps an entry that the file already has, as much of it as the history asks.
  void Keep(TraceEntry e);
  TraceEntry* Last();

  mutable std::mutex mutex_;
  mutable std::condition_variable added_;
  History history_ = History::kFull;
  std::vector<TraceEntry> entries_;
  TraceEntry last_;          // kCountOnly: the one entry kept
  std::size_t count_ = 0;
  std::FILE* file_ = nullptr;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

// The JSON line of one entry, without the line end.
std::string TraceJson(const TraceEntry& e);

}  // namespace zvpsim
