/*
 * Decides which of the scenario's faults fire on each arriving request by keeping a separate
 * arrival counter per fault in seen_ and merging every fault in its firing window into one
 * FaultHits. Because each fault counts its own matching arrivals, two faults on the same request
 * keep independent schedules.
 */
#include "fault_book.h"

namespace zvpsim {

namespace {

// anyRequest matches every request except attach; a record of 0 matches every record number.
bool Targets(const Fault& f, Request request, int record) {
  if (f.anyRequest) return request != Request::kAttach;
  return f.request == request && (f.record == 0 || f.record == record);
}

// Flags are ORed and noise and delays add up; for nakChunk and errorReply the later fault in the
// list overwrites the earlier one.
void Merge(const Fault& f, FaultHits& hits) {
  switch (f.kind) {
    case FaultKind::kSilence: hits.silence = true; break;
    case FaultKind::kNakFrame: hits.nakFrame = true; break;
    case FaultKind::kNakChunk: hits.nakChunk = f.chunk; break;
    case FaultKind::kNoReply: hits.noReply = true; break;
    case FaultKind::kBadCheck: hits.badCheck = true; break;
    case FaultKind::kLowerCaseCheck: hits.lowerCaseCheck = true; break;
    case FaultKind::kNoise: hits.noiseBytes += f.noiseBytes; break;
    case FaultKind::kBusy: hits.errorReply = Status{kBusyMajor, f.minor}; break;
    case FaultKind::kErrorReply: hits.errorReply = Status{f.major, f.minor}; break;
    case FaultKind::kReject: hits.reject = true; break;
    case FaultKind::kDelay: hits.delayMs += f.delayMs; break;
    case FaultKind::kHangUp: hits.hangUp = true; break;
  }
}

}  // namespace

FaultBook::FaultBook(std::vector<Fault> faults)
    : faults_(std::move(faults)), seen_(faults_.size(), 0) {}

FaultHits FaultBook::Hit(Request request, int record) {
  FaultHits hits;
  for (std::size_t i = 0; i < faults_.size(); ++i) {
    const Fault& f = faults_[i];
    if (!Targets(f, request, record)) continue;
    const int n = ++seen_[i];
    // A fault fires on its first-th matching arrival and on the times-1 arrivals after it, and
    // times 0 means it never stops. Example: first 2, times 3 fires on arrivals 2, 3 and 4.
    if (n >= f.first && (f.times == 0 || n < f.first + f.times)) Merge(f, hits);
  }
  return hits;
}

}  // namespace zvpsim
