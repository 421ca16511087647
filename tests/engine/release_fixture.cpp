/*
 * Builds a generated release in a temporary folder that the fixture owns, parses and checks it,
 * and cuts EMF images into records. The constructor makes the folder and the destructor deletes it
 * with everything in it. Make fills the plan, writes the release, then parses the DAT file and
 * checks the EMF set in that folder, so EmfPath and Records only name real files after a
 * successful Make. SplitRecords takes each record's length from that record's own header.
 */
#include "release_fixture.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "release_writer.h"
#include "test_env.h"

namespace engine_test {
namespace {

// name in the folder dir, with the system's path separator.
std::string InDir(const std::string& dir, const std::string& name) {
  return (std::filesystem::path(dir) / name).string();
}

}  // namespace

ReleaseFixture::ReleaseFixture() : dir_(zvp::testing::MakeTempDir("tessaran-release")) {}

ReleaseFixture::~ReleaseFixture() {
  std::error_code ec;
  // The error_code overload keeps a failed delete from throwing out of the destructor, and an
  // empty name means there is no folder to remove.
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

bool ReleaseFixture::Make(firmware::FirmwareDescriptor& descriptor, int32_t files, int32_t records,
                          std::vector<uint32_t> recordSizes, const std::string& target) {
  // Only these plan fields are set here, so DAT keys added with AddDatKey stay in the plan and
  // build up across calls to Make.
  plan_.outDir = dir_;
  plan_.emfCount = files;
  plan_.recordCount = records;
  plan_.recordSizes = std::move(recordSizes);
  plan_.dat.target = target;
  std::string error;
  // The writer's error text is dropped, and a nonzero result ends Make before anything is parsed.
  if (releasegen::WriteRelease(plan_, error) != 0) return false;
  return descriptor.Parse(InDir(dir_, plan_.datName)) == 0 && descriptor.CheckEmfFiles(dir_) == 0;
}

std::string ReleaseFixture::EmfPath(int32_t number) const {
  return InDir(dir_, releasegen::EmfFileName(plan_.emfNamePattern, number));
}

std::vector<Record> ReleaseFixture::Records(int32_t number) const {
  // If the file cannot be opened, the stream gives no bytes and the result is an empty list.
  std::ifstream in(EmfPath(number), std::ios::binary);
  return SplitRecords(std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {}));
}

std::vector<Record> SplitRecords(const std::vector<uint8_t>& image) {
  std::vector<Record> records;
  std::size_t at = 0;
  while (at + 3 <= image.size()) {
    // Three header bytes plus a little-endian 16-bit length in bytes 1 and 2: a header of xx C8 00
    // gives 3 + 200 = 203 bytes.
    const std::size_t size = 3 + image[at + 1] + 256u * image[at + 2];
    // A truncated last record is left out and splitting stops; one or two spare bytes at the end
    // fail the loop test and are ignored the same way.
    if (at + size > image.size()) break;
    records.emplace_back(image.begin() + static_cast<std::ptrdiff_t>(at),
                         image.begin() + static_cast<std::ptrdiff_t>(at + size));
    at += size;
  }
  return records;
}

}  // namespace engine_test
