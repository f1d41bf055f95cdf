// The built program at a station (the real start script) in a pseudo-
// terminal held by the test: no reply to a status request reaches the
// command a station launches, from a terminal that answers late or from one
// that never answers (asked once, then remembered); exit turns mouse
// tracking off once; Ctrl-C repaints a screen that something else wrote on.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "support/program_fixture.h"
#include "support/pty_session.h"
#include "support/vt_screen.h"

namespace {

namespace fs = std::filesystem;

// Puts the terminal in raw mode and keeps what it sends within 1.5 s.
const char kReader[] =
    "stty raw -echo min 0 time 15\n"
    "dd bs=256 count=1 2>/dev/null >>GOT\n"
    "stty sane\n"
    "echo run >>RUNS\n";

// A station folder with one item, the reader, on a terminal that answers
// status requests after `answerAfter` seconds (negative: never).
// `openMemory`: the folder where a silent terminal is remembered is there
// already, open to everyone.
class Station {
 public:
  explicit Station(double answerAfter, bool openMemory = false, const std::string& term = "xterm-256color") {
    fs::copy_file(QMX_SOURCE_DIR "/station/menu.sh", folder_.Path() + "/menu.sh");
    fs::create_symlink(QMX_PROGRAM, folder_.Path() + "/quinmox");
    folder_.Write("reader.sh", kReader);
    Menu* root = NewMenu("", "MAIN MENU");
    root->AddCommand(NewItem("Reader", {"sh reader.sh"}, "Reads the terminal"));
    WriteMenuFile(folder_, "LOCAL.MNU", root);
    mkdir((folder_.Path() + "/run").c_str(), 0700);
    if (openMemory) {
      mkdir((folder_.Path() + "/run/quinmox").c_str(), 0777);
      chmod((folder_.Path() + "/run/quinmox").c_str(), 0777);
    }
    pty_.AnswerAfter(answerAfter);
    started_ = pty_.Start(folder_.Path(), {"/bin/sh", folder_.Path() + "/menu.sh"},
                           {"TERM=" + term, "LANG=C.UTF-8", "QMX_REP=0",
                            "XDG_RUNTIME_DIR=" + folder_.Path() + "/run", "TMUX", "STY",
                            "QUINMOX", "QMX_HOME", "LC_ALL", "LC_CTYPE", "QMX_CHARSET"});
  }
  bool Started() const { return started_; }
  PtySession& Pty() { return pty_; }
  std::string Got() const { return folder_.Read("GOT"); }

  // Reads until the program has started again and shows the menu; what it
  // sent since the last call.
  std::string WaitForMenu() {
    for (int i = 0; i < 200 && !MenuShown(); ++i) sent_ += pty_.Read("", 50, 50);
    sent_ += pty_.Read("", 150, 1000);
    EXPECT_TRUE(MenuShown()) << "no menu";
    std::string sent;
    sent.swap(sent_);
    return sent;
  }

  // Launches the reader from the menu shown and waits for the menu after
  // it; what the program sent from the Enter on.
  std::string Launch(int run) {
    pty_.Type("\r");
    for (int i = 0; i < 200 && Runs() < run; ++i) sent_ += pty_.Read("", 50, 50);
    EXPECT_EQ(Runs(), run) << "the reader did not run";
    return WaitForMenu();
  }

  int Runs() {
    std::string runs = folder_.Read("RUNS");
    return static_cast<int>(std::count(runs.begin(), runs.end(), '\n'));
  }

 private:
  // The screen set up (line wrap off, on every terminal), then the menu drawn.
  bool MenuShown() const {
    size_t start = sent_.rfind("\x1b[?7l");
    return start != std::string::npos && sent_.find("Reader", start) != std::string::npos;
  }

  ProgramFolder folder_;                // declared first: the program ends before it goes
  PtySession pty_;
  bool started_ = false;
  std::string sent_;                    // read since the last WaitForMenu
};

// Three launches; the status requests the program sent in all, counted to
// the menu after the last. A terminal of `term` "vt220" sends no mouse reports.
void ExpectNoReplyReachesTheCommand(double answerAfter, int requests, bool openMemory = false,
                                    const std::string& term = "xterm-256color") {
  Station station(answerAfter, openMemory, term);
  ASSERT_TRUE(station.Started());
  station.WaitForMenu();
  int mouseOff = term == "vt220" ? 0 : 1;
  for (int run = 1; run <= 3; ++run) {
    std::string sent = station.Launch(run);
    EXPECT_EQ(CountOf(sent, "\x1b[?1000l"), mouseOff) << "mouse tracking turned off once, run " << run;
  }
  EXPECT_EQ(station.Got(), "") << "the launched command read a reply";
  EXPECT_EQ(station.Pty().StatusRequests(), requests);
}

// Asked at each of the four starts and at each of the three exits.
TEST(TerminalReplies, TerminalAnsweringAtOnce) { ExpectNoReplyReachesTheCommand(0, 7); }
TEST(TerminalReplies, TerminalAnsweringLate) { ExpectNoReplyReachesTheCommand(0.4, 7); }
// Without mouse reports, a terminal that has answered has nothing more to
// send: asked at the four starts only, and an exit waits for nothing.
TEST(TerminalReplies, TerminalWithoutMouseAskedAtStartsOnly) {
  ExpectNoReplyReachesTheCommand(0, 4, false, "vt220");
  ExpectNoReplyReachesTheCommand(0.4, 4, false, "vt220");
}
// Asked at the first start only, then remembered.
TEST(TerminalReplies, TerminalNeverAnswering) { ExpectNoReplyReachesTheCommand(-1, 1); }
// Where others could plant or remove the note, none is kept: asked at every start.
TEST(TerminalReplies, NeverAnsweringWithTheNotesFolderOpenToOthers) {
  ExpectNoReplyReachesTheCommand(-1, 4, true);
}

// Something else writes over the screen; Ctrl-C brings back every cell.
TEST(TerminalReplies, CtrlCRepaintsTheWholeScreen) {
  Station station(0);
  ASSERT_TRUE(station.Started());
  VtScreen program, garbled;
  std::string shown = station.WaitForMenu();
  program.Feed(shown);
  garbled.Feed(shown);
  garbled.Feed("\x1b[5;10H\x1b[31mline noise\x1b[12;1H\x1b[2K");
  station.Pty().Type("\x03");
  std::string repaint = station.Pty().Read("", 300, 3000);
  program.Feed(repaint);
  garbled.Feed(repaint);
  for (int row = 0; row < 25; ++row) {
    EXPECT_EQ(garbled.RowText(row), program.RowText(row)) << row;
    for (int column = 0; column < 80; ++column)
      ASSERT_TRUE(garbled.At(column, row) == program.At(column, row)) << column << "," << row;
  }
}

}  // namespace
