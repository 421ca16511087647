// Writes a generated release to a directory.
#include "release_writer.h"

#include <filesystem>
#include <fstream>

namespace releasegen {
namespace {

// Only the first occurrence of this mark in the pattern is replaced.
constexpr std::string_view kNumberMark = "%d";

// An existing file is truncated. The stream state is checked after close, so a failure to open,
// write or close all end up as the same error.
bool WriteFile(const std::filesystem::path& path, const void* data, size_t size, std::string& error) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  if (!out) {
    error = "cannot write " + path.string();
    return false;
  }
  return true;
}

// The last fault listed for a file wins. Files not listed get None, and numbers above the file
// count are never looked up.
EmfFault FaultOf(const ReleasePlan& plan, int32_t number) {
  EmfFault fault = EmfFault::None;
  for (const auto& [file, kind] : plan.faults) {
    if (file == number) fault = kind;
  }
  return fault;
}

}  // namespace

// With "image%d.emf" and number 3 the name is "image3.emf". A pattern without "%d" gives every
// file the same name, so each file overwrites the one before.
std::string EmfFileName(const std::string& pattern, int32_t number) {
  std::string name = pattern;
  size_t at = name.find(kNumberMark);
  if (at != std::string::npos) name.replace(at, kNumberMark.size(), std::to_string(number));
  return name;
}

// Returns 0 or -1 and writes the EMF files first and the DAT file last. A failure stops at once,
// leaving the files already written in place.
int WriteRelease(const ReleasePlan& plan, std::string& error) {
  error.clear();
  if (plan.outDir.empty()) {
    error = "no output directory";
    return -1;
  }
  std::error_code ec;
  std::filesystem::create_directories(plan.outDir, ec);
  if (ec) {
    error = "cannot create " + plan.outDir + ": " + ec.message();
    return -1;
  }
  std::filesystem::path dir(plan.outDir);

  // The DAT's EMF names are rebuilt from the pattern, replacing any in the plan, so they match the
  // files written.
  DatPlan dat = plan.dat;
  dat.emfNames.clear();
  for (int32_t n = 1; n <= plan.emfCount; ++n) {
    std::string name = EmfFileName(plan.emfNamePattern, n);
    dat.emfNames.push_back(name);
    EmfImagePlan image;
    // The identification text is the DAT's build id, so the two agree unless the file has the
    // WrongId fault.
    image.idText = plan.dat.buildId;
    image.idPrefix = static_cast<uint16_t>(n);
    image.recordCount = plan.recordCount;
    image.recordSizes = plan.recordSizes;
    // Each file gets its own seed, seed plus its number, so no two files have the same contents.
    image.seed = plan.seed + static_cast<uint32_t>(n);
    image.fault = FaultOf(plan, n);
    std::vector<uint8_t> bytes = BuildEmfImage(image);
    if (!WriteFile(dir / name, bytes.data(), bytes.size(), error)) return -1;
  }
  if (!plan.writeDat) return 0;
  std::string text = BuildDatText(dat, error);
  if (!error.empty()) return -1;
  return WriteFile(dir / plan.datName, text.data(), text.size(), error) ? 0 : -1;
}

}  // namespace releasegen
