// The texts that tell the user why a chosen firmware file was refused: an
// invalid DAT file, an incomplete EMF set, EMF files of another build. Shared
// by the file dialogs and the command line, so that both say the same.
#pragma once

#include <cstdint>
#include <string>

namespace firmware {

class FirmwareDescriptor;

// Caption of the message box that shows these texts.
inline constexpr const char* kFileErrorCaption = "File Error";

std::string InvalidDatFileText();

// The text for a failed EMF set check (`result` -1 or -2 of CheckEmfFiles);
// for -2 it names the descriptor's BuildID and the identification text last
// read from EMF entry 1.
std::string EmfCheckFailureText(int32_t result, const FirmwareDescriptor& descriptor);

}  // namespace firmware
