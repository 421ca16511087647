// Version-1 DAT files: fixed lines, no comments.
#include <limits>

#include "dat_rules.h"
#include "text_rules.h"

namespace firmware {
namespace {

constexpr std::string_view kYes = "YES";

constexpr int64_t kClearUserLogicLine = 2;
constexpr int64_t kBaudLine = 3;
constexpr int64_t kTargetLine = 4;
constexpr int64_t kBuildIdLine = 5;
constexpr int64_t kFirstEmfLine = 6;

constexpr int32_t kChangeBaudDefaultMax = 38400;

// Modules with their own connection rules.
constexpr std::string_view kFixedBaudModule = "7KLRN626";
constexpr int32_t kFixedBaudModuleBaud = 9600;
constexpr std::string_view kNoPreparationModule = "7WTZ584A";

// Reads the digit run at `at` as a decimal integer, clamped to 32 bits.
int32_t DigitRunAt(const std::string& line, size_t at) {
  return ReadDecimal(std::string_view(line).substr(at)).value_or(0);
}

}  // namespace

void ApplyVersion1Line(FirmwareDescriptor& d, int64_t lineNumber, const std::string& line) {
  switch (lineNumber) {
    case kClearUserLogicLine:
      d.ClearUserLogic = EqualsIgnoreCase(line, kYes);
      return;
    case kBaudLine: {
      d.CanChangeBaud = StartsWithIgnoreCase(line, kYes);
      if (d.CanChangeBaud) d.MaxBaud = kChangeBaudDefaultMax;
      for (size_t i = 0; i < line.size(); ++i) {
        if (IsDigit(line[i])) {
          d.MaxBaud = DigitRunAt(line, i);
          break;
        }
      }
      return;
    }
    case kTargetLine:
      d.Target = line;
      // The fixed-baud module is tested first, so a line naming both modules gets only the fixed
      // connect baud and not SkipPreparation. Module names are matched with letter case
      // significant.
      if (line.find(kFixedBaudModule) != std::string::npos) {
        d.ConnectBaud = kFixedBaudModuleBaud;
        d.ConnectBaudFixed = true;
      } else if (line.find(kNoPreparationModule) != std::string::npos) {
        d.SkipPreparation = true;
      }
      return;
    case kBuildIdLine:
      d.BuildID = line;
      return;
    default:
      if (lineNumber < kFirstEmfLine) return;
      // Once NumEmfs reaches the int32 maximum, further lines add nothing, so the count cannot
      // overflow.
      if (d.NumEmfs == std::numeric_limits<int32_t>::max()) return;
      d.EmfFiles[d.NumEmfs] = std::make_unique<EmfFile>(line);
      ++d.NumEmfs;
      return;
  }
}

}  // namespace firmware
