// The fixed points through which the engine reaches a window.
#include <gtest/gtest.h>

#include "engine/window_messages.h"
#include "engine/window_services.h"
#include "engine/zvp_api.h"
#include "zvp.h"

namespace engine {
namespace {

// Only shapes 0, 1 and 2 pass through unchanged; any other value, a negative one included, comes
// back as 0.
TEST(WindowServices, CursorShapesOutsideTheThreeCountAsTheArrow) {
  EXPECT_EQ(CursorShapeOrArrow(0), 0);
  EXPECT_EQ(CursorShapeOrArrow(1), 1);
  EXPECT_EQ(CursorShapeOrArrow(2), 2);
  EXPECT_EQ(CursorShapeOrArrow(7), 0);
  EXPECT_EQ(CursorShapeOrArrow(-1), 0);
}

// The first argument picks the rack list entry and the second the slot entry. In rack entry 0 the
// slot number is the index plus one, so (0, 2) gives 3. In any other rack it equals the index, so
// (2, 4) gives 4 and (2, 0) gives 0.
TEST(WindowServices, SlotNumbersStartAtOneInTheMainRackOnly) {
  EXPECT_EQ(SlotNumberFromLists(0, 0), 1);  // "Main", slot "1"
  EXPECT_EQ(SlotNumberFromLists(0, 2), 3);
  EXPECT_EQ(SlotNumberFromLists(2, 0), 0);  // rack "2", slot "1"
  EXPECT_EQ(SlotNumberFromLists(2, 4), 4);
}

TEST(WindowServices, PostedMessagesCarryTheirNumbersAndArguments) {
  PostedMessage status = StatusMessage("Connected at 9600 baud ...");
  EXPECT_EQ(status.message, 0xC001u);
  EXPECT_EQ(status.wParam, 0u);
  EXPECT_EQ(status.text, "Connected at 9600 baud ...");
  PostedMessage progress = ProgressMessage(12, 34567);
  EXPECT_EQ(progress.message, 0xC002u);
  EXPECT_EQ(progress.wParam, 12u);
  EXPECT_EQ(progress.lParam, 34567);
  PostedMessage connected = ConnectedMessage();
  EXPECT_EQ(connected.message, 0xC003u);
  EXPECT_EQ(connected.wParam, 0u);
  EXPECT_EQ(connected.lParam, 0);
  // The result enumerator travels as its integer value in lParam, here 11.
  PostedMessage finished = FinishedMessage(UpdateResult::kTargetTypeMismatch);
  EXPECT_EQ(finished.message, 0xC004u);
  EXPECT_EQ(finished.lParam, 11);
}

// Each entry of the default table must hold the address of the library export with the matching
// name.
TEST(ZvpTable, TheDefaultTableCallsTheLibrarysExports) {
  const ZvpApi& t = RealZvpApi();
  EXPECT_EQ(t.OpenLink, &ZVP_OpenLink);
  EXPECT_EQ(t.CloseLink, &ZVP_CloseLink);
  EXPECT_EQ(t.ResetLink, &ZVP_ResetLink);
  EXPECT_EQ(t.Connect, &ZVP_Connect);
  EXPECT_EQ(t.ProcessMessage, &ZVP_ProcessMessage);
  EXPECT_EQ(t.InitMbox, &ZVP_InitMbox);
  EXPECT_EQ(t.ChangeCOMTimeout, &ZVP_ChangeCOMTimeout);
  EXPECT_EQ(t.ChangeZVPTimeout_T1, &ZVP_ChangeZVPTimeout_T1);
}

}  // namespace
}  // namespace engine
