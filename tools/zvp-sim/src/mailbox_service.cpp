// One mailbox exchange from the target's side: the request frame, the PC's
// text in chunks, the reply frame and the target's text in chunks.
#include <algorithm>
#include <cstring>

#include "bcc.h"
#include "server.h"
#include "wire.h"

namespace zvpsim {

namespace fr = zvp::wire::frame;
namespace ch = zvp::wire::chunk;
namespace mb = zvp::wire::mailbox;

namespace {

// The text type the target puts on its own reply frame and reply chunks; incoming chunks may carry
// any of the types IsTextType accepts.
constexpr uint8_t kReplyTextType = 'B';
// ReceiveText gives up on a text once the chunks received so far plus the next one would pass this
// size.
constexpr std::size_t kMaxText = 0xFFFF;  // a mailbox's 16-bit length field

// Accepts 'B', 'C' or 'T' as the second byte of a chunk header; any other byte after an escape
// means the PC sent something other than a chunk.
bool IsTextType(uint8_t t) { return t == 'B' || t == 'C' || t == 'T'; }

// The trace's word for the answer. A rejected answer is built as a plain answer with the rejected
// bit set, so `rejected` has to override the kind. The return after the switch covers values
// outside the enum.
std::string AnswerName(const Answer& a, bool rejected) {
  if (rejected) return "rejected";
  switch (a.kind) {
    case Answer::Kind::kPlain: return "reply";
    case Answer::Kind::kText: return "text";
    case Answer::Kind::kError: return "error";
  }
  return "reply";
}

}  // namespace

// The caller has already consumed the frame's escape byte. The exchange runs in this order: read
// the rest of the frame, classify it, check it, apply fault hits, ACK, take any text, build the
// answer, wait, send the reply, switch the line if asked, then record one trace entry.
void Server::ServeMailbox() {
  uint8_t frame[fr::kSize];
  // The escape byte is put back in place so that the block check over the frame covers it.
  frame[0] = zvp::wire::kEsc;
  const int gap = c_.scenario.byteTimeoutMs;
  // A frame that is cut short is handed to Garbage(1); it gets no ACK or NAK and no trace entry.
  if (c_.io.ReadExact(frame + 1, fr::kSize - 1, gap, gap) != IoStatus::kOk) {
    Garbage(1);
    return;
  }
  Mailbox request;
  std::memcpy(request.data(), frame + fr::kMailboxOffset, request.size());
  TraceEntry e;
  e.frameType = frame[fr::kTypeOffset];
  e.mailbox = request;
  // Classification happens before the block check, so even a NAKed frame's trace entry names its
  // request. The model is only touched while stateMutex is held.
  Classified c;
  {
    std::lock_guard lock(c_.stateMutex);
    c = c_.model.Classify(e.frameType, request);
    // The store-record number goes into the trace and also into fault matching, which is how
    // "record N" faults find their frame.
    if (c.request == Request::kStoreRecord) e.record = c_.model.NextRecordNumber(c);
    // A negative module index means the request names no module, so rack and slot stay unset in
    // the trace.
    if (c.module >= 0) {
      e.rack = c_.model.State().modules[static_cast<std::size_t>(c.module)].rack;
      e.slot = c_.model.State().modules[static_cast<std::size_t>(c.module)].slot;
    }
  }
  e.request = c.request;
  e.name = RequestName(c.request);

  // A frame with a bad ETB or block check gets a NAK before any fault is looked at, and is
  // recorded with empty hits.
  if (frame[fr::kEtbOffset] != zvp::wire::kEtb ||
      zvp::BlockCheck(frame, fr::kCheckOffset) != frame[fr::kCheckOffset]) {
    SendAnswer(zvp::wire::kNak);
    e.answer = "nak";
    e.result = "bad block check";
    Record(std::move(e), {});
    return;
  }
  // Fault hits are decided once per frame and carried through the whole exchange. If both silence
  // and nakFrame hit, nothing is sent and the entry reads "silence".
  const FaultHits hits = faults_.Hit(c.request, e.record);
  if (hits.silence || hits.nakFrame) {
    if (hits.nakFrame) SendAnswer(zvp::wire::kNak);
    e.answer = hits.silence ? "silence" : "nak";
    e.result = hits.silence ? "fault: silence" : "fault: nak";
    Record(std::move(e), hits);
    return;
  }
  // The frame is acknowledged before any text chunk is read.
  SendAnswer(zvp::wire::kAck);

  if (request[mb::kTypeOffset] == mb::kTypeRequestWithText) {
    std::string why;
    // The length of the first chunk comes from the request frame's next-length field; each chunk's
    // trailer then gives the length of the chunk after it.
    TextOutcome t = ReceiveText(zvp::wire::GetLe16(frame + fr::kNextLengthOffset), hits.nakChunk,
                                e.text, why);
    // kStopped means the server is stopping: the exchange ends with no trace entry.
    if (t == TextOutcome::kStopped) return;
    if (t != TextOutcome::kComplete) {
      // A NAKed chunk is traced as "nak"; a text the PC abandoned or cut short is traced as
      // "none". In both cases no reply follows.
      e.answer = t == TextOutcome::kNaked ? "nak" : "none";
      e.result = why;
      Record(std::move(e), hits);
      return;
    }
  }
  if (hits.noReply) {
    e.answer = "silence";
    e.result = "fault: no reply";
    Record(std::move(e), hits);
    return;
  }

  Answer a;
  // Faulted answers skip the model, so its state is unchanged by the request. An error-reply fault
  // wins over a reject fault.
  if (hits.errorReply) {
    a = ErrorAnswer(request, *hits.errorReply, "fault: error reply");
  } else if (hits.reject) {
    a = PlainAnswer(request, "fault: rejected");
    a.mailbox[mb::kFlagsOffset] |= mb::kRejectedBit;
  } else {
    std::lock_guard lock(c_.stateMutex);
    a = c_.model.Handle(c, request, e.text);
  }
  // The three waits add up: for example, workMs 200, replyDelayMs 50 and a fault delay of 0 give a
  // 250 ms sleep before the reply.
  const IoStatus worked = c_.io.Sleep(a.workMs + c_.scenario.replyDelayMs + hits.delayMs);
  // As with text, stopping the server drops the exchange without a trace entry.
  if (worked == IoStatus::kStopped) return;
  // A PC that reset or left the line meanwhile gets no reply.
  const bool taken = worked == IoStatus::kOk && SendReply(e.frameType, a, hits);
  // The line switches even when the reply was never sent or never acknowledged. The model and the
  // port settings change together under the lock.
  if (a.newLine) {
    // The target switches once its reply is through (or given up).
    std::lock_guard lock(c_.stateMutex);
    c_.model.SetLine(*a.newLine);
    c_.io.SetSettings(*a.newLine);
  }
  e.answer = AnswerName(a, hits.reject);
  e.replyMailbox = a.mailbox;
  e.replyText = a.text;
  e.major = a.status.major;
  e.minor = a.status.minor;
  e.result = a.result;
  // Suffixes tell the two failure cases apart: the PC left during the wait, or the PC never
  // acknowledged the frame or a chunk.
  if (worked != IoStatus::kOk) {
    e.answer = "none";
    e.result += ", PC gone before the reply";
  } else if (!taken) {
    e.result += ", no acknowledgement";
  }
  Record(std::move(e), hits);
}

// Takes chunks while the announced length is nonzero. Each chunk is a header (escape and text
// type), a body of length minus kOverhead bytes, and a trailer carrying ETB, the next length and a
// block check chained over all three parts. Each sound chunk gets an ACK. The first bad or faulted
// chunk gets a NAK and ends the text, with no retry here.
Server::TextOutcome Server::ReceiveText(uint16_t firstLength, int nakChunk,
                                        std::vector<uint8_t>& text, std::string& why) {
  const int gap = c_.scenario.byteTimeoutMs;
  uint16_t length = firstLength;
  for (int number = 1; length != 0; ++number) {
    // A length below the overhead, or a text that would grow past kMaxText, is abandoned without a
    // NAK.
    if (length < ch::kOverhead || text.size() + (length - ch::kOverhead) > kMaxText) {
      why = "bad chunk length";
      return TextOutcome::kAbandoned;
    }
    const std::size_t size = length - ch::kOverhead;
    uint8_t header[ch::kHeaderSize];
    // The header may arrive up to peerTimeoutMs after the last ACK; bytes inside the chunk must
    // follow within the byte gap.
    IoStatus s = c_.io.ReadExact(header, sizeof header, c_.scenario.peerTimeoutMs, gap);
    if (s == IoStatus::kStopped) return TextOutcome::kStopped;
    if (s != IoStatus::kOk || header[0] != zvp::wire::kEsc || !IsTextType(header[1])) {
      // Nothing came, or a new frame instead of the chunk: the PC gave up.
      if (s == IoStatus::kOk) c_.io.Unread(header, sizeof header);
      // The header is only pushed back when it was read in full, so the bytes are read again as
      // the start of a new frame instead of being lost.
      why = "PC stopped before chunk " + std::to_string(number);
      return TextOutcome::kAbandoned;
    }
    std::vector<uint8_t> body(size);
    uint8_t trailer[ch::kTrailerSize];
    s = c_.io.ReadExact(body.data(), size, gap, gap);
    if (s == IoStatus::kOk) s = c_.io.ReadExact(trailer, sizeof trailer, gap, gap);
    if (s == IoStatus::kStopped) return TextOutcome::kStopped;
    if (s != IoStatus::kOk) {
      why = "chunk " + std::to_string(number) + " cut short";
      return TextOutcome::kAbandoned;
    }
    // Each BlockCheck call is seeded with the result of the one before, so the check spans header,
    // body and trailer up to the check byte itself.
    uint8_t check = zvp::BlockCheck(header, sizeof header);
    check = zvp::BlockCheck(body.data(), body.size(), check);
    check = zvp::BlockCheck(trailer, ch::kTrailerCheck, check);
    const bool sound = check == trailer[ch::kTrailerCheck] &&
                       trailer[ch::kTrailerEtb] == zvp::wire::kEtb;
    // Chunk numbers start at 1, so a nak_chunk fault of 2 NAKs the second chunk even when that
    // chunk is sound.
    if (!sound || number == nakChunk) {
      SendAnswer(zvp::wire::kNak);
      why = sound ? "fault: nak chunk " + std::to_string(number)
                  : "bad block check in chunk " + std::to_string(number);
      return TextOutcome::kNaked;
    }
    // Bytes join the text only after the chunk has been checked.
    text.insert(text.end(), body.begin(), body.end());
    SendAnswer(zvp::wire::kAck);
    // A next length of zero ends the loop and completes the text.
    length = zvp::wire::GetLe16(trailer + ch::kTrailerNextLength);
  }
  return TextOutcome::kComplete;
}

// The reply frame reuses the request's frame type. SendReply returns false at the first failed
// write or missing ACK, without resending anything.
bool Server::SendReply(uint8_t frameType, const Answer& a, const FaultHits& hits) {
  const std::size_t total = a.text.size();
  const std::size_t limit = c_.scenario.replyChunk;
  // Gives the length field for what remains. For example, with replyChunk 100 and 250 bytes of
  // text, the frame announces 100 plus the overhead, and the chunks carry 100, 100 and 50 bytes;
  // the last chunk announces 0.
  auto lengthField = [&](std::size_t remaining) -> uint16_t {
    const std::size_t size = std::min(limit, remaining);
    return size == 0 ? 0 : static_cast<uint16_t>(size + ch::kOverhead);
  };
  uint8_t frame[fr::kSize] = {};
  frame[0] = zvp::wire::kEsc;
  frame[fr::kTypeOffset] = frameType;
  std::memcpy(frame + fr::kMailboxOffset, a.mailbox.data(), a.mailbox.size());
  frame[fr::kEtbOffset] = zvp::wire::kEtb;
  // A zero text type together with a zero next length tells the PC that no text follows.
  frame[fr::kTextTypeOffset] = total != 0 ? kReplyTextType : 0;
  zvp::wire::PutLe16(frame + fr::kNextLengthOffset, lengthField(total));
  frame[fr::kCheckOffset] = zvp::BlockCheck(frame, fr::kCheckOffset);
  // The byte wraps on overflow, so the check is always wrong by one.
  if (hits.badCheck) ++frame[fr::kCheckOffset];

  // Noise bytes go out ahead of the frame, and the frame must be acknowledged before any chunk is
  // sent.
  if (!SendNoise(hits.noiseBytes) || !c_.io.Write(frame, sizeof frame) || !AnswerIsAck()) {
    return false;
  }
  for (std::size_t offset = 0; offset < total;) {
    const std::size_t size = std::min(limit, total - offset);
    const uint16_t next = lengthField(total - offset - size);
    std::vector<uint8_t> chunk = {zvp::wire::kEsc, kReplyTextType};
    chunk.insert(chunk.end(), a.text.begin() + static_cast<long>(offset),
                 a.text.begin() + static_cast<long>(offset + size));
    // The trailer is ETB, the next chunk's text type (zero if none), the next length low byte
    // first, a zero byte, and then the check over the whole chunk.
    chunk.insert(chunk.end(), {zvp::wire::kEtb, static_cast<uint8_t>(next != 0 ? kReplyTextType : 0),
                               static_cast<uint8_t>(next & 0xFF), static_cast<uint8_t>(next >> 8), 0});
    chunk.push_back(zvp::BlockCheck(chunk.data(), chunk.size()));
    if (!c_.io.Write(chunk.data(), chunk.size()) || !AnswerIsAck()) return false;
    offset += size;
  }
  return true;
}

}  // namespace zvpsim
