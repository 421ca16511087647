// A JSON record of one update run, for traceability: who updated which
// device with which firmware images, and how it ended. Never a password.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace cli {

struct ReportedFile {
  std::string name;
  std::string path;
  // Of the bytes read for sending, up to and including the end record;
  // empty when the run did not read the file to its end.
  std::string sha256;
  uint64_t bytesRead = 0;
};

struct RunRecord {
  std::string startTime;  // ISO 8601, UTC
  std::string endTime;
  std::string user;
  int32_t port = 0;
  std::string portName;  // as the user named it: "COM3 -> /dev/serial/by-id/...", "/dev/ttyUSB0"
  int32_t rack = 0;
  int32_t slot = 0;
  std::string datPath;
  std::string emfDir;
  std::string buildId;
  std::string target;
  std::vector<ReportedFile> files;
  int32_t recordsStored = 0;  // as the last progress message counted them
  int32_t bytesStored = 0;
  int32_t result = 0;
  std::string message;
  // The codes the failure display shows; none when it shows "---".
  std::optional<int32_t> major;
  std::optional<int32_t> minor;
  // What the message cannot tell (the password file's password refused, ...).
  std::string detail;
  // Why the port failed, as JSON fields (empty when the port was not the cause).
  std::vector<std::pair<std::string, std::string>> portProblem;
};

// The current time as "2026-12-13T01:02:03Z".
std::string UtcNow();
std::string RunRecordJson(const RunRecord& record);
// Replaces `path` with the record in one step; false if it cannot be written.
bool WriteRunRecord(const std::string& path, const RunRecord& record);

}  // namespace cli
