// The mouse driver layer: detection, hide counting, positions in driver
// units, saved positions and the event handler.
#include "tui/mouse.h"
#include "tui_fixture.h"

namespace {

// Checks the mouse calls against a scripted driver that is switched on before each test. Position,
// range and hide count live in the driver, so every test begins with MouseReset to start from a
// known state, then changes something and reads it back. Handler conditions reach the test only
// while Run plays the queued click.
class MouseTest : public TuiTest {
 protected:
  void SetUp() override {
    TuiTest::SetUp();
    ScriptSetMouse(true);
  }
};

TEST_F(MouseTest, ResetAndPresenceFollowTheDriver) {
  EXPECT_EQ(MouseReset(), -1);
  EXPECT_EQ(MousePresent(), -1);   // AX 0xFFFF
  EXPECT_EQ(MouseButtonCount(), 3);
  ScriptSetMouse(false);
  EXPECT_EQ(MouseReset(), 0);
  EXPECT_EQ(MousePresent(), 0);
}

TEST_F(MouseTest, EveryHideNeedsItsOwnShow) {
  ASSERT_EQ(MouseReset(), -1);
  EXPECT_EQ(ScriptMouseHideCount(), 1);   // hidden after a reset
  MouseShow();
  EXPECT_EQ(ScriptMouseHideCount(), 0);
  MouseHide();
  MouseHide();
  MouseShow();
  EXPECT_EQ(ScriptMouseHideCount(), 1);
  MouseShow();
  EXPECT_EQ(ScriptMouseHideCount(), 0);
}

TEST_F(MouseTest, PositionsAreDriverUnitsOfEightPerCell) {
  MouseReset();
  MouseSetPosition(8, 8);
  EXPECT_EQ(MouseColumn(), 8);
  EXPECT_EQ(MouseRow(), 8);
  EXPECT_EQ(MouseColumn() / 8 + 1, 2);
  EXPECT_EQ(MouseRow() / 8 + 1, 2);
  MouseSetPosition(7, 7);
  EXPECT_EQ(MouseColumn() / 8 + 1, 1);
  EXPECT_EQ(MouseRow() / 8 + 1, 1);
  // The limits are left, top, right, bottom: column 0 is raised to 16 and row 200 lowered to 80.
  MouseSetRange(16, 24, 100, 80);
  MouseSetPosition(0, 200);
  EXPECT_EQ(MouseColumn(), 16);
  EXPECT_EQ(MouseRow(), 80);
}

TEST_F(MouseTest, SavedPositionsAndCursorRecords) {
  MouseReset();
  MouseSetPosition(40, 56);
  CursorState state = {0, 0, 0, 0, 0};
  MouseSavePos(&state);
  EXPECT_EQ(state.Tag, MouseTag);
  EXPECT_EQ(state.Row, 56);
  EXPECT_EQ(state.Column, 40);
  MouseSetPosition(0, 0);
  EXPECT_EQ(MouseRestorePos(&state), 0);
  EXPECT_EQ(MouseColumn(), 40);
  EXPECT_EQ(MouseRow(), 56);
  // The tag of 0 is not MouseTag, so the record is refused and the position stays.
  const CursorState cursor = {0, 6, 7, 2, 3};   // a cursor state, not a mouse record
  EXPECT_EQ(MouseRestorePos(&cursor), -1);
  EXPECT_EQ(MouseColumn(), 40);
  EXPECT_EQ(MouseRow(), 56);
}

uint16_t SeenConditions = 0;

// Collects with OR because press and release may arrive in separate calls.
void Handler(uint16_t conditions, uint16_t, uint16_t, uint16_t) { SeenConditions |= conditions; }

TEST_F(MouseTest, HandlerGetsTheMaskedConditions) {
  MouseReset();
  SeenConditions = 0;
  // 0x7E leaves out bit 0, the movement condition.
  MouseSetHandler(Handler, 0x7E);
  EXPECT_TRUE(ScriptMouseHandlerInstalled());
  ScriptClick(5, 5, 1);
  ScriptKey('q');
  // The click is queued ahead of 'q', so it is delivered while the console read waits for that
  // key.
  Run([] { DosConsoleInput(); });
  EXPECT_EQ(SeenConditions, 0x08 | 0x10);   // right pressed and released, no movement bit
}

}  // namespace
