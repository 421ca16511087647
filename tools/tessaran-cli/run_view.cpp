/*
 * Turns an update run's events into output in one of three forms chosen by MakeRunView. PlainView
 * prints each status text, and a progress line whenever another tenth of the records is reached.
 * TerminalView, built on PlainView, keeps one progress line that it erases before other text and
 * draws again after it. JsonView writes one flushed JSON object per event. ResultOnlyView owns
 * another view and passes on only notices, port problems and the end of the run.
 */
#include "run_view.h"

#include <algorithm>
#include <chrono>

#include "json_object.h"

namespace cli {
namespace {

using Clock = std::chrono::steady_clock;

// Characters in the progress bar; ProgressLine fills fraction × 24 of them with '#', rounded to
// the nearest.
constexpr int kBarWidth = 24;

// Any value other than YesNo reads as "ok" in the JSON question event.
const char* ButtonsText(engine::MessageBoxButtons buttons) {
  return buttons == engine::MessageBoxButtons::YesNo ? "yes/no" : "ok";
}

// From 1048576 bytes per second upward the rate is shown in MiB/s, below that in KiB/s: 1572864
// gives "1.5 MiB/s", 16384 gives "16.0 KiB/s".
std::string HumanBytesPerSecond(double rate) {
  char text[32];
  if (rate >= 1024.0 * 1024.0) {
    std::snprintf(text, sizeof text, "%.1f MiB/s", rate / (1024.0 * 1024.0));
  } else {
    std::snprintf(text, sizeof text, "%.1f KiB/s", rate / 1024.0);
  }
  return text;
}

// Plain lines: every status text, progress at each tenth of the records.
class PlainView : public RunView {
 public:
  PlainView(RunTotals totals, FILE* out, FILE* err) : totals_(totals), out_(out), err_(err) {}
  void Status(const std::string& text) override {
    std::fprintf(out_, "%s\n", text.c_str());
    std::fflush(out_);
  }
  void Progress(int32_t records, int32_t bytes) override {
    // The tenth reached so far, computed in 64 bits so that records times 10 cannot overflow: 130
    // of 250 records gives 1300 / 250 = 5. With no records in the totals every call counts as 10,
    // and since lastTenth_ starts at -1 only the first call prints.
    const int tenth = totals_.records > 0 ? static_cast<int>(10LL * records / totals_.records) : 10;
    if (tenth == lastTenth_) return;
    lastTenth_ = tenth;
    std::fprintf(out_, "%d/%d records, %d/%d bytes\n", static_cast<int>(records),
                 static_cast<int>(totals_.records), static_cast<int>(bytes),
                 static_cast<int>(totals_.bytes));
    std::fflush(out_);
  }
  void Connected() override {}
  void Question(const engine::MessageBoxRequest& box, const std::string& answer,
                bool shownOnTerminal) override {
    if (shownOnTerminal) return;
    // An OK box has an empty answer, so only the caption and the text are printed, with no answer
    // line.
    std::fprintf(err_, "[%s]\n%s\n%s%s", box.caption.c_str(), box.text.c_str(),
                 answer.empty() ? "" : "-> ", answer.empty() ? "" : (answer + "\n").c_str());
  }
  void Notice(const std::string& text) override { std::fprintf(err_, "%s\n", text.c_str()); }
  void Finished(int32_t result, const engine::FailureTexts& texts, const std::string& detail) override {
    const std::string& message = texts.message;
    // Success prints the message to standard output and any detail to standard error; a failure
    // sends everything to standard error, ending with the result and the major and minor texts.
    if (result == 0) {
      std::fprintf(out_, "%s\n", message.c_str());
      if (!detail.empty()) std::fprintf(err_, "%s\n", detail.c_str());
    } else {
      if (!message.empty()) std::fprintf(err_, "%s\n", message.c_str());
      if (!detail.empty()) std::fprintf(err_, "%s\n", detail.c_str());
      std::fprintf(err_, "Result: %d   Major: %s   Minor: %s\n", static_cast<int>(result),
                   texts.majorText.c_str(), texts.minorText.c_str());
    }
    std::fflush(out_);
  }

 protected:
  RunTotals totals_;
  FILE* out_;
  FILE* err_;

 private:
  int lastTenth_ = -1;
};

// One line redrawn in place; status texts above it.
class TerminalView : public PlainView {
 public:
  using PlainView::PlainView;
  void Status(const std::string& text) override {
    ClearLine();
    std::fprintf(out_, "%s\n", text.c_str());
    Redraw();
  }
  void Progress(int32_t records, int32_t bytes) override {
    // The clock starts at the first progress event, so the rate and time left leave out
    // connecting; started_ also switches on ClearLine and Redraw, which do nothing before it.
    if (!started_) start_ = Clock::now();
    started_ = true;
    records_ = records;
    bytes_ = bytes;
    Redraw();
  }
  void Question(const engine::MessageBoxRequest& box, const std::string& answer,
                bool shownOnTerminal) override {
    // The question is printed where the progress line stood; the line is not drawn again until the
    // next status, progress or notice.
    ClearLine();
    PlainView::Question(box, answer, shownOnTerminal);
  }
  void Notice(const std::string& text) override {
    ClearLine();
    PlainView::Notice(text);
    Redraw();
  }
  void Finished(int32_t result, const engine::FailureTexts& texts, const std::string& detail) override {
    // Ends the progress line so the result starts on a line of its own; with started_ cleared
    // nothing after this clears or redraws.
    if (started_) std::fprintf(out_, "\n");
    started_ = false;
    PlainView::Finished(result, texts, detail);
  }

 private:
  void ClearLine() {
    // Carriage return, then the erase-to-end-of-line escape, so the next text overwrites the
    // progress line.
    if (started_) std::fprintf(out_, "\r\x1b[K");
  }
  void Redraw() {
    if (!started_) return;
    const double elapsed = std::chrono::duration<double>(Clock::now() - start_).count();
    std::fprintf(out_, "\r%s\x1b[K", ProgressLine(records_, bytes_, totals_, elapsed).c_str());
    std::fflush(out_);
  }
  bool started_ = false;
  Clock::time_point start_;
  int32_t records_ = 0;
  int32_t bytes_ = 0;
};

class JsonView : public RunView {
 public:
  JsonView(RunTotals totals, FILE* out) : totals_(totals), out_(out) {}
  void Status(const std::string& text) override {
    Emit(JsonObject().Add("event", "status").Add("text", text));
  }
  void Progress(int32_t records, int32_t bytes) override {
    Emit(JsonObject()
             .Add("event", "progress")
             .Add("records", records)
             .Add("totalRecords", totals_.records)
             .Add("bytes", bytes)
             .Add("totalBytes", totals_.bytes));
  }
  void Connected() override { Emit(JsonObject().Add("event", "connected")); }
  // shownOnTerminal is ignored: the stream records every question with its buttons and answer.
  void Question(const engine::MessageBoxRequest& box, const std::string& answer, bool) override {
    Emit(JsonObject()
             .Add("event", "question")
             .Add("caption", box.caption)
             .Add("text", box.text)
             .Add("buttons", ButtonsText(box.buttons))
             .Add("answer", answer));
  }
  void Notice(const std::string& text) override {
    Emit(JsonObject().Add("event", "notice").Add("text", text));
  }
  void PortProblem(const std::vector<std::pair<std::string, std::string>>& fields) override {
    JsonObject o;
    o.Add("event", "port");
    // Each field becomes one string member, in the order given, after the event name.
    for (const auto& [key, value] : fields) o.Add(key, value);
    Emit(o);
  }
  void Finished(int32_t result, const engine::FailureTexts& texts, const std::string& detail) override {
    JsonObject o;
    // The major and minor codes go in as values only when codesShown is set; otherwise an empty
    // optional is passed for each.
    const auto code = [&](int32_t value) { return texts.codesShown ? std::optional<int32_t>(value) : std::nullopt; };
    o.Add("event", "finished")
        .Add("result", result)
        .Add("message", texts.message)
        .Add("major", code(texts.majorCode))
        .Add("minor", code(texts.minorCode));
    if (!detail.empty()) o.Add("detail", detail);
    Emit(o);
  }

 private:
  void Emit(const JsonObject& o) {
    std::fprintf(out_, "%s\n", o.Text().c_str());
    std::fflush(out_);
  }
  RunTotals totals_;
  FILE* out_;
};

class ResultOnlyView : public RunView {
 public:
  explicit ResultOnlyView(std::unique_ptr<RunView> view) : view_(std::move(view)) {}
  void Status(const std::string&) override {}
  void Progress(int32_t, int32_t) override {}
  void Connected() override {}
  void Question(const engine::MessageBoxRequest&, const std::string&, bool) override {}
  void Notice(const std::string& text) override { view_->Notice(text); }
  void PortProblem(const std::vector<std::pair<std::string, std::string>>& fields) override {
    view_->PortProblem(fields);
  }
  void Finished(int32_t result, const engine::FailureTexts& texts, const std::string& detail) override {
    view_->Finished(result, texts, detail);
  }

 private:
  std::unique_ptr<RunView> view_;
};

}  // namespace

std::unique_ptr<RunView> OnlyTheResult(std::unique_ptr<RunView> view) {
  return std::make_unique<ResultOnlyView>(std::move(view));
}

std::string ProgressLine(int32_t records, int32_t bytes, RunTotals totals, double elapsedSeconds) {
  // The share of records stored, capped at 1; with no records in the totals the bar shows full.
  // Example: 130 of 250 records gives 0.52, and 24 × 0.52 + 0.5 = 12.98, so 12 '#', 12 '.' and 52
  // %.
  const double fraction =
      totals.records > 0 ? std::min(1.0, static_cast<double>(records) / totals.records) : 1.0;
  const int filled = static_cast<int>(fraction * kBarWidth + 0.5);
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(kBarWidth - filled), '.');
  // Bytes per second since the first progress event; 0 when no time has passed.
  const double rate = elapsedSeconds > 0 ? bytes / elapsedSeconds : 0;
  std::string left = "--:--";
  // Time left is shown only with a rate and bytes not beyond the total: 196608 bytes left at 16384
  // bytes per second gives 12 seconds, shown "0:12"; otherwise it stays "--:--".
  if (rate > 0 && totals.bytes >= bytes) {
    const long seconds = static_cast<long>((totals.bytes - bytes) / rate + 0.5);
    char text[48];
    std::snprintf(text, sizeof text, "%ld:%02ld", seconds / 60, seconds % 60);
    left = text;
  }
  char line[256];
  std::snprintf(line, sizeof line, "[%s] %3d%%  %d/%d records  %d/%d bytes  %s  %s left",
                bar.c_str(), static_cast<int>(fraction * 100 + 0.5), static_cast<int>(records),
                static_cast<int>(totals.records), static_cast<int>(bytes),
                static_cast<int>(totals.bytes), HumanBytesPerSecond(rate).c_str(), left.c_str());
  return line;
}

std::unique_ptr<RunView> MakeRunView(ViewKind kind, RunTotals totals, FILE* out, FILE* err) {
  switch (kind) {
    case ViewKind::Terminal: return std::make_unique<TerminalView>(totals, out, err);
    case ViewKind::Plain: return std::make_unique<PlainView>(totals, out, err);
    case ViewKind::Json: return std::make_unique<JsonView>(totals, out);
  }
  return nullptr;
}

}  // namespace cli
