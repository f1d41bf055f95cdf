// The mouse driver: presence, reset, hide counter, position and range, and the
// event handler called with the condition bits that the mask lets through.
#include <gtest/gtest.h>
#include <vector>
#include "platform/pc/backend.h"
#include "support/scripted.h"

namespace {

// One recorded handler call, with the fields in the order of Record's parameters so that Record
// can brace-initialise it.
struct Event { uint16_t conditions, buttons, x, y; };
// Record receives no context argument, so its calls are collected at namespace scope and SetUp has
// to empty the list for each test.
std::vector<Event> Events;
void Record(uint16_t conditions, uint16_t buttons, uint16_t x, uint16_t y) {
  Events.push_back({conditions, buttons, x, y});
}

class MouseDriver : public ::testing::Test {
 protected:
  // ScriptReset leaves the mouse absent, as the first test relies on. The other tests must call
  // PcSetMousePresent(true) before they use the driver.
  void SetUp() override {
    ScriptReset("/nonexistent-qmx-folder");
    Events.clear();
  }
  static void Pos(uint16_t* x, uint16_t* y, uint16_t* buttons = nullptr) {
    uint16_t b;
    MouseDriverGetPos(buttons ? buttons : &b, x, y);
  }
};

TEST_F(MouseDriver, AbsentDriverLeavesAxAndIgnoresEverything) {
  EXPECT_EQ(MouseDriverReset(), 0x0021);
  uint16_t buttons = 9;
  EXPECT_EQ(MouseDriverStatus(&buttons), 0);
  EXPECT_EQ(DosGetIntVector(0x33), nullptr);
  MouseDriverSetHandler(Record, 0x7F);
  // This input both moves and presses, and the mask 0x7F includes movement, so a handler that had
  // been kept would have recorded something.
  PcMouseInput(16, 16, 1);
  EXPECT_TRUE(Events.empty());
  EXPECT_FALSE(ScriptMouseHandlerInstalled());
}

TEST_F(MouseDriver, ResetHidesCentresAndDropsTheHandler) {
  PcSetMousePresent(true);
  const uint8_t* vector = static_cast<const uint8_t*>(DosGetIntVector(0x33));
  ASSERT_NE(vector, nullptr);
  EXPECT_NE(vector[0] | vector[1] | vector[2] | vector[3], 0);  // what MousePresent tests
  // Handler, pointer and position are all moved away from their reset values first, so that the
  // reset has something to undo.
  MouseDriverSetHandler(Record, 0x7E);
  MouseDriverShow();
  MouseDriverSetPos(8, 8);
  EXPECT_EQ(MouseDriverReset(), 0xFFFF);
  // A count of 1 means hidden once, which is why the single Show further down is enough to make
  // the pointer appear.
  EXPECT_EQ(ScriptMouseHideCount(), 1);
  EXPECT_FALSE(ScriptMouseHandlerInstalled());
  uint16_t x, y;
  Pos(&x, &y);
  // The centre of the default ranges 0..639 and 0..199: 640 / 2 and 200 / 2.
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 100);
  int px, py;
  EXPECT_FALSE(PcPointerShown(&px, &py));
  MouseDriverShow();
  EXPECT_TRUE(PcPointerShown(&px, &py));
}

TEST_F(MouseDriver, HideCounterCountsHidesAndNeverGoesBelowShown) {
  PcSetMousePresent(true);
  MouseDriverReset();
  MouseDriverShow();
  MouseDriverShow();  // already shown: stays at 0
  EXPECT_EQ(ScriptMouseHideCount(), 0);
  // Hides nest: two of them need two Shows before the count is back at 0.
  MouseDriverHide();
  MouseDriverHide();
  EXPECT_EQ(ScriptMouseHideCount(), 2);
  MouseDriverShow();
  EXPECT_EQ(ScriptMouseHideCount(), 1);
  MouseDriverShow();
  EXPECT_EQ(ScriptMouseHideCount(), 0);
}

TEST_F(MouseDriver, PositionsAreClampedToTheRange) {
  PcSetMousePresent(true);
  MouseDriverReset();
  // The wanted values are what the signed reading gives: uint16_t(-5) is 0xFFFB and comes out as
  // 0, and 0xFFFF counts as -1, so it lands on 0 and not on 639.
  const struct { int x, y, wantX, wantY; } cases[] = {
      {8, 8, 8, 8}, {639, 199, 639, 199}, {640, 200, 639, 199}, {-5, -1, 0, 0}, {0xFFFF, 50, 0, 50},
  };
  uint16_t x, y;
  for (const auto& c : cases) {
    MouseDriverSetPos(uint16_t(c.x), uint16_t(c.y));
    Pos(&x, &y);
    EXPECT_EQ(x, c.wantX) << c.x;
    EXPECT_EQ(y, c.wantY) << c.y;
  }
  PcMouseInput(5000, -40, 0);
  Pos(&x, &y);
  EXPECT_EQ(x, 639);
  EXPECT_EQ(y, 0);
  // The pointer stands at 639,0. The new ranges 10..100 and 16..32 pull it to 100,16 at once,
  // without further input.
  MouseDriverSetRange(0, 100, 10);   // swapped bounds are taken in order
  MouseDriverSetRange(1, 16, 32);
  Pos(&x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 16);
}

TEST_F(MouseDriver, HandlerGetsTheConditionsThatOccurredAndTheMaskAllows) {
  PcSetMousePresent(true);
  MouseDriverReset();
  struct Step { int x, y, buttons; uint16_t mask; int calls; uint16_t conditions; };
  // The steps build on each other, because conditions are changes against the previous step's
  // position and buttons. Buttons going from 2 to 4 give 0x10 | 0x20 in one call, so reordering
  // rows changes the expected bits.
  const Step steps[] = {
      {320, 100, 0, 0x7E, 0, 0},       // nothing changed
      {328, 100, 0, 0x7E, 0, 0},       // movement alone, not asked for
      {336, 108, 0, 0x7F, 1, 0x01},
      {336, 108, 1, 0x7E, 1, 0x02},    // left pressed
      {344, 108, 0, 0x7E, 1, 0x04},    // left released while moving, movement masked
      {344, 108, 2, 0x7F, 1, 0x08},    // right pressed
      {344, 108, 4, 0x7F, 1, 0x10 | 0x20},  // right released, middle pressed
      {352, 108, 0, 0x7F, 1, 0x40 | 0x01},
      {352, 108, 1, 0x04, 0, 0},       // press not in the mask
  };
  for (const Step& s : steps) {
    Events.clear();
    MouseDriverSetHandler(Record, s.mask);
    PcMouseInput(s.x, s.y, s.buttons);
    ASSERT_EQ(int(Events.size()), s.calls) << s.x << "," << s.buttons;
    // With no call there is no Events[0] to look at.
    if (!s.calls) continue;
    EXPECT_EQ(Events[0].conditions, s.conditions);
    EXPECT_EQ(Events[0].buttons, s.buttons);
    EXPECT_EQ(Events[0].x, s.x);
    EXPECT_EQ(Events[0].y, s.y);
  }
  uint16_t x, y, buttons;
  Pos(&x, &y, &buttons);
  // The last press was kept from the handler by its mask, yet the driver's button state has it:
  // the mask filters calls, not state.
  EXPECT_EQ(buttons, 1);
}

}  // namespace
