// The serving loop, the attach exchange and the small answers.
#include "server.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "bcc.h"
#include "wire.h"

namespace zvpsim {

namespace at = zvp::wire::attach;

namespace {

// Filler byte for the noise fault; SendNoise writes it count times ahead of a reply.
constexpr uint8_t kNoiseByte = 0x55;
// Bytes 10-21 of the attach reply, as in the attach frame: "0A00", '0',
// three spaces, ETB, three zeros.
constexpr uint8_t kAttachBody[at::kCheckedSize - at::kLengthTextOffset] = {
    '0', 'A', '0', '0', '0', ' ', ' ', ' ', zvp::wire::kEtb, 0, 0, 0};
// A pad byte, not examined by the PC but covered by the check.
constexpr std::size_t kAttachTuneOffset = at::kPadOffset + 2;

// These type letters after an ESC send the frame to ServeMailbox. Run tests the attach type before
// calling this, and any other byte counts the ESC as garbage.
bool IsFrameType(uint8_t t) { return t == 'F' || t == 'I' || t == 'M' || t == 'U'; }

// Looks only at the two check text characters. True when either is a letter, which is when
// lower-casing would change the text: "3F" gives true, "37" gives false.
bool HasHexLetter(const uint8_t* text) {
  return std::isalpha(text[0]) != 0 || std::isalpha(text[1]) != 0;
}

// Zeroes the whole reply first, so the pad bytes and any id bytes past a short id stay 0. An id
// longer than kTargetIdSize is cut off. The check covers the first kCheckedSize bytes, and the
// fault steps below only change the pad byte and the check text.
void BuildAttachReply(const std::string& id, uint8_t* reply, const FaultHits& hits) {
  std::memset(reply, 0, at::kSize);
  reply[0] = zvp::wire::kEsc;
  reply[at::kTypeOffset] = at::kType;
  std::memcpy(reply + at::kTargetIdOffset, id.data(), std::min(id.size(), at::kTargetIdSize));
  std::memcpy(reply + at::kLengthTextOffset, kAttachBody, sizeof kAttachBody);
  uint8_t* check = reply + at::kCheckTextOffset;
  zvp::FormatCheckText(zvp::BlockCheck(reply, at::kCheckedSize), check);
  // The pad byte at kAttachTuneOffset lies inside the checked range, so each new pad value gives a
  // new check. The loop tries ' ', '!', and so on until the check text holds a letter, then lowers
  // both characters.
  if (hits.lowerCaseCheck) {
    // Digits alone look the same in both cases; change a pad byte until the
    // check has a letter, so that the fault always shows.
    for (uint8_t pad = ' '; !HasHexLetter(check); ++pad) {
      reply[kAttachTuneOffset] = pad;
      zvp::FormatCheckText(zvp::BlockCheck(reply, at::kCheckedSize), check);
    }
    check[0] = static_cast<uint8_t>(std::tolower(check[0]));
    check[1] = static_cast<uint8_t>(std::tolower(check[1]));
  }
  // Formats the sum plus one, which wraps within uint8_t (0xFF becomes 0x00). It runs after the
  // lower-case step, so when both faults hit, this text replaces the lowered one.
  if (hits.badCheck) {
    zvp::FormatCheckText(static_cast<uint8_t>(zvp::BlockCheck(reply, at::kCheckedSize) + 1), check);
  }
}

}  // namespace

Server::Server(ServerContext context) : c_(std::move(context)), faults_(c_.scenario.faults) {}

// One byte at a time: a non-ESC byte is logged as one garbage byte, and the loop reads again.
// ServeAttach and ServeMailbox are entered with the ESC already consumed. Any kStopped status ends
// the loop.
void Server::Run() {
  for (;;) {
    uint8_t b = 0;
    const IoStatus first = c_.io.ReadByte(b, -1);
    if (first == IoStatus::kStopped) return;
    if (first != IoStatus::kOk) continue;  // a flush while idle is nothing to answer
    if (b != zvp::wire::kEsc) {
      Garbage(1);
      continue;
    }
    uint8_t type = 0;
    // The type byte is peeked, not read, so ServeAttach reads it back as frame[1]. On the garbage
    // path it stays in the stream and is tested again as a possible ESC. A timeout also falls
    // through to Garbage.
    IoStatus s = c_.io.PeekByte(type, c_.scenario.byteTimeoutMs);
    if (s == IoStatus::kStopped) return;
    if (s == IoStatus::kOk && type == at::kType) {
      ServeAttach();
    } else if (s == IoStatus::kOk && IsFrameType(type)) {
      ServeMailbox();
    } else {
      Garbage(1);  // the byte after it is looked at afresh
    }
  }
}

// Faults are drawn only after the block check passes. A frame with a bad check gets no answer, and
// because it is recorded with empty hits, it never causes a hang-up.
void Server::ServeAttach() {
  uint8_t frame[at::kSize];
  frame[0] = zvp::wire::kEsc;
  const int gap = c_.scenario.byteTimeoutMs;
  if (c_.io.ReadExact(frame + 1, at::kSize - 1, gap, gap) != IoStatus::kOk) {
    Garbage(1);
    return;
  }
  TraceEntry e;
  e.request = Request::kAttach;
  e.name = RequestName(Request::kAttach);
  e.frameType = at::kType;
  uint8_t expected[2];
  zvp::FormatCheckText(zvp::BlockCheck(frame, at::kCheckedSize), expected);
  if (std::memcmp(expected, frame + at::kCheckTextOffset, sizeof expected) != 0) {
    e.answer = "silence";
    e.result = "bad block check";
    Record(std::move(e), {});
    return;
  }
  const FaultHits hits = faults_.Hit(Request::kAttach, 0);
  // Precedence is silence, then NAK, then a reply. Under silence or NAK, model.Attach is not
  // called, so the session is not reset.
  if (hits.silence) {
    e.answer = "silence";
    e.result = "fault: silence";
  } else if (hits.nakFrame) {
    SendAnswer(zvp::wire::kNak);
    e.answer = "nak";
    e.result = "fault: nak";
  } else {
    std::string id;
    {
      // The model is shared with the API thread under stateMutex. The id is copied out so the
      // reply is built and sent without holding the lock.
      std::lock_guard lock(c_.stateMutex);
      c_.model.Attach();
      id = c_.model.Id();
    }
    uint8_t reply[at::kSize];
    BuildAttachReply(id, reply, hits);
    // The wait is the scenario's reply delay plus any fault delay. A status other than kOk or
    // kStopped skips sending, but the model has already attached, so the entry still says
    // attached.
    const IoStatus waited = c_.io.Sleep(c_.scenario.replyDelayMs + hits.delayMs);
    if (waited == IoStatus::kStopped) return;
    // Short-circuits: noise goes out first, and the reply is written only if the noise write
    // succeeded.
    const bool sent = waited == IoStatus::kOk && SendNoise(hits.noiseBytes) &&
                      c_.io.Write(reply, sizeof reply);
    e.answer = "reply";
    e.result = sent ? "attached" : "attached, reply not taken";
  }
  Record(std::move(e), hits);
}

// A timeout gives false. An ESC stays unread for Run. Otherwise the peeked byte is read together
// with the rest of the answer; the read's status is ignored, and only the first byte decides the
// result.
bool Server::AnswerIsAck() {
  uint8_t first = 0;
  if (c_.io.PeekByte(first, c_.scenario.peerTimeoutMs) != IoStatus::kOk) return false;
  if (first == zvp::wire::kEsc) return false;  // the PC has moved on to a new frame
  uint8_t answer[zvp::wire::kAnswerSize];
  // The first-byte timeout is 0 because that byte is already waiting.
  c_.io.ReadExact(answer, sizeof answer, 0, c_.scenario.byteTimeoutMs);
  return first == zvp::wire::kAck;
}

bool Server::SendAnswer(uint8_t answer) {
  // The answer byte followed by one zero byte.
  const uint8_t bytes[zvp::wire::kAnswerSize] = {answer, 0};
  return c_.io.Write(bytes, sizeof bytes);
}

// Zero or negative counts write nothing and return true, so the && chain in ServeAttach goes on to
// the reply.
bool Server::SendNoise(int count) {
  if (count <= 0) return true;
  std::vector<uint8_t> noise(static_cast<std::size_t>(count), kNoiseByte);
  return c_.io.Write(noise.data(), noise.size());
}

void Server::Garbage(std::size_t count) { c_.trace.AddDropped("Garbage", count, "not a frame"); }

// The entry is added before the hang-up, so the trace shows it ahead of the line being replaced.
void Server::Record(TraceEntry e, const FaultHits& hits) {
  if (hits.hangUp) e.result += ", line hung up";
  c_.trace.Add(std::move(e));
  if (hits.hangUp) c_.hangUp();
}

}  // namespace zvpsim
