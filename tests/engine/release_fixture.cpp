#include "release_fixture.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "release_writer.h"

namespace engine_test {

ReleaseFixture::ReleaseFixture() {
  char pattern[] = "/tmp/tessaran-release-XXXXXX";
  if (::mkdtemp(pattern) != nullptr) dir_ = pattern;
}

ReleaseFixture::~ReleaseFixture() {
  std::error_code ec;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

bool ReleaseFixture::Make(firmware::FirmwareDescriptor& descriptor, int32_t files, int32_t records,
                          std::vector<uint32_t> recordSizes, const std::string& target) {
  spec_.outDir = dir_;
  spec_.emfCount = files;
  spec_.recordCount = records;
  spec_.recordSizes = std::move(recordSizes);
  spec_.dat.target = target;
  std::string error;
  if (releasegen::WriteRelease(spec_, error) != 0) return false;
  return descriptor.Parse(dir_ + "/" + spec_.datName) == 0 && descriptor.CheckEmfFiles(dir_) == 0;
}

std::string ReleaseFixture::EmfPath(int32_t number) const {
  return dir_ + "/" + releasegen::EmfFileName(spec_.emfNamePattern, number);
}

std::vector<Record> ReleaseFixture::Records(int32_t number) const {
  std::ifstream in(EmfPath(number), std::ios::binary);
  return SplitRecords(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
}

std::vector<Record> SplitRecords(const std::vector<uint8_t>& image) {
  std::vector<Record> records;
  std::size_t at = 0;
  while (at + 3 <= image.size()) {
    const std::size_t size = 3 + image[at + 1] + 256u * image[at + 2];
    if (at + size > image.size()) break;
    records.emplace_back(image.begin() + static_cast<std::ptrdiff_t>(at),
                         image.begin() + static_cast<std::ptrdiff_t>(at + size));
    at += size;
  }
  return records;
}

}  // namespace engine_test
