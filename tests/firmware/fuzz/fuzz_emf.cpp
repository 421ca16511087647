// libFuzzer target: EMF file check and record reading.
#include "fuzz_bodies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  firmware_fuzz::ReadEmfOnce(data, size);
  return 0;
}
