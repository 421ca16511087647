// The engine's own pauses give way to the user's abort: the wait is cut
// short, nothing more is sent, and the procedure ends with 2 (aborted).
#include <functional>

#include "engine/run_state.h"
#include "engine_fixture.h"

namespace engine_test {
namespace {

using ::testing::ElementsAreArray;
using Steps_ = std::vector<std::string>;

// A clock that only records the slices it is asked to sleep.
class SliceClock : public engine::Clock {
 public:
  // Records each requested slice instead of sleeping, so a test can read back how SleepUnless
  // split a wait and where it stopped.
  void SleepMs(int32_t ms) override { slices.push_back(ms); }
  std::vector<int32_t> slices;
};

// Traced for the second case: looks 1 to 3 return false and three 50 ms slices are recorded, look
// 4 returns true, so the 2000 ms wait stops after 150 ms and reports it was not whole. The first
// case shows the last slice is the remainder: 120 = 50 + 50 + 20.
TEST(AbortableWait, SleepsInShortSlicesAndStopsAtTheFirstSliceAfterTheRequest) {
  const struct {
    int32_t ms;
    // The look number at which the predicate answers true; 0 never matches, because the first look
    // already counts as 1.
    int stopBeforeSlice;  // 0: never
    bool whole;
    std::vector<int32_t> slices;
  } cases[] = {
      {120, 0, true, {50, 50, 20}},
      {2000, 4, false, {50, 50, 50}},
      {2000, 1, false, {}},
      {0, 1, true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.ms << " ms, stop before slice " << c.stopBeforeSlice);
    SliceClock clock;
    int looks = 0;
    // The predicate counts its own calls, so a case can pick the look at which the abort arrives.
    const bool whole = clock.SleepUnless(c.ms, [&] { return ++looks == c.stopBeforeSlice; });
    EXPECT_EQ(whole, c.whole);
    EXPECT_EQ(clock.slices, c.slices);
  }
}

// One abortable pause: the setUp scripts the fake library and descriptor so the path reaches that
// pause, and steps is the trace expected up to the cut.
struct AbortCase {
  const char* name;
  std::function<void(FakeZvp&, firmware::FirmwareDescriptor&)> setUp;
  // The step's result as a number: kAborted of a procedure and the busy
  // answer (kErrorReply) that stands after an abort are both 2.
  std::function<int32_t(engine::CUpdateEngine&)> run;
  // 0 means the abort never comes; the test then expects result 0 and the whole path to run.
  int abortInWait;  // the abort comes during the n-th wait (1 = first)
  Steps_ steps;
  friend void PrintTo(const AbortCase& c, std::ostream* os) { *os << c.name; }
};

class AbortDuringWaitTest : public EngineTest, public ::testing::WithParamInterface<AbortCase> {};

TEST_P(AbortDuringWaitTest, EndsAtOnceWithAborted) {
  const AbortCase& c = GetParam();
  Attached();
  c.setUp(zvp, descriptor);
  int waitsSeen = 0;
  // Called by the fixture clock inside each wait; setting AbortRequested there is what makes that
  // wait end early as "cut short".
  clock.duringWait = [&](int32_t) {
    if (++waitsSeen == c.abortInWait) Engine().SetRunState(engine::RunState::AbortRequested);
  };
  // The expected trace ends with the cut wait, which shows that after an abort nothing more is
  // sent.
  EXPECT_EQ(c.run(Engine()), c.abortInWait == 0 ? 0 : 2);
  EXPECT_THAT(Steps(), ElementsAreArray(c.steps));
}

using Descriptor = firmware::FirmwareDescriptor;
// With times 2 the retry after boot entry is refused too, which leads the engine into its 1000 ms
// pause before trying again.
void NotInBootMode(FakeZvp& z, int times = 1) {
  z.Reply("SetFlashParameters", Reply::Error(1, 0), times);
}
// The shared trace from the refused FLASH parameters up to the boot request; each case appends
// what follows.
const Steps_ kUntilBoot = {"SetFlashParameters", "attach", "SetZvpParameters",
                           "ReturnControlInfo", "EnterBootMode"};
Steps_ Join(Steps_ a, const Steps_& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
std::string Name(const ::testing::TestParamInfo<AbortCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(
    Waits, AbortDuringWaitTest,
    ::testing::Values(
        AbortCase{"BootRequestSettling", [](FakeZvp& z, Descriptor&) { NotInBootMode(z); },
                  [](auto& e) { return engine::ResultCode(e.EnterBootDirect()); }, 1,
                  Join(kUntilBoot, {"wait 2000 cut short"})},
        AbortCase{"ReattachPause",
                  [](FakeZvp& z, Descriptor&) {
                    NotInBootMode(z);
                    // The first result serves the attach inside kUntilBoot, and the 3 fails the
                    // reattach after the 2000 ms settle, so the second 2000 ms wait is the one
                    // aborted.
                    z.attachResults = {0, 3};  // attached once more, then not
                  },
                  [](auto& e) { return engine::ResultCode(e.EnterBootDirect()); }, 2,
                  Join(kUntilBoot, {"wait 2000", "attach failed", "wait 2000 cut short"})},
        AbortCase{
            "FlashParametersRetryPause", [](FakeZvp& z, Descriptor&) { NotInBootMode(z, 2); },
            [](auto& e) { return engine::ResultCode(e.EnterBootDirect()); }, 2,
            Join(kUntilBoot, {"wait 2000", "attach", "SetFlashParameters", "wait 1000 cut short"})},
        AbortCase{"GatewayReentryPause",
                  [](FakeZvp& z, Descriptor& d) {
                    d.IndirectUpgrade = true;
                    // The reply's byte 20 set to 1 keeps the boot status pending, so the engine
                    // closes the gateway and pauses 3000 ms; that second wait is the one aborted.
                    z.Reply("EnterBootMode", Reply::Ok().Byte(20, 1));  // not in boot mode yet
                  },
                  [](auto& e) { return engine::ResultCode(e.EnterBootViaGateway()); },
                  2,
                  {"ReturnControlInfo", "OpenGateway", "EnterBootMode", "wait 2000", "CloseGateway",
                   "wait 3000 cut short"}},
        AbortCase{"ModuleWithoutPreparation",
                  [](FakeZvp&, Descriptor& d) { d.SkipPreparation = true; },
                  [](auto& e) { return engine::ResultCode(e.PrepareTarget()); },
                  1,
                  {"wait 11000 cut short"}},
        AbortCase{"BusyRetryPause",
                  [](FakeZvp& z, Descriptor&) { z.Reply("StoreRecord", Reply::Busy(), 3); },
                  [](auto& e) { return engine::ZvpCode(e.StoreRecord(10)); },
                  2,
                  {"StoreRecord", "wait 500", "StoreRecord", "wait 500 cut short"}},
        AbortCase{"NoAbortRunsTheWholePath", [](FakeZvp& z, Descriptor&) { NotInBootMode(z); },
                  [](auto& e) { return engine::ResultCode(e.EnterBootDirect()); }, 0,
                  Join(kUntilBoot, {"wait 2000", "attach", "SetFlashParameters"})}),
    Name);

}  // namespace
}  // namespace engine_test
