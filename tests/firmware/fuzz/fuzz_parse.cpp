// libFuzzer target: DAT file parsing.
#include "fuzz_bodies.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  firmware_fuzz::ParseOnce(data, size);
  return 0;
}
