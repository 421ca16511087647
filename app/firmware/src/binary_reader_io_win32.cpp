// Opening and positioned reads of a release file on Windows.
#include <windows.h>

#include "binary_reader_io.h"

namespace firmware {

int OpenRegularFile(const std::string& path, uint64_t* size) {
  // Others may read the file meanwhile, as a file manager or a copy does.
  HANDLE h = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return -1;
  LARGE_INTEGER length{};
  if (::GetFileType(h) != FILE_TYPE_DISK || !::GetFileSizeEx(h, &length)) {
    ::CloseHandle(h);
    return -1;
  }
  *size = static_cast<uint64_t>(length.QuadPart);
  // Kernel handles carry 32 significant bits, so they fit the descriptor.
  return static_cast<int>(reinterpret_cast<intptr_t>(h));
}

void CloseFile(int fd) { ::CloseHandle(reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd))); }

long ReadFileAt(int fd, uint8_t* dest, size_t count, uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  DWORD got = 0;
  const DWORD want = count > 0x40000000 ? 0x40000000 : static_cast<DWORD>(count);
  if (!::ReadFile(reinterpret_cast<HANDLE>(static_cast<intptr_t>(fd)), dest, want, &got, &at)) {
    return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : -1;
  }
  return static_cast<long>(got);
}

}  // namespace firmware
