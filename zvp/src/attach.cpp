// ZVP_Connect: the attach exchange that precedes every mailbox exchange.
#include <cstring>

#include "bcc.h"
#include "link_state.h"
#include "transfer.h"
#include "wire.h"
#include "zvp.h"

using namespace zvp;
namespace at = zvp::wire::attach;

namespace {

// The constant 10 as "%04X" with its digit pairs swapped, low byte first.
constexpr uint8_t kLengthText[] = {'0', 'A', '0', '0'};
constexpr uint8_t kModeChar = '0';
constexpr uint8_t kPad = ' ';
constexpr std::size_t kPadSize = 3;

void BuildAttachFrame(const uint8_t* targetId, uint8_t* frame) {
  std::memset(frame, 0, at::kSize);
  frame[0] = wire::kEsc;
  frame[at::kTypeOffset] = at::kType;
  if (targetId != nullptr) std::memcpy(frame + at::kTargetIdOffset, targetId, at::kTargetIdSize);
  std::memcpy(frame + at::kLengthTextOffset, kLengthText, sizeof kLengthText);
  frame[at::kModeOffset] = kModeChar;
  std::memset(frame + at::kPadOffset, kPad, kPadSize);
  frame[at::kEtbOffset] = wire::kEtb;
  FormatCheckText(BlockCheck(frame, at::kCheckedSize), frame + at::kCheckTextOffset);
}

}  // namespace

extern "C" ZVP_API int32_t ZVP_Connect(int32_t linkId, int32_t escHunt, const uint8_t* targetId,
                                       uint32_t* replyId) {
  if (!Link().IsOpen() || linkId != Link().linkId) return ZVP_RESULT_FAILED;

  SendBreak();
  // Whatever arrived before the frame goes out cannot answer it: a target
  // still busy with an earlier attempt may answer that one late, during the
  // break, and its reply must not pass for this attach's.
  PurgeOpenPort(Purge::kInput);

  uint8_t frame[at::kSize];
  BuildAttachFrame(targetId, frame);
  std::size_t count = 0;
  if (!WriteExact(frame, at::kSize, &count)) return RecoverFromTransferError();

  uint8_t reply[at::kSize] = {};
  if (!ReadExact(reply, at::kSize, &count, escHunt != 0)) return RecoverFromTransferError();

  if (replyId != nullptr) {
    replyId[0] = wire::GetLe32(reply + at::kTargetIdOffset);
    replyId[1] = wire::GetLe32(reply + at::kTargetIdOffset + 4);
  }

  uint8_t expected[2];
  FormatCheckText(BlockCheck(reply, at::kCheckedSize), expected);
  if (std::memcmp(expected, reply + at::kCheckTextOffset, sizeof expected) != 0) {
    return RecoverFromTransferError();
  }
  return ZVP_RESULT_OK;
}
