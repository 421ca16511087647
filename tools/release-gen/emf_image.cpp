// Generated EMF image files, with the record checksum rule of the tools.
#include <algorithm>

#include "firmware/emf_format.h"
#include "record_checksum.h"
#include "release_writer.h"

namespace releasegen {
namespace {

using firmware::kEndRecordType;
using firmware::kIdRecordType;
using firmware::kRecordHeaderSize;

constexpr uint8_t kDataRecordType = 0x84;
// Written in place of the identification type for the BadFirstType fault.
constexpr uint8_t kNotAnIdRecordType = 0x87;
// One byte more than the transfer buffer holds.
constexpr uint32_t kOversizedRecordSize = firmware::kTransferBufferSize + 1;
constexpr size_t kTrailingBytes = 16;
// The end record claims 8 content bytes but only one follows, so its length points 7 bytes past
// the file's end.
constexpr uint16_t kEndPastEofLength = 8;

// Small deterministic generator for record contents.
uint32_t NextRandom(uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

// Appends one record; the last content byte is the checksum byte. Returns
// the offset of the record in `out`.
size_t AppendRecord(std::vector<uint8_t>& out, uint8_t type, const std::vector<uint8_t>& contentWithoutChecksum) {
  size_t start = out.size();
  uint32_t length = static_cast<uint32_t>(contentWithoutChecksum.size() + 1);
  out.push_back(type);
  out.push_back(static_cast<uint8_t>(length & 0xFF));
  out.push_back(static_cast<uint8_t>((length >> 8) & 0xFF));
  out.insert(out.end(), contentWithoutChecksum.begin(), contentWithoutChecksum.end());
  out.push_back(tools::RecordChecksumFor(out.data() + start, out.size() - start));
  return start;
}

// For WrongId, an 'X' is appended while the text is shorter than kIdTextBufferSize - 1. Otherwise
// the last character is flipped between '0' and '1', so the text stays the same length but
// differs.
std::string IdTextFor(const EmfImagePlan& plan) {
  std::string text = plan.idText;
  if (plan.fault != EmfFault::WrongId) return text;
  if (text.size() < firmware::kIdTextBufferSize - 1) return text + "X";
  text.back() = text.back() == '0' ? '1' : '0';
  return text;
}

// The whole size minus the header and the checksum byte: 256 gives 252 bytes, each the top 8 bits
// of one generator output.
std::vector<uint8_t> DataContent(uint32_t wholeSize, uint32_t& random) {
  std::vector<uint8_t> content(wholeSize - kRecordHeaderSize - 1);
  for (uint8_t& b : content) b = static_cast<uint8_t>(NextRandom(random) >> 24);
  return content;
}

}  // namespace

std::vector<uint8_t> BuildEmfImage(const EmfImagePlan& plan) {
  std::vector<uint8_t> out;
  // The seed is mixed into a nonzero starting state, so nearby seeds give different contents.
  uint32_t random = plan.seed * 2654435761u + 0x9E3779B9u;
  if (random == 0) random = 1;
  int32_t records = std::max(plan.recordCount, 2);
  int32_t dataRecords = records - 2;
  // The damaged record of the faults that need one: the middle data record.
  int32_t faultRecord = dataRecords > 0 ? 1 + (dataRecords - 1) / 2 : -1;

  std::string idText = IdTextFor(plan);
  std::vector<uint8_t> idContent{static_cast<uint8_t>(plan.idPrefix & 0xFF), static_cast<uint8_t>(plan.idPrefix >> 8)};
  idContent.insert(idContent.end(), idText.begin(), idText.end());
  AppendRecord(out, plan.fault == EmfFault::BadFirstType ? kNotAnIdRecordType : kIdRecordType, idContent);
  // At this point `out` holds only the identification record, so this copy is exactly that record.
  const std::vector<uint8_t> idRecord(out);
  // Without data records the copy follows the identification record itself.
  if (plan.fault == EmfFault::SecondId && faultRecord < 0) out.insert(out.end(), idRecord.begin(), idRecord.end());

  size_t cutAt = 0;
  for (int32_t r = 1; r <= dataRecords; ++r) {
    // The sizes are used in turn: with {64, 128}, records 1, 2 and 3 get 64, 128 and 64.
    uint32_t size = plan.recordSizes.empty() ? 256 : plan.recordSizes[static_cast<size_t>(r - 1) % plan.recordSizes.size()];
    size = std::clamp(size, kMinRecordSize, kMaxRecordSize);
    if (r == faultRecord && plan.fault == EmfFault::Oversized) size = kOversizedRecordSize;
    size_t start = AppendRecord(out, kDataRecordType, DataContent(size, random));
    // Adding one to the checksum byte wraps at 256 and always breaks the zero sum.
    if (r == faultRecord && plan.fault == EmfFault::BadChecksum) out.back() = static_cast<uint8_t>(out.back() + 1);
    // The cut point lies halfway into the content of the damaged record. For a size of 256 that is
    // 3 + 126 bytes past its start. Only the middle data record sets it.
    if (r == faultRecord) cutAt = start + kRecordHeaderSize + (size - kRecordHeaderSize) / 2;
    if (r == faultRecord && plan.fault == EmfFault::SecondId) out.insert(out.end(), idRecord.begin(), idRecord.end());
  }

  // These three faults return before the normal end record is added.
  switch (plan.fault) {
    case EmfFault::NoEnd:
      return out;
    case EmfFault::Truncated:
      // Inside the middle data record, or inside the identification record.
      out.resize(cutAt != 0 ? cutAt : kRecordHeaderSize + 1);
      return out;
    case EmfFault::EndPastEof:
      out.push_back(kEndRecordType);
      out.push_back(static_cast<uint8_t>(kEndPastEofLength & 0xFF));
      out.push_back(static_cast<uint8_t>(kEndPastEofLength >> 8));
      out.push_back(0);
      return out;
    default:
      break;
  }
  AppendRecord(out, kEndRecordType, {});
  if (plan.fault == EmfFault::Trailing) {
    // Sixteen low bytes of generator output follow the end record.
    for (size_t i = 0; i < kTrailingBytes; ++i) out.push_back(static_cast<uint8_t>(NextRandom(random)));
  }
  return out;
}

}  // namespace releasegen
