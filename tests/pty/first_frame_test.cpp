// The built program in a pseudo-terminal held by the test: the terminal
// shows nothing new (no alternate screen, no clear) until the menu file has
// been read and the first frame goes out with the set-up, after the
// terminal's answers; a resize repaints once, in the screen's new place; a
// refused start leaves the main screen as it was, the message on it.
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/program_fixture.h"
#include "support/pty_session.h"
#include "support/vt_screen.h"

namespace {

namespace fs = std::filesystem;

// What changes the screen the user sees, or a mode only the set-up turns on.
const char* const kSetUp[] = {"\x1b[?1049h", "\x1b[2J", "\x1b[H", "\x1b[?1000h", "\x1b[?7l"};

class Program {
 public:
  Program() { fs::create_symlink(QMX_PROGRAM, folder_.Path() + "/quinmox"); }
  ProgramFolder& Folder() { return folder_; }
  // `more`: further environment entries, after (and over) the usual ones.
  bool Start(const std::string& menuFile, bool noEdit = false, const std::vector<std::string>& more = {}) {
    std::vector<std::string> argv = {folder_.Path() + "/quinmox", "-M" + menuFile};
    if (noEdit) argv.push_back("-NOEDIT");
    std::vector<std::string> env = {"TERM=xterm-256color", "LANG=C.UTF-8", "QMX_REP=0", "TMUX", "STY",
                                    "QUINMOX", "QMX_HOME", "LC_ALL", "LC_CTYPE", "QMX_CHARSET",
                                    "XDG_RUNTIME_DIR=" + folder_.Path()};
    env.insert(env.end(), more.begin(), more.end());
    return pty_.Start(folder_.Path(), argv, env);
  }
  PtySession& Pty() { return pty_; }

 private:
  ProgramFolder folder_;                // declared first: the program ends before it goes
  PtySession pty_;
};

// A tree of full menus `depth` levels deep under the root, full menus of
// items at the bottom: 16^(depth + 1) items, so that reading it takes a while.
Menu* BigMenu(int depth, const char* name = "", const char* title = "MAIN MENU") {
  Menu* menu = NewMenu(name, title);
  for (int i = 0; i < MaxEntries; ++i) {
    std::string entry = "Item " + std::to_string(i);
    if (depth > 0) menu->AddSubmenu(BigMenu(depth - 1, entry.c_str(), entry.c_str()));
    else menu->AddCommand(NewItem(entry.c_str(), {"echo " + entry}, "An item of many"));
  }
  return menu;
}

// The menu file's close after reading it (seen through inotify, which
// records the close before the program's next call returns) comes before
// any set-up byte reaches the terminal; the set-up comes with the frame,
// after the status request sent at start.
TEST(FirstFrame, NothingShownUntilTheMenuFileIsRead) {
  Program program;
  WriteMenuFile(program.Folder(), "BIG.MNU", BigMenu(3));
  int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, (program.Folder().Path() + "/BIG.MNU").c_str(),
                              IN_CLOSE_NOWRITE),
            0);
  ASSERT_TRUE(program.Start("BIG.MNU"));
  std::string sent;
  bool read = false;
  for (int i = 0; i < 5000 && sent.find("Item 1") == std::string::npos; ++i) {
    std::string part = program.Pty().Read("", 1, 2);
    if (part.empty()) continue;
    inotify_event events[8];
    if (!read) read = ::read(watch, events, sizeof events) > 0;
    if (!read) {
      for (const char* setUp : kSetUp)
        EXPECT_EQ((sent + part).find(setUp), std::string::npos)
            << "set-up sent before the menu file was read";
    }
    sent += part;
  }
  close(watch);
  ASSERT_NE(sent.find("Item 1"), std::string::npos) << "no menu";
  size_t alternate = sent.find("\x1b[?1049h");
  ASSERT_NE(alternate, std::string::npos);
  // The status request goes out at start: the set-up came later, not with it.
  EXPECT_LT(sent.find("\x1b[5n"), alternate) << "set-up sent at start";
  EXPECT_EQ(sent.find("\x1b[2J"), sent.find("\x1b[2J", alternate)) << "a clear before the set-up";
  EXPECT_NE(sent.find("MAIN MENU", alternate), std::string::npos);
}

// ONE.MNU: the root menu with one item, "Last entry".
void WriteOneEntryMenu(ProgramFolder& folder) {
  Menu* root = NewMenu("", "MAIN MENU");
  root->AddCommand(NewItem("Last entry", {"true"}, "The last"));
  WriteMenuFile(folder, "ONE.MNU", root);
}

// The terminal is asked what it is with the status request, and the first
// frame waits for the answers and goes out in one write: here tmux answers
// (late) under TERM=xterm, so the frame's runs of lines and shades go in
// the line-drawing set (shifted out), as tmux repeats only one-byte
// characters.
TEST(FirstFrame, AfterTheRepliesInOneWrite) {
  Program program;
  WriteOneEntryMenu(program.Folder());
  program.Pty().AnswerAs("\x1bP>|tmux 3.3a\x1b\\\x1b[>84;0;0c");
  program.Pty().AnswerAfter(0.05);
  ASSERT_TRUE(program.Start("ONE.MNU", true, {"TERM=xterm", "QMX_REP"}));
  std::vector<std::string> reads;
  std::string sent;
  for (int i = 0; i < 5000 && sent.find("Last entry") == std::string::npos; ++i) {
    std::string part = program.Pty().Read("", 1, 2);
    if (part.empty()) continue;
    reads.push_back(part);
    sent += part;
  }
  ASSERT_NE(sent.find("Last entry"), std::string::npos) << "no menu";
  EXPECT_EQ(sent.find("\x1b[>0q\x1b[>c\x1b[5n"), 0u) << "asked first, in one piece";
  const std::string& frame = reads.back();
  EXPECT_EQ(frame.find("\x1b[?1049h"), 0u) << "the set-up and the frame in one write";
  EXPECT_NE(frame.find("\x0e"), std::string::npos) << "runs in the line-drawing set, as tmux takes them";
  EXPECT_EQ(program.Pty().StatusRequests(), 1);
}

// The answer decides the mouse too: under TERM=vt220 (no mouse by TERM) an
// xterm that says so gets mouse tracking, and the PC a mouse: a click on the
// entry launches it.
TEST(FirstFrame, TheAnswerDecidesTheMouse) {
  Program program;
  WriteOneEntryMenu(program.Folder());
  program.Pty().AnswerAs("\x1bP>|XTerm(379)\x1b\\\x1b[>41;379;0c");
  ASSERT_TRUE(program.Start("ONE.MNU", true, {"TERM=vt220"}));
  std::string sent = program.Pty().Read("Last entry", 200, 5000);
  EXPECT_NE(sent.find("\x1b[?1000h"), std::string::npos) << "no mouse tracking";
  VtScreen vt;
  vt.Feed(sent);
  std::string at;                       // the entry's first cell, 1-based column;row
  for (int row = 0; row < 25 && at.empty(); ++row) {
    std::u32string cells;
    for (int column = 0; column < 80; ++column) cells += vt.At(column, row).Glyph;
    size_t column = cells.find(U"Last entry");
    if (column != std::u32string::npos) at = std::to_string(column + 1) + ";" + std::to_string(row + 1);
  }
  ASSERT_FALSE(at.empty()) << "no entry on the screen";
  program.Pty().Type("\x1b[<0;" + at + "M\x1b[<0;" + at + "m");
  program.Pty().Read("", 300, 3000);
  EXPECT_TRUE(program.Folder().Exists("LOCAL.BAT")) << "the click launched nothing";
}

// Each resize repaints the screen once, in its new place: centred on a
// larger terminal, its rows 2-25 on 24 rows, whole again on 25.
TEST(FirstFrame, ResizeRepaintsOnceInTheNewPlace) {
  Program program;
  WriteOneEntryMenu(program.Folder());
  ASSERT_TRUE(program.Start("ONE.MNU", true));
  ASSERT_NE(program.Pty().Read("Last entry", 200, 5000).find("Last entry"), std::string::npos);
  // Where the title bar's text row (PC row 2) shows: 0-based terminal row
  // and column.
  struct Case { int Columns, Rows, Row, Column; } cases[] = {
      {100, 30, 3, 10}, {80, 24, 0, 0}, {80, 25, 1, 0}, {132, 43, 10, 26}};
  for (const Case& c : cases) {
    ASSERT_TRUE(program.Pty().Resize(c.Columns, c.Rows));
    std::string repaint = program.Pty().Read("Last entry", 300, 5000);
    EXPECT_EQ(CountOf(repaint, "\x1b[2J"), 1) << c.Columns << "x" << c.Rows;
    VtScreen vt(c.Columns, c.Rows);
    vt.Feed(repaint);
    EXPECT_EQ(vt.RowText(c.Row).find("\u2502  Quinmox Version"), static_cast<size_t>(c.Column))
        << c.Columns << "x" << c.Rows << ": " << vt.RowText(c.Row);
  }
}

// Only what was set is given back: no leave of an alternate screen never
// entered, no clear, and the message on the main screen. (Without -NOEDIT a
// missing menu file is offered as a new one.)
TEST(FirstFrame, RefusedStartLeavesTheMainScreenAlone) {
  Program program;
  ASSERT_TRUE(program.Start("NONE.MNU", true));
  std::string sent = program.Pty().Read("Unable to open menu file", 300, 5000);
  EXPECT_EQ(program.Pty().Stop(), 2 << 8);
  EXPECT_NE(sent.find("Unable to open menu file NONE.MNU"), std::string::npos) << sent;
  for (const char* change : {"\x1b[?1049h", "\x1b[?1049l", "\x1b[2J", "\x1b[H", "\x1b[?1000",
                             "\x1b[?1036", "\x1b[?7", "\x1b[?25"})
    EXPECT_EQ(sent.find(change), std::string::npos) << "sent " << change + 1;
}

}  // namespace
