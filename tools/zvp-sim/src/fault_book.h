// Counts the arrivals of each request and tells which fault switches hit
// the one that just arrived.
#pragma once

#include <optional>
#include <vector>

#include "target_status.h"
#include "zvpsim/scenario.h"

namespace zvpsim {

// The faults that hit one exchange, merged.
struct FaultHits {
  bool silence = false;
  bool nakFrame = false;
  int nakChunk = 0;             // incoming chunk to NAK, from 1; 0 = none
  bool noReply = false;
  bool badCheck = false;
  bool lowerCaseCheck = false;
  int noiseBytes = 0;
  std::optional<Status> errorReply;  // busy or error: the request is not carried out
  bool reject = false;
  int delayMs = 0;
  bool hangUp = false;
};

class FaultBook {
 public:
  explicit FaultBook(std::vector<Fault> faults);
  // Counts one arrival of `request` (`record`: StoreRecord's record number)
  // and returns the faults that hit it.
  FaultHits Hit(Request request, int record);

 private:
  std::vector<Fault> faults_;
  std::vector<int> seen_;
};

}  // namespace zvpsim
