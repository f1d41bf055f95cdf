// A run that ends while a tool holds the keyboard unwinds through the tool:
// every saved region, list and buffer it holds is given back. Under the
// sanitizers LeakSanitizer checks each case; the screen shows that the tool
// was open when the script ran out.
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include "support/navigator_support.h"
#include "tui/keyboard.h"
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace {

struct StopCase {
  const char* Tool;
  void (*Queue)();   // the script up to the tool; the bar starts on "Tools"
  const char* Shown;   // text on the screen while the tool is open
  bool RunMode = false;
};

std::ostream& operator<<(std::ostream& out, const StopCase& c) { return out << c.Tool; }

const StopCase StopCases[] = {
    {"EntryDialog", [] { ScriptKey(KeySpace); }, "Input the new name"},
    {"CommandEditor", [] { ScriptKey(KeyDown), ScriptKey(KeyAltE); }, "Command editor active"},
    {"CommandEditorHelp", [] { ScriptKey(KeyDown), ScriptKey(KeyAltE), ScriptKey(KeyF1); },
     "Command Editor Keystroke Summary"},
    {"AddSubmenu", [] { ScriptKey(KeyAltI); }, "Input the menu name"},
    {"AddItem", [] { ScriptKey(KeyIns); }, "Input the item name"},
    {"TitleDialog", [] { ScriptKey(KeyF4); }, "Input the new title"},
    {"BlankDelay", [] { ScriptKey(KeyAltB); }, "Input the screen blank delay"},
    {"Help", [] { ScriptKey(KeyF1); }, "drag to move"},
    {"FillPicker", [] { ScriptKey(KeyF2); }, "Select a new background pattern"},
    {"ColourPicker", [] { ScriptKey(KeyF5); }, "Frame colour of this menu"},
    {"MenuFilePicker", [] { ScriptKey(KeyF9); }, "Highlight the menu to load"},
    {"NewMenuFileName", [] { ScriptKey(KeyF9), ScriptKey(KeySpace); }, "name for the new menu file"},
    {"MenuMoveKeys", [] { ScriptKey(KeyTab); }, "Use the arrow keys to move the menu"},
    {"MenuMoveDrag", [] { ScriptMouseMove(4 * 8, 3 * 8), ScriptMouseButton(0, true), ScriptMouseMove(9 * 8, 9 * 8); },
     "release the mouse button"},
    {"Blanker", [] { ScriptWait(63); }, "Screen Blanker Active"},
    {"Password", [] { ScriptKey(KeyDown), ScriptKey(KeyEnter); }, "Input the password", true},
};

class ToolStopTest : public ::testing::TestWithParam<StopCase> {};

TEST_P(ToolStopTest, EndsInsideTheToolWithNothingLeft) {
  const StopCase& c = GetParam();
  {
    Station station;
    station.Load(WithEntries(NewMenu("", "Main"),
                             {NewMenu("Tools"), NewItem("Backup", {"echo"}, "", "pw")}),
                 true);
    c.Queue();
    ASSERT_EQ(c.RunMode ? station.Run() : station.Edit(), ScriptEnded);
    std::string screen;
    for (int row = 1; row <= 25; ++row) screen += ScreenRow(row) + "\n";
    EXPECT_NE(screen.find(c.Shown), std::string::npos) << screen;
    ResetProgramState();
  }
#if defined(__SANITIZE_ADDRESS__)
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "blocks left behind by " << c.Tool;
#endif
}

INSTANTIATE_TEST_SUITE_P(EachTool, ToolStopTest, ::testing::ValuesIn(StopCases),
                         [](const auto& info) { return std::string(info.param.Tool); });

}  // namespace
