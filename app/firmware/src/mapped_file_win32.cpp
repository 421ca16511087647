// On Windows release files are read, not mapped: MappedFile::Map declines,
// and the image check takes its plain reading path.
#include "mapped_file.h"

namespace firmware {

std::unique_ptr<MappedFile> MappedFile::Map(int, uint64_t) { return nullptr; }

MappedFile::~MappedFile() = default;

}  // namespace firmware
