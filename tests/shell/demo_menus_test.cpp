// The shipped menu files (the demo program folder's LOCAL.MNU and the menu of
// the end-to-end round trip) are generated here with the program's own
// writer; the test fails when a shipped file differs from its tree.
// QMX_WRITE_MENUS=1 writes them anew into the source tree.
#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include "support/program_fixture.h"

namespace {

namespace fs = std::filesystem;

// The last line of the demo items that print something: the shell waits here for Enter, so the
// output can be read before the menu comes back.
const char* const Pause = "printf 'Press Enter to return to the menu'; read _";

// Hands back the menu it was given, so that a new menu can be placed, coloured and passed to
// AddSubmenu in one expression.
Menu* Placed(Menu* menu, int column, int row, int lines, int title, int text, int bar) {
  menu->Column = int16_t(column);
  menu->Row = int16_t(row);
  menu->SetColours(int16_t(lines), int16_t(title), int16_t(text), int16_t(bar));
  return menu;
}

CommandItem* Divider() { return NewItem(""); }

Menu* DemoTree() {
  Menu* root = Placed(NewMenu("", "QUINMOX DEMO"), 4, 5, 0x3F, 0x3E, 0x3F, 0x0F);
  root->AddCommand(NewItem(
      "Round trip",
      {"echo 'Hello from the Quinmox demo: the start script runs these commands.'", "date",
       "ls -l", Pause},
      "Runs a few commands; then the menu comes back with this item highlighted"));
  Menu* tools = root->AddSubmenu(Placed(NewMenu("Tools", "TOOLS", "Submenus two levels deep"),
                                        26, 7, 0x5F, 0x5E, 0x5F, 0x0F));
  tools->AddCommand(NewItem(
      "Write a note",
      {"echo \"Note written on $(date)\" >> \"$HOME/NOTES.TXT\"", "echo \"$HOME/NOTES.TXT now holds:\"",
       "LC_ALL=C tr -d '\\000-\\010\\013-\\037\\177' < \"$HOME/NOTES.TXT\"", Pause},
      "Adds a line to NOTES.TXT in your home folder and shows the file"));
  Menu* system = tools->AddSubmenu(Placed(
      NewMenu("System", "SYSTEM", "A submenu inside a submenu"), 46, 10, 0x2F, 0x2E, 0x2F, 0x0F));
  system->AddCommand(NewItem("Disk space", {"df -h .", Pause}, "Free space of the program folder"));
  system->AddCommand(NewItem("Up time", {"uptime", Pause}, "How long this machine has been up"));
  system->AddCommand(Divider());
  system->AddCommand(NewItem("Who am I", {"id", Pause}, "The user the commands run as"));
  tools->AddCommand(Divider());
  tools->AddCommand(NewItem("Today", {"date '+Today is %A, %d %B %Y.'", Pause},
                            "Shows the date"));
  Menu* locked = root->AddSubmenu(
      Placed(NewMenu("Protected", "PROTECTED", "A protected submenu: the password is demo", "demo"),
             26, 9, 0x4F, 0x4E, 0x4F, 0x0F));
  locked->AddCommand(
      NewItem("Secret", {"echo 'You knew the password.'", Pause}, "Only for those who know"));
  root->AddCommand(Divider());
  root->AddCommand(NewItem("Out of order", {"!dead", "echo 'never runs'"},
                           "A !dead item: it can be highlighted, not launched"));
  root->AddCommand(NewItem("Leave the menu", {"!exit", "echo 'You have left the Quinmox demo.'"},
                           "An !exit item: its commands run and the start script ends"));
  return root;
}

// The menu of tests/e2e/station_round_trip.sh; its commands leave files.
Menu* RoundTripTree() {
  Menu* root = Placed(NewMenu("", "TRIP"), 2, 5, 0x3F, 0x3F, 0x3F, 0x0F);
  Menu* alpha = root->AddSubmenu(Placed(NewMenu("Alpha", "ALPHA"), 14, 7, 0x3F, 0x3F, 0x3F, 0x0F));
  alpha->AddCommand(NewItem("First", {"echo first > FIRST.TXT"}, "Writes FIRST.TXT"));
  Menu* beta = alpha->AddSubmenu(Placed(NewMenu("Beta", "BETA"), 30, 9, 0x3F, 0x3F, 0x3F, 0x0F));
  beta->AddCommand(NewItem("Xray", {"echo x > XRAY.TXT"}, "Writes XRAY.TXT"));
  // These lines need one shell: cd out decides where the echo writes, and that shell is still in
  // out when the item ends.
  beta->AddCommand(NewItem("Trace", {"mkdir -p out", "cd out", "echo trace > TRACE.TXT"},
                           "Writes out/TRACE.TXT"));
  // AWAKE.TXT appears only if the shell goes on past the sleep.
  beta->AddCommand(NewItem("Sleeper", {"echo sleeping", "sleep 30", "echo awake > AWAKE.TXT"},
                           "Sleeps until interrupted"));
  Menu* locked = root->AddSubmenu(
      Placed(NewMenu("Locked", "LOCKED", "Password pw", "pw"), 14, 12, 0x3F, 0x3F, 0x3F, 0x0F));
  locked->AddCommand(NewItem("Inside", {"echo inside > INSIDE.TXT"}, "Writes INSIDE.TXT"));
  root->AddCommand(NewItem("Quit", {"!exit", "echo bye > BYE.TXT"}, "Leaves the menu"));
  root->AddCommand(NewItem("Dead", {"!dead"}, "Cannot be launched"));
  return root;
}

// A file that cannot be opened reads as an empty string, which CheckShipped reports as a
// difference because its own bytes are never empty by then.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void CheckShipped(Menu* tree, const fs::path& shipped) {
  ProgramFolder scratch;
  WriteMenuFile(scratch, "GEN.MNU", tree);
  std::string bytes = scratch.Read("GEN.MNU");
  // Returns before the write below, so a writer that produced nothing cannot blank the shipped
  // file.
  ASSERT_FALSE(bytes.empty());
  const char* write = getenv("QMX_WRITE_MENUS");
  if (write && std::string(write) == "1") {
    // The unnamed stream closes at the end of this statement, so the comparison below reads the
    // finished file and also shows a failed write.
    std::ofstream(shipped, std::ios::binary) << bytes;
  }
  EXPECT_EQ(ReadFile(shipped), bytes)
      << shipped << " differs from its tree; run with QMX_WRITE_MENUS=1 to write it anew";
}

// Three steps up from this source file: /src/tests/shell/demo_menus_test.cpp gives /src. A
// relative __FILE__ gives a relative root, which then holds only from the folder it is relative
// to.
const fs::path SourceRoot = fs::path(__FILE__).parent_path().parent_path().parent_path();

TEST(ShippedMenus, DemoMenu) { CheckShipped(DemoTree(), SourceRoot / "demo" / "LOCAL.MNU"); }

TEST(ShippedMenus, RoundTripMenu) {
  CheckShipped(RoundTripTree(), SourceRoot / "tests" / "e2e" / "round_trip.MNU");
}

}  // namespace
