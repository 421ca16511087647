// The one-pass check of an EMF file, mapped or read in chunks, and a file cut
// short while it is mapped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "binary_reader.h"
#include "fault_guard.h"
#include "image_check.h"
#include "mapped_file.h"
#include "release_writer.h"
#include "temp_dir.h"

namespace {

using firmware::BinaryReader;
using firmware::CheckByReading;
using firmware::CheckMapped;
using firmware::ImageCheck;
using firmware::MappedFile;
using firmware::RecordFault;
using firmware_test::TempDir;
using releasegen::EmfFault;

const std::string kBuild = "MAP-1";

std::vector<uint8_t> Image(int32_t records, std::vector<uint32_t> sizes, EmfFault fault) {
  releasegen::EmfImagePlan plan;
  plan.idText = kBuild;
  plan.recordCount = records;
  plan.recordSizes = std::move(sizes);
  plan.fault = fault;
  return releasegen::BuildEmfImage(plan);
}

// Several MiB, with runs of small records across the 256 KiB read chunks and
// large records that the reading check skips over.
TEST(ImageCheck, MappedAndReadChecksAgreeOnLargeFiles) {
  TempDir dir;
  const EmfFault faults[] = {EmfFault::None,     EmfFault::Truncated, EmfFault::NoEnd,
                             EmfFault::EndPastEof, EmfFault::SecondId, EmfFault::Oversized,
                             EmfFault::Trailing, EmfFault::WrongId};
  for (const std::vector<uint32_t>& sizes :
       std::vector<std::vector<uint32_t>>{{64}, {31000, 5, 17}, {4, 30000, 64, 4095}}) {
    for (EmfFault fault : faults) {
      SCOPED_TRACE(testing::Message() << "sizes " << sizes.front() << ", fault " << static_cast<int>(fault));
      const std::string path = dir.Write("big.emf", Image(300, sizes, fault));
      std::unique_ptr<BinaryReader> reader = BinaryReader::Open(path);
      ASSERT_NE(reader, nullptr);
      std::unique_ptr<MappedFile> map = MappedFile::Map(reader->Descriptor(), reader->Size());
      ASSERT_NE(map, nullptr);
      char mappedId[firmware::kIdTextBufferSize] = {};
      char readId[firmware::kIdTextBufferSize] = {};
      const ImageCheck mapped = CheckMapped(*map, &kBuild, mappedId);
      const ImageCheck read = CheckByReading(*reader, &kBuild, readId);

      EXPECT_EQ(mapped.scan.fault, read.scan.fault);
      EXPECT_EQ(mapped.scan.number, read.scan.number);
      EXPECT_EQ(mapped.scan.offset, read.scan.offset);
      EXPECT_EQ(mapped.scan.type, read.scan.type);
      EXPECT_EQ(mapped.scan.length, read.scan.length);
      EXPECT_EQ(mapped.idMatches, read.idMatches);
      EXPECT_STREQ(mappedId, readId);
      const bool sound = fault == EmfFault::None || fault == EmfFault::Trailing;
      EXPECT_EQ(mapped.scan.fault == RecordFault::kNone, sound || fault == EmfFault::WrongId);
      EXPECT_EQ(mapped.idMatches, fault != EmfFault::WrongId);
      if (sound) {
        EXPECT_EQ(firmware::RecordsScanned(mapped.scan), 300);
      }
    }
  }
}

// Another program cuts the file short after it was mapped: the pages beyond
// the new end are gone, and touching them raises SIGBUS.
TEST(ImageCheck, FileCutShortWhileMappedFailsInsteadOfCrashing) {
  TempDir dir;
  const size_t page = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
  const std::vector<uint8_t> bytes = Image(4000, {64}, EmfFault::None);
  ASSERT_GT(bytes.size(), 8 * page);
  for (size_t keep : {size_t{0}, 2 * page}) {
    SCOPED_TRACE(keep);
    const std::string path = dir.Write("cut.emf", bytes);
    std::unique_ptr<BinaryReader> reader = BinaryReader::Open(path);
    ASSERT_NE(reader, nullptr);
    std::unique_ptr<MappedFile> map = MappedFile::Map(reader->Descriptor(), reader->Size());
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(keep)), 0);

    char idText[firmware::kIdTextBufferSize] = {};
    const ImageCheck check = CheckMapped(*map, &kBuild, idText);
    EXPECT_EQ(check.scan.fault, RecordFault::kVanished);
    EXPECT_EQ(firmware::DescribeFault("cut.emf", check.scan, bytes.size()),
              "cut.emf: the file was cut short, or could not be read, while it was being checked");

    // Read instead of mapped, the shorter file is found out as well.
    EXPECT_EQ(CheckByReading(*reader, &kBuild, idText).scan.fault, RecordFault::kVanished);
  }
  // The guard is gone with its call: a whole file checks again.
  const std::string path = dir.Write("whole.emf", bytes);
  std::unique_ptr<BinaryReader> reader = BinaryReader::Open(path);
  std::unique_ptr<MappedFile> map = MappedFile::Map(reader->Descriptor(), reader->Size());
  char idText[firmware::kIdTextBufferSize] = {};
  const ImageCheck check = CheckMapped(*map, &kBuild, idText);
  EXPECT_EQ(check.scan.fault, RecordFault::kNone);
  EXPECT_EQ(firmware::RecordsScanned(check.scan), 4000);
}

// Touches the first byte of a file that was cut to nothing after mapping.
void TouchVanishedPage(const std::string& path) {
  std::unique_ptr<BinaryReader> reader = BinaryReader::Open(path);
  std::unique_ptr<MappedFile> map = MappedFile::Map(reader->Descriptor(), reader->Size());
  if (::truncate(path.c_str(), 0) != 0) return;
  volatile uint8_t byte = map->Data()[0];
  (void)byte;
}

void TouchInside(void* path) { TouchVanishedPage(*static_cast<const std::string*>(path)); }

// A SIGBUS that is not for the guarded range goes on to the handler that was
// there before: by default the process ends, as it would without the guard.
TEST(FaultGuardDeathTest, OtherBusErrorsStillEndTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  TempDir dir;
  const std::vector<uint8_t> bytes(4 * 4096, 0x88);
  std::string path = dir.Write("other.emf", bytes);
  const uint8_t unrelated[16] = {};
  // Outside any guarded call, once the handler is in place.
  EXPECT_DEATH(
      {
        firmware::RunGuarded(unrelated, sizeof unrelated, [](void*) {}, nullptr);
        TouchVanishedPage(path);
      },
      "");
  // Inside a guarded call, for a page of another mapping.
  path = dir.Write("other.emf", bytes);
  EXPECT_DEATH(firmware::RunGuarded(unrelated, sizeof unrelated, TouchInside, &path), "");
}

}  // namespace
