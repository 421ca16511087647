/*
 * Keeps one running SHA-256 and byte count per EMF file index, driven by the transfer's open, read
 * and end callbacks. Every method ignores indices outside the count given to the constructor.
 */
#include "image_hashes.h"

namespace cli {

ImageHashes::File* ImageHashes::At(int32_t fileIndex) {
  return fileIndex >= 0 && static_cast<std::size_t>(fileIndex) < files_.size() ? &files_[static_cast<std::size_t>(fileIndex)]
                                                                                : nullptr;
}

const ImageHashes::File* ImageHashes::At(int32_t fileIndex) const {
  // Shares the bounds check with the non-const overload.
  return const_cast<ImageHashes*>(this)->At(fileIndex);
}

void ImageHashes::FileOpened(int32_t fileIndex) {
  // A file opened again starts from its first byte.
  if (File* f = At(fileIndex)) *f = File{};
}

void ImageHashes::RecordRead(int32_t fileIndex, const uint8_t* bytes, std::size_t size) {
  if (File* f = At(fileIndex)) {
    f->hash.Update(bytes, size);
    f->bytes += size;
  }
}

void ImageHashes::FileEnded(int32_t fileIndex) {
  // The digest stays empty until the end record is read, and reopening the file clears it again.
  if (File* f = At(fileIndex)) f->digest = Sha256Hex(f->hash.Finish());
}

std::string ImageHashes::HexDigest(int32_t fileIndex) const {
  const File* f = At(fileIndex);
  return f != nullptr ? f->digest : std::string();
}

uint64_t ImageHashes::BytesRead(int32_t fileIndex) const {
  const File* f = At(fileIndex);
  return f != nullptr ? f->bytes : 0;
}

}  // namespace cli
