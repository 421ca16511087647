// Replays the kept fuzz inputs (seeds and every input that once failed) through
// the fuzz bodies, which abort on a broken rule; the sanitizer build also
// catches any out-of-bounds access.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz_bodies.h"

namespace {

void ReplayAll(const std::filesystem::path& dir, void (*body)(const uint8_t*, size_t)) {
  size_t replayed = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::ifstream in(entry.path(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    SCOPED_TRACE(entry.path().filename().string());
    body(bytes.data(), bytes.size());
    ++replayed;
  }
  EXPECT_GT(replayed, 0u) << "no kept inputs in " << dir;
}

TEST(FuzzRegression, ParseInputs) { ReplayAll(FUZZ_CASES_DIR "/parse", firmware_fuzz::ParseOnce); }

TEST(FuzzRegression, EmfInputs) { ReplayAll(FUZZ_CASES_DIR "/emf", firmware_fuzz::ReadEmfOnce); }

}  // namespace
