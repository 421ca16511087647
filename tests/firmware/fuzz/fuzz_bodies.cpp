#include "fuzz_bodies.h"

#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "firmware/emf_file.h"
#include "firmware/firmware_descriptor.h"

namespace firmware_fuzz {
namespace {

// One scratch directory per process, holding the file under test.
const std::string& ScratchDir() {
  static const std::string dir = [] {
    std::string pattern = "/tmp/tessaran-fuzz-XXXXXX";
    return std::string(::mkdtemp(pattern.data()) != nullptr ? pattern.c_str() : "/tmp");
  }();
  return dir;
}

std::string WriteInput(const char* name, const uint8_t* data, size_t size) {
  std::string path = ScratchDir() + "/" + name;
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  return path;
}

}  // namespace

void ParseOnce(const uint8_t* data, size_t size) {
  firmware::FirmwareDescriptor descriptor;
  descriptor.Parse(WriteInput("input.dat", data, size));
  // No EMF file is present: every named entry must fail its check.
  int32_t result = descriptor.CheckEmfFiles(ScratchDir() + "/none");
  if (descriptor.IsValid && (result == 0 || descriptor.EmfsValid)) std::abort();
}

void ReadEmfOnce(const uint8_t* data, size_t size) {
  WriteInput("input.emf", data, size);
  firmware::EmfFile emf("input.emf");
  int32_t checked = emf.Check(ScratchDir(), "FUZZ");
  if (checked == 0 && emf.FileLength != size) std::abort();
  const int32_t counted = emf.RecordCount;

  if (!emf.OpenImage()) return;
  std::unique_ptr<uint8_t[]> buffer(new uint8_t[firmware::kTransferBufferSize]);
  uint16_t recordSize = 0;
  bool last = false;
  int32_t records = 0;
  bool readWhole = false;
  if (emf.ReadIdRecord(buffer.get(), recordSize) == 0) {
    records = 1;
    // Every record consumes at least its header, so this ends with the file.
    while (!readWhole && emf.ReadRecord(buffer.get(), recordSize, last) == 0) {
      ++records;
      readWhole = last;
    }
  }
  // A file that passes its check is read to its end record by the transfer,
  // record for record as counted.
  if (checked == 0 && (!readWhole || records != counted)) std::abort();
  // And one the transfer reads whole passes the check (the text aside).
  if (readWhole && checked == -1 && emf.Check(ScratchDir(), emf.IdText) != 0) std::abort();
  emf.CloseImage();
}

}  // namespace firmware_fuzz
