// zvp_attach.exe COM-NUMBER: opens the port through zvp.dll, attaches once
// with the ESC hunt and prints the result and the target's two ids. The
// Linux side of the test plays the target on a pseudo-terminal that wine
// maps to that port, and checks the frame byte for byte.
#include <cstdio>
#include <cstdlib>

#include "zvp.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: zvp_attach COM-NUMBER\n");
    return 64;
  }
  int32_t link = -1;
  const int32_t opened = ZVP_OpenLink(&link, std::atoi(argv[1]), 19200, 8, ZVP_PARITY_ODD, ZVP_STOP_BITS_1);
  if (opened != ZVP_RESULT_OK) {
    std::printf("open %d\n", static_cast<int>(opened));
    return 1;
  }
  uint32_t ids[2] = {};
  const int32_t attached = ZVP_Connect(link, 1, nullptr, ids);
  ZVP_CloseLink(link);
  std::printf("attach %d ids %08X %08X\n", static_cast<int>(attached), static_cast<unsigned>(ids[0]),
              static_cast<unsigned>(ids[1]));
  return attached == ZVP_RESULT_OK ? 0 : 2;
}
