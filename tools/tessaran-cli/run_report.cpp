/*
 * Produces the run record. UtcNow gives the UTC timestamps used for start and end, RunRecordJson
 * turns a RunRecord into one JSON object, and WriteRunRecord stores that text with a trailing
 * newline through ReplaceFile.
 */
#include "run_report.h"

#include <chrono>
#include <cstdio>

#include "json_object.h"
#include "output_files.h"

namespace cli {

std::string UtcNow() {
  // Calendar arithmetic of the standard library: the same on every system.
  using namespace std::chrono;
  // The time is cut to whole seconds first, so hh_mm_ss never carries a fraction.
  const sys_seconds now = floor<seconds>(system_clock::now());
  const sys_days day = floor<days>(now);
  const year_month_day date{day};
  // The time of day is the distance from midnight of the same day; for example, 3723 s gives hours
  // 1, minutes 2, seconds 3.
  const hh_mm_ss<seconds> time{now - day};
  char text[32];
  // A four-digit year gives the 20 characters of "2026-12-13T01:02:03Z", well within the 32 bytes
  // with the terminator.
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return text;
}

std::string RunRecordJson(const RunRecord& r) {
  std::vector<JsonObject> files;
  for (const ReportedFile& f : r.files) {
    files.push_back(JsonObject()
                        .AddPath("name", f.name)
                        .AddPath("path", f.path)
                        .Add("sha256", f.sha256)
                        .Add("bytesRead", static_cast<int64_t>(f.bytesRead)));
  }
  JsonObject problem;
  // Each portProblem pair becomes a plain field, in order; the object is attached only when there
  // is at least one pair.
  for (const auto& [key, value] : r.portProblem) problem.Add(key, value);
  JsonObject record;
  record
      .Add("start", r.startTime)
      .Add("end", r.endTime)
      .Add("user", r.user)
      .Add("port", r.port)
      .AddPath("portName", r.portName)
      .Add("rack", r.rack)
      .Add("slot", r.slot)
      .AddPath("dat", r.datPath)
      .AddPath("emfDir", r.emfDir)
      .Add("build", r.buildId)
      .Add("target", r.target)
      .Add("files", files)
      .Add("recordsStored", r.recordsStored)
      .Add("bytesStored", r.bytesStored)
      .Add("result", r.result)
      .Add("message", r.message)
      .Add("major", r.major)
      .Add("minor", r.minor)
      .Add("detail", r.detail);
  if (!r.portProblem.empty()) record.Add("portProblem", problem);
  return record.Text();
}

bool WriteRunRecord(const std::string& path, const RunRecord& record) {
  return ReplaceFile(path, RunRecordJson(record) + "\n");
}

}  // namespace cli
