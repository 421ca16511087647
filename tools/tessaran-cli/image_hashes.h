// SHA-256 of each EMF image as the transfer reads it for sending, so that a
// run report names the bytes that went to the target, not a file that may
// have been replaced since the release was checked.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/transfer_observer.h"
#include "sha256.h"

namespace cli {

class ImageHashes : public engine::TransferObserver {
 public:
  explicit ImageHashes(int32_t fileCount) : files_(static_cast<std::size_t>(fileCount)) {}

  void FileOpened(int32_t fileIndex) override;
  void RecordRead(int32_t fileIndex, const uint8_t* bytes, std::size_t size) override;
  void FileEnded(int32_t fileIndex) override;

  // Lower-case hex of the digest of the file's bytes up to and including its
  // end record, or empty when the transfer did not read it to its end.
  std::string HexDigest(int32_t fileIndex) const;
  // The bytes of the file read for the transfer (0 if never opened).
  uint64_t BytesRead(int32_t fileIndex) const;

 private:
  struct File {
    Sha256 hash;
    uint64_t bytes = 0;
    std::string digest;  // set at the end record
  };
  File* At(int32_t fileIndex);
  const File* At(int32_t fileIndex) const;
  std::vector<File> files_;
};

}  // namespace cli
