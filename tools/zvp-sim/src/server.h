// The target's side of the wire: finds attach and mailbox frames in what the
// PC sends, answers them through the target model, injects the scenario's
// faults and writes the trace. Runs on the simulator's thread until stopped.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "fault_book.h"
#include "target_model.h"
#include "trace_log.h"
#include "wire_io.h"

namespace zvpsim {

struct ServerContext {
  const Scenario& scenario;
  TargetModel& model;        // shared with the API, under stateMutex
  std::mutex& stateMutex;
  TraceLog& trace;
  WireIo& io;
  std::function<void()> hangUp;  // drops the line and puts a new one in its place
};

class Server {
 public:
  explicit Server(ServerContext context);
  // Serves until the stop signal.
  void Run();

 private:
  enum class TextOutcome { kComplete, kNaked, kAbandoned, kStopped };

  void ServeAttach();
  void ServeMailbox();
  TextOutcome ReceiveText(uint16_t firstLength, int nakChunk, std::vector<uint8_t>& text,
                          std::string& why);
  // Sends the reply frame and its text; false when the PC did not take it all.
  bool SendReply(uint8_t frameType, const Answer& a, const FaultHits& hits);
  // The PC's two-byte answer: true for ACK. A frame's ESC instead is left to be read.
  bool AnswerIsAck();
  bool SendAnswer(uint8_t answer);
  bool SendNoise(int count);
  void Garbage(std::size_t count);
  void Record(TraceEntry e, const FaultHits& hits);

  ServerContext c_;
  FaultBook faults_;
};

}  // namespace zvpsim
