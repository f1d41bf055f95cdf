// Fixture for toolkit tests: a scripted PC per test on its own temporary folder.
#include "tui_fixture.h"
#include "platform/pc.h"

namespace {

// Run stores the address of the test's callable in Body, ScriptRun starts Entry, and Entry calls
// through Body, so calls to Run must not be nested. The screen helpers bypass the output routines
// and write character and attribute bytes directly at segment 0xB800.
const std::function<void()>* Body = nullptr;

int Entry(int, char**) {
  (*Body)();
  return 0;
}

}  // namespace

void TuiTest::SetUp() { ScriptReset(folder_.Path().c_str()); }

void TuiTest::TearDown() {}

int TuiTest::Run(const std::function<void()>& body) {
  Body = &body;
  int status = ScriptRun(Entry, {"C:\\TUI.EXE"});
  Body = nullptr;
  return status;
}

void TuiTest::Fill(uint8_t ch, uint8_t attr) {
  for (uint16_t i = 0; i < 2000; ++i) {
    PokeByte(0xB800, i * 2, ch);
    PokeByte(0xB800, i * 2 + 1, attr);
  }
}

void TuiTest::FillPattern() {
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      // Column 3 of row 2 gives (80 + 2) * 2 = 164.
      uint16_t at = uint16_t(((row - 1) * 80 + column - 1) * 2);
      PokeByte(0xB800, at, PatternChar(column, row));
      PokeByte(0xB800, at + 1, PatternAttr(column, row));
    }
}

std::string TuiTest::Cells(int row, int from, int to) {
  std::string out;
  for (int column = from; column <= to; ++column) out += char(ScreenChar(column, row));
  return out;
}
