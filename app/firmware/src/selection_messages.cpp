/*
 * Builds the dialog texts shown when a chosen firmware DAT file or its EMF files fail their
 * checks; each function returns finished text with a heading line, a blank line and the
 * explanation.
 */
#include "firmware/selection_messages.h"

#include "firmware/file_results.h"
#include "firmware/firmware_descriptor.h"

namespace firmware {

std::string InvalidDatFileText() {
  return "DAT FILE ERROR\n\n"
         "This is an invalid firmware DAT file.\n"
         "Please select another file.";
}

std::string EmfCheckFailureText(int32_t result, const FirmwareDescriptor& descriptor) {
  // Any result other than a mismatch is reported as a directory with incomplete EMF files.
  if (result != kFileMismatch) {
    return "EMF FILE ERROR\n\n"
           "This directory does not contain all the\n"
           "necessary EMF files. Please select EMF\n"
           "files from a different directory which\n"
           "contains all the required files.";
  }
  // With no first EMF entry, the EMF target line is left blank.
  const EmfFile* first = descriptor.EmfAt(0);
  return "FIRMWARE MISMATCH\n\n"
         "The EMF files found in this directory are\n"
         "incompatible with the selected DAT file.\n"
         "The target specified in each of the files\n"
         "is as follows:\n\n"
         "   DAT: " + descriptor.BuildID + "\n" +
         "   EMF: " + std::string(first != nullptr ? first->IdText : "") + "\n\n" +
         "Please select either a different EMF file\n"
         "or a different DAT file.";
}

}  // namespace firmware
