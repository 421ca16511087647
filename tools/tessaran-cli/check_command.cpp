/*
 * Checks a release the way the file dialogs do, and reports the result for the check command.
 * RunCheck drives it. LoadRelease parses the DAT file into a descriptor the caller owns, checks
 * the EMF files, and returns a ReleaseCheck. A refusal goes to standard error, or to standard
 * output as a JSON object. On success, DescribeRelease or DescribeReleaseJson summarizes that same
 * descriptor, so both describers read it only after LoadRelease has filled it.
 */
#include "check_command.h"

#include <cstdio>

#include "exit_codes.h"
#include "firmware/file_results.h"
#include "firmware/firmware_paths.h"
#include "firmware/selection_messages.h"
#include "json_object.h"

namespace cli {

ReleaseCheck LoadRelease(const std::string& datPath, const std::string& emfDir,
                         firmware::FirmwareDescriptor& descriptor) {
  ReleaseCheck check;
  // A DAT file that does not parse stops here, before any EMF check. WhyNotReadable gives a
  // specific reason when it has one; otherwise the general text about the VERSION line is shown.
  if (descriptor.Parse(datPath) != firmware::kFileOk) {
    check.errorText = firmware::InvalidDatFileText();
    const std::string why = firmware::WhyNotReadable(datPath);
    check.detail = datPath + ": " +
                   (why.empty() ? "not the DAT file of a release (its first line must be VERSION 1 or "
                                  "VERSION 2, and it must name its EMF files)"
                                : why);
    return check;
  }
  // Without --emf-dir, the EMF files are looked for in the DAT file's own folder.
  const std::string dir = emfDir.empty() ? firmware::DirectoryPart(datPath) : emfDir;
  const int32_t result = descriptor.CheckEmfFiles(dir, &check.detail);
  // Success is judged by descriptor.EmfsValid, not by `result`. The result only chooses the
  // refusal text, and CheckEmfFiles may already have written `detail`.
  if (!descriptor.EmfsValid) {
    check.errorText = firmware::EmfCheckFailureText(result, descriptor);
    return check;
  }
  check.ok = true;
  return check;
}

std::string FailureText(const ReleaseCheck& check) {
  // The blank line separating the text from the detail is added only when there is a detail.
  return check.detail.empty() ? check.errorText : check.errorText + "\n\n" + check.detail;
}

std::string DescribeRelease(const firmware::FirmwareDescriptor& d) {
  std::string out = "Build:   " + d.BuildID + "\nTarget:  " + d.Target + "\nEMF dir: " + d.EMFDir +
                    "\n";
  for (int32_t i = 0; i < d.NumEmfs; ++i) {
    const firmware::EmfFile* emf = d.EmfAt(i);
    // Entries that EmfAt does not give are skipped, so fewer than NumEmfs lines may be listed.
    if (emf == nullptr) continue;
    char line[512];
    // The name is padded to 24 columns. snprintf cuts the line at 512 bytes, so a very long name
    // shortens the line instead of writing past the buffer.
    std::snprintf(line, sizeof line, "  %-24s %8d records %10u bytes\n", emf->FileName.c_str(),
                  static_cast<int>(emf->RecordCount), emf->FileLength);
    out += line;
  }
  char totals[128];
  std::snprintf(totals, sizeof totals, "Total:   %d records, %d bytes\n",
                static_cast<int>(d.TotalRecords), static_cast<int>(d.TotalBytes));
  return out + totals;
}

std::string DescribeReleaseJson(const firmware::FirmwareDescriptor& d) {
  std::vector<JsonObject> files;
  for (int32_t i = 0; i < d.NumEmfs; ++i) {
    const firmware::EmfFile* emf = d.EmfAt(i);
    if (emf == nullptr) continue;
    files.push_back(JsonObject()
                        .AddPath("name", emf->FileName)
                        .AddPath("path", emf->FullPath)
                        .Add("records", emf->RecordCount)
                        .Add("bytes", int64_t{emf->FileLength}));
  }
  return JsonObject()
      .Add("ok", true)
      .Add("build", d.BuildID)
      .Add("target", d.Target)
      .AddPath("emfDir", d.EMFDir)
      .Add("files", files)
      .Add("records", d.TotalRecords)
      .Add("bytes", d.TotalBytes)
      .Text();
}

int RunCheck(const std::string& datPath, const std::string& emfDir, bool json) {
  firmware::FirmwareDescriptor descriptor;
  const ReleaseCheck check = LoadRelease(datPath, emfDir, descriptor);
  if (!check.ok) {
    if (json) {
      JsonObject failure;
      failure.Add("ok", false).Add("error", check.errorText);
      if (!check.detail.empty()) failure.Add("detail", check.detail);
      std::printf("%s\n", failure.Text().c_str());
    } else {
      std::fprintf(stderr, "%s\n", FailureText(check).c_str());
    }
    // Text and JSON refusals both end with kExitCheckFailed, the status 1 that the help names for
    // "not valid".
    return kExitCheckFailed;
  }
  if (json) {
    std::printf("%s\n", DescribeReleaseJson(descriptor).c_str());
  } else {
    std::printf("%s", DescribeRelease(descriptor).c_str());
  }
  return kExitOk;
}

}  // namespace cli
