// ZVP_ProcessMessage: one request mailbox out, with its text in acknowledged
// chunks, and one reply mailbox back, with the target's text if it has any.
#include <algorithm>
#include <cstring>

#include "bcc.h"
#include "link_state.h"
#include "transfer.h"
#include "wire.h"
#include "zvp.h"

using namespace zvp;
namespace fr = zvp::wire::frame;
namespace ch = zvp::wire::chunk;
namespace mb = zvp::wire::mailbox;

namespace {

// Receives reply text when the caller passes no buffer of its own.
uint8_t g_scratch[ZVP_REPLY_TEXT_CAPACITY];

constexpr uint8_t kAckAnswer[wire::kAnswerSize] = {wire::kAck, 0};
constexpr uint8_t kNakAnswer[wire::kAnswerSize] = {wire::kNak, 0};

bool IsMsgType(int32_t t) { return t == 'F' || t == 'I' || t == 'M' || t == 'U'; }
bool IsTextType(uint8_t t) { return t == 'B' || t == 'C' || t == 'T'; }

// Length field announcing a chunk of min(chunkLimit, remaining) text bytes,
// or 0 when there is none.
uint16_t NextLengthField(uint16_t chunkLimit, uint32_t remaining) {
  const uint32_t text = std::min<uint32_t>(chunkLimit, remaining);
  return text == 0 ? 0 : static_cast<uint16_t>(text + ch::kOverhead);
}

// The text length of a chunk from its length field, as the unsigned 16-bit
// difference the peer's field implies.
uint16_t TextLengthOf(uint16_t lengthField) {
  return static_cast<uint16_t>(lengthField - ch::kOverhead);
}

// Reads the peer's two-byte answer to what was just sent. 0 when acknowledged,
// 1 when answered otherwise, 3 after a transfer failure.
int32_t ExpectAck() {
  uint8_t answer[wire::kAnswerSize];
  std::size_t count = 0;
  if (!ReadExact(answer, sizeof answer, &count, false)) return RecoverFromTransferError();
  if (answer[0] != wire::kAck) {
    DiscardAfterOwnWrite();
    return ZVP_RESULT_NOT_ACKED;
  }
  return ZVP_RESULT_OK;
}

bool SendAnswer(const uint8_t (&answer)[wire::kAnswerSize]) {
  std::size_t count = 0;
  return WriteExact(answer, sizeof answer, &count);
}

int32_t SendRequestFrame(int32_t msgType, uint8_t textType, const uint8_t* requestMbox,
                         bool withText, uint16_t firstLength) {
  uint8_t frame[fr::kSize];
  frame[0] = wire::kEsc;
  frame[fr::kTypeOffset] = static_cast<uint8_t>(msgType);
  std::memcpy(frame + fr::kMailboxOffset, requestMbox, mb::kSize);
  frame[fr::kEtbOffset] = wire::kEtb;
  frame[fr::kTextTypeOffset] = withText ? textType : 0;
  wire::PutLe16(frame + fr::kNextLengthOffset, firstLength);
  frame[fr::kZeroOffset] = 0;
  frame[fr::kCheckOffset] = BlockCheck(frame, fr::kCheckOffset);

  std::size_t count = 0;
  if (!WriteExact(frame, sizeof frame, &count)) return RecoverFromTransferError();
  return ExpectAck();
}

int32_t SendText(uint8_t textType, const uint8_t* textData, uint16_t textLength,
                 uint16_t chunkLimit, uint16_t nextLength) {
  uint32_t remaining = textLength;
  std::size_t offset = 0;
  while (nextLength != 0) {
    const uint16_t size = TextLengthOf(nextLength);
    const uint8_t header[ch::kHeaderSize] = {wire::kEsc, textType};
    uint8_t trailer[ch::kTrailerSize] = {wire::kEtb, 0, 0, 0, 0, 0};
    remaining -= size;
    nextLength = NextLengthField(chunkLimit, remaining);
    if (nextLength != 0) {
      trailer[ch::kTrailerTextType] = textType;
      wire::PutLe16(trailer + ch::kTrailerNextLength, nextLength);
    }
    uint8_t check = BlockCheck(header, sizeof header);
    check = BlockCheck(textData + offset, size, check);
    trailer[ch::kTrailerCheck] = BlockCheck(trailer, ch::kTrailerCheck, check);

    WaitT1();
    std::size_t count = 0;
    if (!WriteExact({{header, sizeof header}, {textData + offset, size}, {trailer, sizeof trailer}},
                    &count)) {
      return RecoverFromTransferError();
    }
    if (int32_t result = ExpectAck(); result != ZVP_RESULT_OK) return result;
    offset += size;
  }
  return ZVP_RESULT_OK;
}

// Receives the target's text: total bytes announced by the reply mailbox,
// the first chunk's length field from the reply frame.
int32_t ReceiveText(uint16_t total, uint16_t firstLength, uint8_t* text) {
  // The caller's buffer and the scratch buffer hold this much and no more.
  if (total > ZVP_REPLY_TEXT_CAPACITY) return RecoverFromTransferError();
  uint16_t size = TextLengthOf(firstLength);
  std::size_t offset = 0;
  while (total != 0) {
    // An empty chunk while text remains, or one longer than the text still
    // announced, cannot be taken without overrunning the announced total.
    if (size == 0 || size > total) return RecoverFromTransferError();
    uint8_t header[ch::kHeaderSize];
    uint8_t trailer[ch::kTrailerSize];
    std::size_t count = 0;
    if (!ReadExact(header, sizeof header, &count, false) ||
        !ReadExact(text + offset, size, &count, false) ||
        !ReadExact(trailer, sizeof trailer, &count, false)) {
      return RecoverFromTransferError();
    }
    uint8_t check = BlockCheck(header, sizeof header);
    check = BlockCheck(text + offset, size, check);
    check = BlockCheck(trailer, ch::kTrailerCheck, check);
    WaitT1();
    if (check != trailer[ch::kTrailerCheck]) {
      SendAnswer(kNakAnswer);
      return RecoverFromTransferError();
    }
    if (!SendAnswer(kAckAnswer)) return RecoverFromTransferError();
    total = static_cast<uint16_t>(total - size);
    offset += size;
    size = TextLengthOf(wire::GetLe16(trailer + ch::kTrailerNextLength));
  }
  return ZVP_RESULT_OK;
}

}  // namespace

extern "C" ZVP_API int32_t ZVP_ProcessMessage(int32_t msgType, uint8_t textType,
                                              uint8_t* requestMbox, uint16_t textLength,
                                              const uint8_t* textData, uint8_t* replyMbox,
                                              uint16_t* replyTextLength, uint8_t* replyText,
                                              uint16_t maxChunk, uint8_t* majorStatus,
                                              uint8_t* minorStatus) {
  if (requestMbox == nullptr || replyMbox == nullptr || majorStatus == nullptr ||
      minorStatus == nullptr) {
    return ZVP_RESULT_FAILED;
  }
  *majorStatus = 0;
  *minorStatus = 0;
  if (replyTextLength != nullptr) *replyTextLength = 0;
  uint8_t* text = replyText != nullptr ? replyText : g_scratch;

  const bool withText = requestMbox[mb::kTypeOffset] == mb::kTypeRequestWithText;
  if (withText) wire::PutLe16(requestMbox + mb::kTextLengthOffset, textLength);

  if (!IsMsgType(msgType)) return ZVP_RESULT_FAILED;
  if (withText && !IsTextType(textType)) return ZVP_RESULT_FAILED;

  // A length field cannot announce more than kMaxText bytes of text.
  const uint16_t chunkLimit = std::min(maxChunk, ch::kMaxText);
  const uint16_t firstLength = NextLengthField(chunkLimit, textLength);
  if (firstLength != 0 && textData == nullptr) return ZVP_RESULT_FAILED;

  if (int32_t r = SendRequestFrame(msgType, textType, requestMbox, withText, firstLength); r != 0) {
    return r;
  }
  if (int32_t r = SendText(textType, textData, textLength, chunkLimit, firstLength); r != 0) {
    return r;
  }

  uint8_t reply[fr::kSize];
  std::size_t count = 0;
  if (!ReadExact(reply, sizeof reply, &count, false)) return RecoverFromTransferError();
  if (BlockCheck(reply, fr::kCheckOffset) != reply[fr::kCheckOffset]) {
    return RecoverFromTransferError();
  }
  const uint8_t* mailbox = reply + fr::kMailboxOffset;
  std::memcpy(replyMbox, mailbox, mb::kSize);

  WaitT1();
  if (!SendAnswer(kAckAnswer)) return RecoverFromTransferError();

  if (mailbox[mb::kTypeOffset] == mb::kTypeErrorReply) {
    *majorStatus = mailbox[mb::kMajorStatusOffset];
    *minorStatus = mailbox[mb::kMinorStatusOffset];
    return ZVP_RESULT_ERROR_REPLY;
  }
  if (mailbox[mb::kFlagsOffset] & mb::kRejectedBit) return ZVP_RESULT_REJECTED;
  if (mailbox[mb::kTypeOffset] != mb::kTypeReplyWithText) return ZVP_RESULT_OK;

  const uint16_t total = wire::GetLe16(mailbox + mb::kTextLengthOffset);
  if (replyTextLength != nullptr) *replyTextLength = total;
  return ReceiveText(total, wire::GetLe16(reply + fr::kNextLengthOffset), text);
}
