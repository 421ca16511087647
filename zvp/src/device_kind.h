// What a port name leads to. Only a terminal device is ever used as a serial
// port: a regular file, FIFO, directory or a character device such as
// /dev/null behind a COM<n> link must never receive protocol bytes.
#pragma once

namespace zvp {

enum class DeviceKind {
  kTerminal,         // a character device that accepts the terminal settings
  kOtherCharDevice,  // a character device that is not a terminal (/dev/null)
  kRegularFile,
  kFifo,
  kDirectory,
  kOther,            // socket, block device
};

// The kind of the open file `fd`, checked on the descriptor itself so that
// what was checked is what was opened.
DeviceKind KindOfOpenFile(int fd);

// The kind from the file's mode bits (st_mode) alone; a character device
// counts as a terminal here, as only an open descriptor can tell.
DeviceKind KindOfMode(unsigned mode);

// A few words for people: "terminal device", "regular file", ...
const char* DeviceKindText(DeviceKind kind);

}  // namespace zvp
