// A generated release in a temporary directory, parsed and checked, with the
// records of each EMF file split out so that tests can compare what went on
// the wire.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "firmware/firmware_descriptor.h"
#include "release_plan.h"

namespace engine_test {

using Record = std::vector<uint8_t>;

class ReleaseFixture {
 public:
  ReleaseFixture();
  ~ReleaseFixture();
  ReleaseFixture(const ReleaseFixture&) = delete;
  ReleaseFixture& operator=(const ReleaseFixture&) = delete;

  // Writes `files` EMF files of `records` records each (identification and
  // end records included) with the given data record sizes, then parses the
  // DAT file into `descriptor` and checks the EMF set. False on any failure.
  bool Make(firmware::FirmwareDescriptor& descriptor, int32_t files, int32_t records,
            std::vector<uint32_t> recordSizes = {200}, const std::string& target = "DEMO-CPU");

  // A key=value line for the next Make's DAT file ("IndirectUpgrade", "YES").
  void AddDatKey(std::string key, std::string value) { plan_.dat.keys.emplace_back(std::move(key), std::move(value)); }

  const std::string& Dir() const { return dir_; }
  std::string EmfPath(int32_t number) const;  // number from 1
  // The records of EMF file `number`, in file order.
  std::vector<Record> Records(int32_t number) const;

 private:
  std::string dir_;
  releasegen::ReleasePlan plan_;
};

// The records of a whole EMF image.
std::vector<Record> SplitRecords(const std::vector<uint8_t>& image);

}  // namespace engine_test
