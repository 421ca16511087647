// Construction of the engine and the thin operations on its one link:
// open, close, reset, attach and the read time-out.
#include <cstring>

#include "engine/update_engine.h"
#include "engine/secret.h"
#include "zvp.h"

namespace engine {
namespace {

constexpr uint8_t kDataBits = 8;
constexpr int32_t kEscHuntOn = 1;
constexpr int32_t kEscHuntOff = 0;
constexpr std::size_t kWordSize = 4;

}  // namespace

CUpdateEngine::CUpdateEngine(WindowServices& window, const firmware::FirmwareDescriptor& descriptor,
                             const ConnectionSettings& settings, const ZvpApi& zvp, Clock& clock)
    : window_(window),
      descriptor_(descriptor),
      settings_(settings),
      zvp_(zvp),
      clock_(clock),
      transferBuffer_(kTransferBufferSize) {}

CUpdateEngine::~CUpdateEngine() {
  // Nothing is left to do if closing fails: the link counts as closed.
  static_cast<void>(CloseLink());
  for (int32_t level = 0; level < kPrivilegeLevelCount; ++level) ForgetPassword(level);
}

void CUpdateEngine::SetPortParameters(uint8_t port, uint32_t baudRate, uint8_t parity,
                                      uint8_t mtt, uint8_t stopBits) {
  port_ = port;
  baudRate_ = baudRate;
  parity_ = parity;
  mtt_ = mtt;
  stopBits_ = stopBits;
}

ZvpResult CUpdateEngine::OpenLink() {
  if (linkId_ != kNoLink) return ZvpResult::kSuccess;
  lastLinkResult_ = zvp_.OpenLink(&linkId_, port_, baudRate_, kDataBits, parity_, stopBits_);
  if (lastLinkResult_ != ZvpResult::kSuccess) linkId_ = kNoLink;
  return lastLinkResult_;
}

ZvpResult CUpdateEngine::CloseLink() {
  if (linkId_ == kNoLink) return ZvpResult::kFailure;
  lastLinkResult_ = zvp_.CloseLink(linkId_);
  linkId_ = kNoLink;
  attached_ = false;
  return lastLinkResult_;
}

ZvpResult CUpdateEngine::ResetLink() {
  if (linkId_ == kNoLink) return ZvpResult::kFailure;
  return zvp_.ResetLink(linkId_);
}

ZvpResult CUpdateEngine::Attach(const uint8_t* targetId, uint32_t* replyId) {
  if (linkId_ == kNoLink) return ZvpResult::kFailure;
  // A module that answers without leading noise is attached without hunting
  // for the frame start.
  const int32_t escHunt = descriptor_.SkipPreparation ? kEscHuntOff : kEscHuntOn;
  uint32_t words[2] = {0, 0};
  lastLinkResult_ = zvp_.Connect(linkId_, escHunt, targetId, words);
  if (lastLinkResult_ == ZvpResult::kSuccess) {
    for (std::size_t w = 0; w < 2; ++w) {
      for (std::size_t b = 0; b < kWordSize; ++b) {
        targetId_[w * kWordSize + b] = static_cast<uint8_t>(words[w] >> (8 * b));
      }
    }
    attached_ = true;
    if (replyId != nullptr) std::memcpy(replyId, words, sizeof words);
    targetId_[kTargetIdSize - 1] = 0;
  }
  return lastLinkResult_;
}

ZvpResult CUpdateEngine::ChangeReadTimeout(int32_t timeoutMs, int32_t* previousMs) {
  return zvp_.ChangeCOMTimeout(timeoutMs, previousMs);
}

void CUpdateEngine::RestoreReadTimeout(int32_t timeoutMs) {
  // Only called after a successful change on a link that is still open,
  // where setting the time-out cannot fail.
  static_cast<void>(ChangeReadTimeout(timeoutMs));
}

void CUpdateEngine::ForgetPassword(int32_t level) { WipeSecret(passwords_[level]); }

}  // namespace engine
