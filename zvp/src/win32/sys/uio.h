// Windows has no <sys/uio.h>: the scatter/gather part the port table uses,
// with the POSIX member names.
#pragma once

#include <cstddef>

struct iovec {
  void* iov_base;
  std::size_t iov_len;
};
