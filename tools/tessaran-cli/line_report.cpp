/*
 * Readies the report folder before a line starts and writes the line's summary as JSON at its end.
 * PrepareReportFolder checks every target report name plus the summary name up front, so a run
 * does not begin and then fail to write. LineSummaryJson and WriteLineSummary share the per-target
 * fields through AddSummaryFields.
 */
#include "line_report.h"

#include <sys/stat.h>

#include <cerrno>

#include "account/user_name.h"

namespace cli {
namespace {

// Unlike the helper in the command file, an empty folder yields the bare name.
std::string InFolder(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

std::string PrepareReportFolder(const std::string& folder, const std::vector<std::string>& names,
                                const std::vector<KeptFile>& kept) {
  // lstat is used so that a symbolic link is seen as itself and refused. A missing folder is made,
  // and any other error refuses.
  struct stat info {};
  if (::lstat(folder.c_str(), &info) != 0) {
    if (errno != ENOENT || ::mkdir(folder.c_str(), 0777) != 0) return "it cannot be made";
  } else if (S_ISLNK(info.st_mode)) {
    return "it is a symbolic link; name the folder it leads to";
  } else if (!S_ISDIR(info.st_mode)) {
    return "it is not a folder";
  }
  std::vector<std::string> all = names;
  all.push_back(kSummaryFileName);
  for (const std::string& name : all) {
    const std::string path = InFolder(folder, name);
    if (std::string why = RefuseOutputPath(path, kept); !why.empty()) return name + ": " + why;
    if (!CanReplaceFile(path)) return "it cannot be written";
  }
  return {};
}

namespace {

void AddSummaryFields(JsonObject& o, const std::vector<TargetBoard>& boards, const LineSummary& summary) {
  std::vector<JsonObject> targets;
  for (const TargetBoard& b : boards) {
    // result is null for targets that did not run. seconds rounds to the nearest whole second, as
    // the table does.
    const bool ran = b.phase == TargetPhase::Succeeded || b.phase == TargetPhase::Failed;
    JsonObject t;
    t.Add("target", b.label)
        .Add("origin", b.origin)
        .Add("state", PhaseWord(b.phase))
        .Add("result", ran ? std::optional<int32_t>(b.result) : std::nullopt)
        .Add("message", b.message)
        .Add("major", b.major)
        .Add("minor", b.minor)
        .Add("detail", b.detail)
        .Add("seconds", static_cast<int64_t>(b.Seconds() + 0.5));
    if (!b.report.empty()) t.AddPath("report", b.report);
    targets.push_back(std::move(t));
  }
  // firstFailed holds the target's label, and is empty when every target succeeded.
  o.Add("exitStatus", summary.exitStatus)
      .Add("firstFailed", summary.firstFailed ? boards[*summary.firstFailed].label : std::string())
      .Add("stopReason", summary.stopReason)
      .Add("targets", targets);
}

}  // namespace

JsonObject LineSummaryJson(const std::vector<TargetBoard>& boards, const LineSummary& summary,
                           const std::string& event) {
  JsonObject o;
  if (!event.empty()) o.Add("event", event);
  AddSummaryFields(o, boards, summary);
  return o;
}

bool WriteLineSummary(const std::string& folder, const std::vector<TargetBoard>& boards,
                      const LineSummary& summary, const LineTimes& times) {
  JsonObject o;
  o.Add("start", times.start).Add("end", times.end).Add("user", account::CurrentUserName());
  AddSummaryFields(o, boards, summary);
  return ReplaceFile(InFolder(folder, kSummaryFileName), o.Text() + "\n");
}

}  // namespace cli
