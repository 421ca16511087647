/*
 * Turns a line's target events into output in one of three forms chosen by MakeLineView.
 * PlainLineView writes lines prefixed with "[label]". TerminalLineView keeps one row per target at
 * the bottom of the terminal and prints each message above the rows by erasing them, printing,
 * then drawing them again. JsonLineView writes one JSON object per line, tagged with the target's
 * label. Every view holds the boards vector by reference and renders whatever a board holds when
 * called, so the caller updates a board before calling Event or Changed. Output is flushed after
 * each call so that it appears as it happens.
 */
#include "line_view.h"

#include <algorithm>
#include <chrono>

#include "json_object.h"
#include "line_report.h"

namespace cli {
namespace {

using Clock = std::chrono::steady_clock;
using Json = nlohmann::ordered_json;

// Width of the bar in TargetRow, in '#' and '.' characters; the filled count is rounded from the
// fraction done.
constexpr int kBarWidth = 20;
// Rows are redrawn at most this often for progress alone.
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);

std::string EventName(const Json& event) { return TextField(event, "event"); }

// Every line of `text` with the target's prefix.
std::string Prefixed(const std::string& label, const std::string& text) {
  std::string out;
  std::size_t at = 0;
  // Example: label "P1" and text "a\n\nb" give "[P1] a\n[P1]\n[P1] b\n"; a text ending in a
  // newline gives a final bare "[P1]" line, and an empty line gets no space after the bracket.
  for (;;) {
    const std::size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    out += "[" + label + "]" + (line.empty() ? "" : " " + line) + "\n";
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return out;
}

// A missing major or minor code prints as "---".
std::string CodeText(const std::optional<int32_t>& code) { return code ? std::to_string(*code) : "---"; }

// The lines that tell how a target ended, as a single update shows them.
void FinishedLines(const TargetBoard& b, FILE* out, FILE* err) {
  // A success puts its message on out and only its detail on err; any other end goes wholly to
  // err, with the result and codes. The terminal view passes out_ for both, so there everything
  // lands above the rows.
  if (b.phase == TargetPhase::Succeeded) {
    std::fputs(Prefixed(b.label, b.message).c_str(), out);
    if (!b.detail.empty()) std::fputs(Prefixed(b.label, b.detail).c_str(), err);
    return;
  }
  if (!b.message.empty()) std::fputs(Prefixed(b.label, b.message).c_str(), err);
  if (!b.detail.empty()) std::fputs(Prefixed(b.label, b.detail).c_str(), err);
  std::fputs(Prefixed(b.label, "Result: " + std::to_string(b.result) + "   Major: " + CodeText(b.major) +
                                   "   Minor: " + CodeText(b.minor))
                 .c_str(),
             err);
}

std::string QuestionText(const Json& event) {
  const std::string answer = TextField(event, "answer");
  // "[caption]", then the text, then "-> answer" on a third line only when the event carries an
  // answer.
  return "[" + TextField(event, "caption") + "]\n" + TextField(event, "text") + (answer.empty() ? "" : "\n-> " + answer);
}

class PlainLineView : public LineView {
 public:
  PlainLineView(const std::vector<TargetBoard>& boards, bool quiet, FILE* out, FILE* err)
      : boards_(boards), quiet_(quiet), out_(out), err_(err), tenths_(boards.size(), -1) {}

  // "finished" is printed even when quiet; every other event is dropped when quiet.
  void Event(std::size_t i, const Json& event) override {
    const TargetBoard& b = boards_[i];
    const std::string name = EventName(event);
    if (name == "finished") {
      FinishedLines(b, out_, err_);
    } else if (quiet_) {
      return;
    } else if (name == "status") {
      std::fputs(Prefixed(b.label, TextField(event, "text")).c_str(), out_);
    } else if (name == "progress") {
      // Prints only when the completed tenth changes. Example: 350 of 1000 records gives
      // 10*350/1000 = 3, so nothing more prints until 400. The product is taken in long long. With
      // no total the tenth is always 10, so only the first progress event prints.
      const int tenth = b.totalRecords > 0 ? static_cast<int>(10LL * b.records / b.totalRecords) : 10;
      if (tenth == tenths_[i]) return;
      tenths_[i] = tenth;
      std::fputs(Prefixed(b.label, std::to_string(b.records) + "/" + std::to_string(b.totalRecords) +
                                       " records, " + std::to_string(b.bytes) + "/" +
                                       std::to_string(b.totalBytes) + " bytes")
                     .c_str(),
                 out_);
    } else if (name == "question") {
      // A question the board marks as already shown is not printed again.
      if (!b.questionShown) std::fputs(Prefixed(b.label, QuestionText(event)).c_str(), err_);
    } else if (name == "notice") {
      std::fputs(Prefixed(b.label, TextField(event, "text")).c_str(), err_);
    }
    Flush();
  }
  void Text(std::size_t i, const std::string& line) override {
    std::fputs(Prefixed(boards_[i].label, line).c_str(), err_);
    Flush();
  }
  // Starting and not starting show nothing in the plain view.
  void Changed(std::size_t) override {}
  void Notice(const std::string& text) override {
    std::fprintf(err_, "%s\n", text.c_str());
    Flush();
  }
  void Summary(const LineSummary& summary) override {
    std::fprintf(out_, "\n%s", SummaryTable(boards_, summary).c_str());
    Flush();
  }

 protected:
  void Flush() {
    std::fflush(out_);
    std::fflush(err_);
  }
  const std::vector<TargetBoard>& boards_;
  bool quiet_;
  FILE* out_;
  FILE* err_;

 private:
  // Last tenth printed for each target; -1 so that the first progress event always prints.
  std::vector<int> tenths_;
};

// The rows at the bottom of the terminal; whatever else is said goes above
// them, and they are drawn again below it.
class TerminalLineView : public PlainLineView {
 public:
  TerminalLineView(const std::vector<TargetBoard>& boards, FILE* out, FILE* err)
      : PlainLineView(boards, false, out, err) {
    // The widest label sets the first column, so all rows line up.
    for (const TargetBoard& b : boards) labelWidth_ = std::max(labelWidth_, b.label.size());
  }

  // Status, progress and any other events only redraw the rows; progress alone is throttled.
  void Event(std::size_t i, const Json& event) override {
    const TargetBoard& b = boards_[i];
    const std::string name = EventName(event);
    if (name == "finished") {
      Above([&] { FinishedLines(b, out_, out_); });
    } else if (name == "question" && !b.questionShown) {
      Above([&] { std::fputs(Prefixed(b.label, QuestionText(event)).c_str(), out_); });
    } else if (name == "notice") {
      Above([&] { std::fputs(Prefixed(b.label, TextField(event, "text")).c_str(), out_); });
    } else {
      Draw(name == "progress");
    }
  }
  void Text(std::size_t i, const std::string& line) override {
    Above([&] { std::fputs(Prefixed(boards_[i].label, line).c_str(), out_); });
  }
  void Changed(std::size_t) override { Draw(false); }
  // The rows are taken off the screen while a question is asked on the terminal, so it is not
  // overwritten, and Resume draws them again below it.
  void Pause() override { Erase(); }
  void Resume() override { Draw(false); }
  void Notice(const std::string& text) override {
    Above([&] { std::fprintf(out_, "%s\n", text.c_str()); });
  }
  void Summary(const LineSummary& summary) override {
    // An unthrottled draw shows every target's final state; the rows are left on screen and the
    // table follows them.
    Draw(false);
    std::fprintf(out_, "\n%s", SummaryTable(boards_, summary).c_str());
    std::fflush(out_);
  }

 private:
  template <typename Say>
  void Above(Say say) {
    Erase();
    say();
    Draw(false);
  }
  void Erase() {
    // ESC[nA moves the cursor up over the n rows, \r goes to column 0, and ESC[J clears everything
    // below, so the next text starts where the rows were.
    if (drawn_) std::fprintf(out_, "\x1b[%zuA\r\x1b[J", boards_.size());
    drawn_ = false;
  }
  // `progressOnly`: drawn at most every kRedrawEvery.
  void Draw(bool progressOnly) {
    const Clock::time_point now = Clock::now();
    // Only a progress-only draw is skipped, and only when rows are already on screen and were
    // drawn under 100 ms ago.
    if (progressOnly && drawn_ && now - lastDraw_ < kRedrawEvery) return;
    lastDraw_ = now;
    // Rows are overwritten in place; ESC[K clears the rest of each line so that a shorter row
    // leaves nothing of the longer one before it.
    if (drawn_) std::fprintf(out_, "\x1b[%zuA\r", boards_.size());
    for (const TargetBoard& b : boards_) std::fprintf(out_, "%s\x1b[K\n", TargetRow(b, labelWidth_).c_str());
    drawn_ = true;
    std::fflush(out_);
  }

  std::size_t labelWidth_ = 0;
  // Whether the rows are on screen; Erase and Draw move up over them only then.
  bool drawn_ = false;
  Clock::time_point lastDraw_{};
};

class JsonLineView : public LineView {
 public:
  JsonLineView(const std::vector<TargetBoard>& boards, FILE* out) : boards_(boards), out_(out) {}
  void Event(std::size_t i, const Json& event) override {
    // ordered_json keeps insertion order, so "event" comes first and "target" second, then the
    // event's other fields in their own order.
    Json tagged = Json::object();
    tagged["event"] = event.value("event", "");
    tagged["target"] = boards_[i].label;
    for (const auto& [key, value] : event.items()) {
      if (key != "event") tagged[key] = value;
    }
    // Indent -1 gives one line per event; the replace handler writes invalid UTF-8 as U+FFFD
    // instead of throwing.
    Emit(tagged.dump(-1, ' ', false, Json::error_handler_t::replace));
  }
  void Text(std::size_t i, const std::string& line) override {
    Emit(JsonObject().Add("event", "text").Add("target", boards_[i].label).Add("text", line).Text());
  }
  void Changed(std::size_t i) override {
    const TargetBoard& b = boards_[i];
    // Only Connecting ("started") and NotStarted are emitted; every other phase reaches the stream
    // through Event.
    if (b.phase == TargetPhase::Connecting) Emit(JsonObject().Add("event", "started").Add("target", b.label).Text());
    if (b.phase == TargetPhase::NotStarted) {
      Emit(JsonObject().Add("event", "not-started").Add("target", b.label).Text());
    }
  }
  void Notice(const std::string& text) override { Emit(JsonObject().Add("event", "notice").Add("text", text).Text()); }
  void Summary(const LineSummary& summary) override { Emit(LineSummaryJson(boards_, summary, "summary").Text()); }

 private:
  void Emit(const std::string& line) {
    std::fprintf(out_, "%s\n", line.c_str());
    std::fflush(out_);
  }
  const std::vector<TargetBoard>& boards_;
  FILE* out_;
};

std::string Rate(double bytesPerSecond) {
  char text[32];
  // Example: 2048 bytes a second shows as "2.0 KiB/s".
  std::snprintf(text, sizeof text, "%.1f KiB/s", bytesPerSecond / 1024.0);
  return text;
}

}  // namespace

std::string TargetRow(const TargetBoard& b, std::size_t labelWidth) {
  // A success always shows a full bar; otherwise records over totalRecords, capped at 1, and 0
  // when there is no total.
  const double fraction =
      b.phase == TargetPhase::Succeeded ? 1.0
      : b.totalRecords > 0             ? std::min(1.0, static_cast<double>(b.records) / b.totalRecords)
                                       : 0.0;
  // Example: 7 of 20 records gives 0.35, so filled = int(7.0 + 0.5) = 7 and the percent is int(35
  // + 0.5) = 35.
  const int filled = static_cast<int>(fraction * kBarWidth + 0.5);
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.append(static_cast<std::size_t>(kBarWidth - filled), '.');
  std::string rate = "-";
  std::string left = "--:--";
  // Rate and time left are shown only while storing has started and the phase is not over;
  // otherwise they stay "-" and "--:--".
  const bool storing = b.storingSince != TargetBoard::Clock::time_point{} && !IsOver(b.phase);
  if (storing) {
    const double seconds = std::chrono::duration<double>(TargetBoard::Clock::now() - b.storingSince).count();
    // The rate is the average over the whole time since storing began.
    const double perSecond = seconds > 0 ? b.bytes / seconds : 0;
    rate = Rate(perSecond);
    if (perSecond > 0 && b.totalBytes >= b.bytes) {
      // Example: 150 seconds left prints as "2:30"; with no rate, or bytes past the total, "--:--"
      // stays.
      const long remaining = static_cast<long>((b.totalBytes - b.bytes) / perSecond + 0.5);
      char text[32];
      std::snprintf(text, sizeof text, "%ld:%02ld", remaining / 60, remaining % 60);
      left = text;
    }
  }
  std::string phase = PhaseWord(b.phase);
  // A failure also shows its result number.
  if (b.phase == TargetPhase::Failed) phase += " " + std::to_string(b.result);
  char row[512];
  std::snprintf(row, sizeof row, "%-*s  %-11s [%s] %3d%%  %12s  %s left", static_cast<int>(labelWidth),
                b.label.c_str(), phase.c_str(), bar.c_str(), static_cast<int>(fraction * 100 + 0.5), rate.c_str(),
                left.c_str());
  return row;
}

std::unique_ptr<LineView> MakeLineView(ViewKind kind, const std::vector<TargetBoard>& boards, bool quiet,
                                       FILE* out, FILE* err) {
  // JSON is chosen whatever `quiet` says; a quiet terminal falls back to the plain view.
  if (kind == ViewKind::Json) return std::make_unique<JsonLineView>(boards, out);
  if (kind == ViewKind::Terminal && !quiet) return std::make_unique<TerminalLineView>(boards, out, err);
  return std::make_unique<PlainLineView>(boards, quiet, out, err);
}

}  // namespace cli
