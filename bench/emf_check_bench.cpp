// Checks a large generated release (8 EMF files) with CheckEmfFiles next to a
// plain sequential read of the same files (what `cat` does), for several
// record sizes, warm page cache. The check looks at the record headers where
// they lie in the page cache instead of copying the files out, so the goal
// is a ratio (check / plain read) of at most 1.00 at every record size, and
// far less for large records. Both figures and the ratio are printed.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "firmware/firmware_descriptor.h"
#include "release_writer.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kEmfCount = 8;
constexpr uint64_t kReleaseBytes = 64ull << 20;  // 64 MiB in all
constexpr int kRepeats = 9;                      // best of, taken in turns

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double PlainReadSeconds(const std::vector<std::string>& files) {
  std::vector<char> buffer(1 << 20);
  const auto start = Clock::now();
  for (const std::string& f : files) {
    int fd = ::open(f.c_str(), O_RDONLY);
    while (::read(fd, buffer.data(), buffer.size()) > 0) {
    }
    ::close(fd);
  }
  return Seconds(start);
}

double CheckSeconds(const std::string& dat, const std::string& dir, bool& ok) {
  firmware::FirmwareDescriptor descriptor;
  const auto start = Clock::now();
  ok = descriptor.Parse(dat) == 0 && descriptor.CheckEmfFiles(dir) == 0;
  return Seconds(start);
}

}  // namespace

int main() {
  char pattern[] = "/tmp/tessaran-emf-bench-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) return 1;
  const std::string dir = pattern;
  std::printf("CheckEmfFiles against a plain read of %d EMF files, %llu MiB in all (warm cache)\n",
              kEmfCount, static_cast<unsigned long long>(kReleaseBytes >> 20));
  std::printf("%12s %10s %12s %12s %8s\n", "record size", "records", "plain read", "check", "ratio");
  int status = 0;
  for (uint32_t recordSize : {64u, 256u, 1678u, 16000u, 31000u}) {
    releasegen::ReleasePlan plan;
    plan.outDir = dir;
    plan.emfCount = kEmfCount;
    plan.recordSizes = {recordSize};
    plan.recordCount = static_cast<int32_t>(kReleaseBytes / kEmfCount / recordSize);
    plan.dat.emfNames.clear();
    for (int32_t i = 1; i <= kEmfCount; ++i) {
      plan.dat.emfNames.push_back(releasegen::EmfFileName(plan.emfNamePattern, i));
    }
    std::string error;
    if (releasegen::WriteRelease(plan, error) != 0) {
      std::fprintf(stderr, "cannot write the release: %s\n", error.c_str());
      return 1;
    }
    std::vector<std::string> files;
    for (const std::string& name : plan.dat.emfNames) files.push_back(dir + "/" + name);
    const std::string dat = dir + "/" + plan.datName;

    double plain = 1e9, check = 1e9;
    bool ok = true;
    PlainReadSeconds(files);  // bring the files into the cache
    for (int i = 0; i < kRepeats; ++i) {
      plain = std::min(plain, PlainReadSeconds(files));
      bool passed = false;
      check = std::min(check, CheckSeconds(dat, dir, passed));
      ok = ok && passed;
    }
    std::printf("%10u B %10d %10.1f ms %10.1f ms %7.2fx%s\n", recordSize,
                plan.recordCount * kEmfCount, plain * 1e3, check * 1e3, check / plain,
                ok ? "" : "  (check FAILED)");
    if (!ok) status = 1;
  }
  std::filesystem::remove_all(dir);
  return status;
}
