// Saving the menu file through the DOS file services of the scripted PC: the
// backup rule, failed saves that change nothing, and readers during a save.
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <utime.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include "support/faulty_files.h"
#include "support/program_folder.h"
#include "support/saved_menu.h"
#include "menu/menu_file.h"
#include "menu/menu_trust.h"
#include "menu/text_lines.h"
#include "platform/pc.h"
#include "support/scripted.h"
#include "shell/globals.h"

namespace {

namespace fs = std::filesystem;

Menu* TreeNamed(const std::string& name) {
  Menu* root = new Menu("", "", "", 1, 4);
  root->SetTitle("MAIN");
  root->AddCommand(new CommandItem(name.c_str(), "info", "pw"))->AddLine(("ECHO " + name).c_str());
  return root;
}

// A tree of 16 submenus of 16 items of 100 long lines (about 2.5 MB), so
// that its save takes long enough to be caught in the middle.
Menu* BigTree(const std::string& tag) {
  Menu* root = TreeNamed(tag);
  std::string line = tag + std::string(90, '.');
  for (int m = 1; m < 16; ++m) {
    Menu* sub = root->AddSubmenu(new Menu(("Sub " + tag).c_str(), "", "", 10, 6));
    for (int i = 0; i < 16; ++i) {
      CommandItem* item = sub->AddCommand(new CommandItem(tag.c_str(), "", ""));
      for (int l = 0; l < 100; ++l) item->AddLine(line.c_str());
    }
  }
  return root;
}

// The number of temporary files (*.$$$) in the folder.
int TempFiles(const std::string& folder) {
  int n = 0;
  DIR* d = opendir(folder.c_str());
  while (dirent* e = d ? readdir(d) : nullptr) {
    std::string name = e->d_name;
    if (name.size() == 12 && name.compare(8, 4, ".$$$") == 0) ++n;
  }
  if (d) closedir(d);
  return n;
}

// What a load of the menu file notes: its stamp and checksum, or no file.
void Know(const ProgramFolder& folder, const char* name = "LOCAL.MNU") {
  FILE* f = DosOpenFile(name, "rb");
  if (!f) {
    NoteMenuFileNotRead(DosNameKind::Missing);
    return;
  }
  DosFileStamp stamp;
  DosStampOfFile(f, &stamp);
  DosCloseFile(f);
  std::string bytes = folder.Read(name);
  NoteMenuFileRead(stamp, ChecksumBytes(ChecksumStart, bytes.data(), bytes.size()));
}

class MenuSave : public ::testing::Test {
 protected:
  void SetUp() override {
    ScriptReset(folder.Path().c_str());
    DisplaySettings = DefaultDisplaySettings;
    strcpy(MenuFileName, "LOCAL.MNU");
    Use(TreeNamed("first"));
    NoteMenuFileNotRead(DosNameKind::Missing);
  }
  void TearDown() override {
    delete RootMenu;
    RootMenu = nullptr;
  }
  void Use(Menu* tree) {
    delete RootMenu;
    RootMenu = tree;
  }
  std::string Expected() const { return WrittenMenu(RootMenu); }

  ProgramFolder folder;
};

TEST(MenuBackupName, CutAtTheFirstFullStopThenBak) {
  struct Case { const char* name; const char* backup; };
  const Case cases[] = {{"LOCAL.MNU", "LOCAL.BAK"}, {"MENU", "MENU.BAK"},     {"A.B.C", "A.BAK"},
                        {"office.mnu", "office.BAK"}, {"OFFICE.BAK", "OFFICE.BAK"}, {".MNU", ".BAK"},
                        {"ABCDEFGH.MNU", "ABCDEFGH.BAK"}, {"ABCDEFGHIJKLMNOP", "ABCDEFGHIJKL.BAK"}, {"", ".BAK"}};
  for (const Case& c : cases) {
    char out[17];
    BackupFileName(c.name, out);
    EXPECT_STREQ(out, c.backup) << c.name;
  }
}

// No file yet: the file is made, no backup, and an old .BAK is kept.
TEST_F(MenuSave, FirstSaveMakesTheFileAndNoBackup) {
  folder.Write("LOCAL.BAK", "older");
  ASSERT_EQ(SaveMenuFile(), 0);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"LOCAL.BAK", "LOCAL.MNU"}));
  EXPECT_EQ(folder.Read("LOCAL.MNU"), Expected());
  EXPECT_EQ(folder.Read("LOCAL.BAK"), "older");
}

TEST_F(MenuSave, EverySaveKeepsThePreviousFileAsBackup) {
  folder.Write("LOCAL.MNU", "previous");
  folder.Write("LOCAL.BAK", "older");
  Know(folder);
  std::string before = "previous";
  for (int i = 0; i < 3; ++i) {
    Use(TreeNamed("save " + std::to_string(i)));
    ASSERT_EQ(SaveMenuFile(), 0);
    EXPECT_EQ(folder.Read("LOCAL.BAK"), before);
    EXPECT_EQ(folder.Read("LOCAL.MNU"), Expected());
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"LOCAL.BAK", "LOCAL.MNU"}));
    before = Expected();
  }
  // What was saved reads back through the DOS services as the same tree.
  FILE* f = DosOpenFile("LOCAL.MNU", "rb");
  ASSERT_NE(f, nullptr);
  MenuFileReading reading;
  ReadSettings(f, &reading);
  Menu* read = ReadMenu(f, &reading);
  DosCloseFile(f);
  EXPECT_FALSE(reading.Damaged);
  EXPECT_EQ(WrittenMenu(read), Expected());
  delete read;
}

TEST_F(MenuSave, NamesInAnyCaseReplaceTheSameFiles) {
  folder.Write("LOCAL.MNU", "previous");
  strcpy(MenuFileName, "local.mnu");
  Know(folder, "local.mnu");
  ASSERT_EQ(SaveMenuFile(), 0);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"LOCAL.BAK", "LOCAL.MNU"}));
  EXPECT_EQ(folder.Read("LOCAL.BAK"), "previous");
  EXPECT_EQ(folder.Read("LOCAL.MNU"), Expected());
}

// A menu file that has the backup name itself is saved without a backup.
TEST_F(MenuSave, MenuFileWithTheBackupName) {
  folder.Write("OFFICE.BAK", "previous");
  strcpy(MenuFileName, "OFFICE.BAK");
  Know(folder, "OFFICE.BAK");
  ASSERT_EQ(SaveMenuFile(), 0);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"OFFICE.BAK"}));
  EXPECT_EQ(folder.Read("OFFICE.BAK"), Expected());
}

// A lock file that cannot be made, or a backup that cannot be replaced: the
// save fails and every file stays as it was.
TEST_F(MenuSave, FailedSaveChangesNothing) {
  const char* obstacles[] = {"LOCAL.$LK", "LOCAL.BAK"};
  for (const char* obstacle : obstacles) {
    ProgramFolder each;
    ScriptReset(each.Path().c_str());
    each.Write("LOCAL.MNU", "previous");
    if (strcmp(obstacle, "LOCAL.BAK") != 0) each.Write("LOCAL.BAK", "older");
    fs::create_directory(each.Path() + "/" + obstacle);
    each.Write(std::string(obstacle) + "/inside", "x");
    Know(each);
    std::vector<std::string> names = each.Names();
    EXPECT_EQ(SaveMenuFile(), -1) << obstacle;
    EXPECT_EQ(each.Read("LOCAL.MNU"), "previous") << obstacle;
    if (strcmp(obstacle, "LOCAL.BAK") != 0) {
      EXPECT_EQ(each.Read("LOCAL.BAK"), "older") << obstacle;
    }
    EXPECT_EQ(each.Names(), names) << obstacle;
  }
}

// Names another user may have planted at the backup or the lock: nothing is
// ever written through them. A link at the backup's name is replaced by the
// backup; a link at the lock's name is no lock and the save is refused; a
// lock file left behind by a killed save is taken and removed.
TEST_F(MenuSave, PlantedNamesAndLinksAreNeverWrittenThrough) {
  ProgramFolder outside;
  outside.Write("OUT.MNU", "outside");
  struct Plant { const char* Name; std::string Target; int Result; };   // Target "": a file
  const Plant plants[] = {
      {"LOCAL.BAK", "OTHER.MNU", 0},
      {"LOCAL.BAK", outside.Path() + "/OUT.MNU", 0},
      {"LOCAL.BAK", "NOWHERE.MNU", 0},
      {"LOCAL.$LK", "OTHER.MNU", -1},
      {"LOCAL.$LK", "NOWHERE.MNU", -1},
      {"LOCAL.$LK", outside.Path() + "/NEW.MNU", -1},
      {"LOCAL.$LK", "", 0},
  };
  for (const Plant& p : plants) {
    SCOPED_TRACE(std::string(p.Name) + " -> " + p.Target);
    ProgramFolder each;
    ScriptReset(each.Path().c_str());
    each.Write("LOCAL.MNU", "previous");
    each.Write("OTHER.MNU", "other");
    if (p.Target.empty()) each.Write(p.Name, "");
    else fs::create_symlink(p.Target, each.Path() + "/" + p.Name);
    Know(each);
    EXPECT_EQ(SaveMenuFile(), p.Result);
    EXPECT_EQ(each.Read("LOCAL.MNU"), p.Result == 0 ? Expected() : "previous");
    EXPECT_EQ(each.Read("OTHER.MNU"), "other");
    EXPECT_EQ(outside.Names(), std::vector<std::string>{"OUT.MNU"});
    EXPECT_EQ(outside.Read("OUT.MNU"), "outside");
    std::vector<std::string> names = {"LOCAL.MNU", "OTHER.MNU"};
    if (p.Result == 0) names.insert(names.begin(), "LOCAL.BAK");
    if (p.Result != 0) names.insert(names.begin(), p.Name);
    EXPECT_EQ(each.Names(), names);
    if (p.Result == 0) {
      EXPECT_EQ(each.Read("LOCAL.BAK"), "previous");
    }
  }
}

// A menu file that is a link inside the folder is saved into the file it
// leads to, whose .BAK takes the previous contents; the link stays. A link
// out of the folder, or to nowhere, is refused.
TEST_F(MenuSave, SavesThroughALinkIntoTheFileItLeadsTo) {
  fs::create_directory(folder.Path() + "/menus");
  folder.Write("menus/SHARED.MNU", "previous");
  fs::create_symlink("menus/SHARED.MNU", folder.Path() + "/LOCAL.MNU");
  fs::create_symlink("LOCAL.MNU", folder.Path() + "/CHAIN.MNU");
  for (const char* name : {"LOCAL.MNU", "chain.mnu"}) {
    strcpy(MenuFileName, name);
    std::string before = folder.Read("menus/SHARED.MNU");
    Know(folder, name);
    Use(TreeNamed(name));
    ASSERT_EQ(SaveMenuFile(), 0) << name;
    EXPECT_EQ(folder.Read("menus/SHARED.MNU"), Expected()) << name;
    EXPECT_EQ(folder.Read("menus/SHARED.BAK"), before) << name;
    EXPECT_TRUE(fs::is_symlink(folder.Path() + "/LOCAL.MNU"));
    EXPECT_TRUE(fs::is_symlink(folder.Path() + "/CHAIN.MNU"));
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"CHAIN.MNU", "LOCAL.MNU", "menus"}));
  }
  ProgramFolder outside;
  outside.Write("OUT.MNU", "outside");
  fs::create_symlink(outside.Path() + "/OUT.MNU", folder.Path() + "/OUT.MNU");
  fs::create_symlink("NOWHERE.MNU", folder.Path() + "/DANGLE.MNU");
  for (const char* name : {"OUT.MNU", "DANGLE.MNU"}) {
    strcpy(MenuFileName, name);
    EXPECT_EQ(SaveMenuFile(), -1) << name;
  }
  EXPECT_EQ(outside.Read("OUT.MNU"), "outside");
  EXPECT_EQ(outside.Names(), (std::vector<std::string>{"OUT.MNU"}));
  EXPECT_TRUE(fs::is_symlink(folder.Path() + "/OUT.MNU"));
  EXPECT_TRUE(fs::is_symlink(folder.Path() + "/DANGLE.MNU"));
}

// Writes beyond a file size limit fail as on a full disk.
TEST_F(MenuSave, WriteErrorsChangeNothing) {
  struct Case { size_t previousSize; rlim_t limit; };
  const Case cases[] = {{8, 100}};
  signal(SIGXFSZ, SIG_IGN);
  ASSERT_GT(Expected().size(), 100u);
  for (const Case& c : cases) {
    ProgramFolder each;
    ScriptReset(each.Path().c_str());
    std::string previous(c.previousSize, 'p');
    each.Write("LOCAL.MNU", previous);
    each.Write("LOCAL.BAK", "older");
    Know(each);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit limited = saved;
    limited.rlim_cur = c.limit;
    setrlimit(RLIMIT_FSIZE, &limited);
    int result = SaveMenuFile();
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(result, -1) << c.limit;
    EXPECT_EQ(each.Read("LOCAL.MNU"), previous);
    EXPECT_EQ(each.Read("LOCAL.BAK"), "older");
    EXPECT_EQ(each.Names(), (std::vector<std::string>{"LOCAL.BAK", "LOCAL.MNU"}));
  }
  signal(SIGXFSZ, SIG_DFL);
}

// The message line's text for a save's result.
std::string MessageOf(int result) {
  char message[120];
  DescribeSaveFailure(result, message, sizeof message);
  return message;
}

// A small file system of the test's own over a folder (tmpfs), for a disk
// that is full or read-only; false where this machine allows no mounts.
bool MountSmall(const std::string& path, const char* size) {
  return mount("tmpfs", path.c_str(), "tmpfs", 0, size) == 0;
}

// Unmounts what MountSmall mounted at Path as it goes, a failed check too,
// before the folder under it is removed.
struct SmallMount {
  std::string Path;
  ~SmallMount() {
    if (!Path.empty()) umount2(Path.c_str(), MNT_DETACH);
  }
};

// Fills the file system of the folder to the last byte.
void FillUp(const ProgramFolder& folder) {
  FILE* filler = fopen((folder.Path() + "/FILLER").c_str(), "wb");
  static char block[4096];
  if (filler) {
    while (fwrite(block, 1, sizeof block, filler) == sizeof block) {}
    while (fwrite(block, 1, 1, filler) == 1 && fflush(filler) == 0) {}
    fclose(filler);
  }
}

// Each cause of a failed save named on the message line, with the files
// as they were: a full disk and a read-only one (real ones), an I/O error,
// the folder gone (said at once, without the lock's wait).
TEST_F(MenuSave, EachCauseOfAFailureIsNamed) {
  enum Fault { Full, ReadOnly, InputOutput, Gone };
  struct Row { Fault fault; const char* message; };
  const Row rows[] = {
      {Full, "Unable to save menu file LOCAL.MNU: the disk is full"},
      {ReadOnly, "Unable to save menu file LOCAL.MNU: the file system is read-only"},
      {InputOutput, "Unable to save menu file LOCAL.MNU: input/output error"},
      {Gone, "The program folder is gone: "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.message);
    ProgramFolder each;
    SmallMount small;
    bool mounted = (row.fault == Full || row.fault == ReadOnly) && MountSmall(each.Path(), "size=64k");
    if (mounted) small.Path = each.Path();
    if ((row.fault == Full || row.fault == ReadOnly) && !mounted) {
      std::printf("(no mounts here: the %s row is not tried)\n", row.fault == Full ? "full disk" : "read-only");
      continue;
    }
    ScriptReset(each.Path().c_str());
    each.Write("LOCAL.MNU", "previous");
    each.Write("LOCAL.BAK", "older");
    Know(each);
    if (row.fault == Full) FillUp(each);
    if (row.fault == ReadOnly) {
      ASSERT_EQ(mount(nullptr, each.Path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);
    }
    if (row.fault == InputOutput) FaultArm(FileCall::Sync, 1, EIO);   // the new file's flush
    if (row.fault == Gone) fs::remove_all(each.Path());
    auto start = std::chrono::steady_clock::now();
    int result = SaveMenuFile();
    FaultsOff();
    std::string want = row.message;
    if (row.fault == Gone) want += each.Path();
    EXPECT_EQ(MessageOf(result), want);
    if (row.fault == Gone) {
      EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "waited for the lock";
      continue;
    }
    EXPECT_EQ(each.Read("LOCAL.MNU"), "previous");
    EXPECT_EQ(each.Read("LOCAL.BAK"), "older");
    std::vector<std::string> names = {"LOCAL.BAK", "LOCAL.MNU"};
    if (row.fault == Full) names.insert(names.begin(), "FILLER");
    EXPECT_EQ(each.Names(), names);
  }
}

// The folder is flushed after the last rename, before the save says it is
// done; a flush that fails says the new file is in place, and it is.
TEST_F(MenuSave, TheFolderIsFlushedAfterTheRenames) {
  folder.Write("LOCAL.MNU", "previous");
  Know(folder);
  FaultsRecord();
  ASSERT_EQ(SaveMenuFile(), SaveDone);
  std::string calls = FaultSequence();
  FaultsOff();
  size_t lastRename = calls.rfind('r');
  ASSERT_NE(lastRename, std::string::npos) << calls;
  EXPECT_NE(calls.find('y', lastRename), std::string::npos) << "no flush after the last rename: " << calls;

  Use(TreeNamed("again"));
  FaultsRecord();
  FaultArm(FileCall::Sync, 2, EIO);   // the new file's, then the folder's
  int result = SaveMenuFile();
  FaultsOff();
  EXPECT_EQ(result, SaveNotFlushed);
  EXPECT_EQ(MessageOf(result), "Unable to save menu file LOCAL.MNU: in place, not flushed: input/output error");
  EXPECT_EQ(folder.Read("LOCAL.MNU"), Expected());
  EXPECT_EQ(SaveMenuFile(), SaveDone) << "the file in place is this editor's own";
}

// Another save took the lock while this one ran (its mark written into the
// lock file, as a host that the server let go of would find): the save
// stops before the rename it had come to (the copy's where links are
// refused, the new file's, the backup's), undoes what it did, says so, and
// the next save goes through from the start.
TEST_F(MenuSave, ASaveThatLostItsLockStopsAndUndoes) {
  struct Row { const char* when; bool linksRefused; FileCall kind; const char* path; };
  const Row rows[] = {{"before the copy's rename", true, FileCall::Open, ".$$$"},
                      {"before the first rename", false, FileCall::Open, ".$$$"},
                      {"between the renames", false, FileCall::Rename, "LOCAL.MNU"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.when);
    ProgramFolder each;
    ScriptReset(each.Path().c_str());
    each.Write("LOCAL.MNU", "previous");
    each.Write("LOCAL.BAK", "older");
    Know(each);
    static std::string lock;
    lock = each.Path() + "/LOCAL.$LK";
    if (row.linksRefused) FaultRefuse(FileCall::Link, EPERM);
    FaultBeforeEach(row.kind, [](int n) {
      if (n != 1) return;
      FILE* f = fopen(lock.c_str(), "r+b");
      fputs("      4321        123 00000000 elsewhere\n", f);
      fclose(f);
    }, row.path);
    int result = SaveMenuFile();
    FaultsOff();
    EXPECT_EQ(result, SaveTakenOver);
    EXPECT_EQ(MessageOf(result), "Another save of LOCAL.MNU took over while the program folder was away: not saved");
    EXPECT_EQ(each.Read("LOCAL.MNU"), "previous");
    EXPECT_EQ(each.Read("LOCAL.BAK"), "older");
    EXPECT_EQ(SaveMenuFile(true), SaveDone);
    EXPECT_EQ(each.Read("LOCAL.MNU"), Expected());
    EXPECT_EQ(each.Read("LOCAL.BAK"), "previous");
    EXPECT_EQ(each.Names(), (std::vector<std::string>{"LOCAL.BAK", "LOCAL.MNU"}));
  }
}

// Saves killed at random moments, many in a row (as imports killed in a
// loop): each save that takes the lock file over deletes the temporary
// files its killed holder had announced in it, so the folder stays small;
// the next save puts it right.
TEST_F(MenuSave, ManyKilledSavesLeaveTheFolderSmall) {
  signal(SIGCHLD, SIG_DFL);
  folder.Write("LOCAL.MNU", "previous");
  Use(BigTree("killed"));
  for (int i = 0; i < 300; ++i) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(SaveMenuFile(true) == 0 ? 0 : 1);
    std::this_thread::sleep_for(std::chrono::microseconds(200 + (i * 37) % 3000));
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  EXPECT_LE(folder.Names().size(), 6u);
  Use(TreeNamed("last"));
  ASSERT_EQ(SaveMenuFile(true), SaveDone);
  EXPECT_EQ(folder.Read("LOCAL.MNU"), Expected());
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"LOCAL.BAK", "LOCAL.MNU"}));
}

// In a folder others can write, the file a save is about to replace is
// judged as found under the lock: another user's copy of it (the same
// bytes, mode 666) swapped in after the name was looked at is not saved
// over, which would hand its mode to the new file.
TEST_F(MenuSave, AFileSwappedInBeforeTheLockIsJudgedToo) {
  if (geteuid() != 0) GTEST_SKIP() << "giving the file to another user needs root";
  ProgramFolder each;
  ASSERT_EQ(chmod(each.Path().c_str(), 0775), 0);
  ScriptReset(each.Path().c_str());
  each.Write("LOCAL.MNU", "previous");
  Know(each);
  static std::string path;
  path = each.Path() + "/LOCAL.MNU";
  FaultsRecord();
  FaultBeforeEach(FileCall::Open, [](int n) {   // the lock file's
    if (n != 1) return;
    std::string copy = path + ".NEW";
    std::ofstream(copy, std::ios::binary) << "previous";
    if (chown(copy.c_str(), 4242, 0) != 0 || chmod(copy.c_str(), 0666) != 0 || rename(copy.c_str(), path.c_str()) != 0)
      ADD_FAILURE() << "the swap";
  }, "LOCAL.$LK");
  EXPECT_EQ(SaveMenuFile(), SaveRefused);
  FaultsOff();
  EXPECT_STREQ(SaveRefusal(), "LOCAL.MNU belongs to user 4242, not to you, root or the folder's owner");
  EXPECT_EQ(each.Read("LOCAL.MNU"), "previous");
  EXPECT_EQ(each.Names(), std::vector<std::string>{"LOCAL.MNU"});
}

// A lock file left by a holder of this host that is gone names the
// temporary files to delete in its mark, but only one of a user the folder
// trusts is taken at its word: another user's, planted in a folder others
// can write, deletes nothing.
TEST_F(MenuSave, OnlyATrustedLockFileSaysWhatToDelete) {
  if (geteuid() != 0) GTEST_SKIP() << "giving the lock file to another user needs root";
  pid_t gone = fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  char host[64] = "";
  gethostname(host, sizeof host - 1);
  for (uid_t owner : {uid_t(0), uid_t(4242)}) {
    SCOPED_TRACE(owner);
    ProgramFolder each;
    ASSERT_EQ(chmod(each.Path().c_str(), 0775), 0);
    ScriptReset(each.Path().c_str());
    each.Write("LOCAL.MNU", "previous");
    char mark[128];
    snprintf(mark, sizeof mark, "%10d %10u %08X %-60.60s\n", int(gone), unsigned(owner), 0x0123ABCDu, host);
    each.Write("LOCAL.$LK", mark);
    std::string lock = each.Path() + "/LOCAL.$LK";
    ASSERT_EQ(chown(lock.c_str(), owner, 0), 0);
    ASSERT_EQ(chmod(lock.c_str(), 0666), 0);
    each.Write("0123ABCD.$$$", "the holder's own");
    Know(each);
    ASSERT_EQ(SaveMenuFile(), SaveDone);
    EXPECT_EQ(each.Exists("0123ABCD.$$$"), owner != 0);
  }
}

// A clock set ahead of the folder's (an hour, a day) makes no fresh
// temporary file look old: only one older than 15 minutes by the folder's
// own clock goes.
TEST_F(MenuSave, AClockAheadRemovesNoFreshTemporaryFile) {
  for (long ahead : {3600L, 86400L}) {
    SCOPED_TRACE(ahead);
    ProgramFolder each;
    ScriptReset(each.Path().c_str());
    each.Write("LOCAL.MNU", "previous");
    each.Write("LOCAL.$LK", "");   // a killed save's: the folder is read
    each.Write("0123ABCD.$$$", "a launch in progress");
    each.Write("0123ABCE.$$$", "left an hour ago");
    utimbuf old = {time(nullptr) - 3600, time(nullptr) - 3600};
    utime((each.Path() + "/0123ABCE.$$$").c_str(), &old);
    Know(each);
    FaultsRecord();
    FaultClockAhead(ahead);
    ASSERT_EQ(SaveMenuFile(), SaveDone);
    FaultsOff();
    EXPECT_TRUE(each.Exists("0123ABCD.$$$"));
    EXPECT_FALSE(each.Exists("0123ABCE.$$$"));
  }
}

TEST_F(MenuSave, NothingToSave) {
  MenuFileName[0] = 0;
  EXPECT_EQ(SaveMenuFile(), -1);
  strcpy(MenuFileName, "LOCAL.MNU");
  Use(nullptr);
  EXPECT_EQ(SaveMenuFile(), -1);
  EXPECT_TRUE(folder.Names().empty());
}

// Two savers of one file take turns. The first is stopped between its
// writes (the copy of the previous file made, the new file half written):
// the menu file and its .BAK are still whole, and the second saver waits
// until the first has finished, so the .BAK ends up holding exactly the
// first saver's file and the menu file the second's.
TEST_F(MenuSave, SecondSaverWaitsForOneStoppedBetweenItsWrites) {
  signal(SIGCHLD, SIG_DFL);
  bool caught = false;
  for (int attempt = 0; attempt < 10 && !caught; ++attempt) {
    ProgramFolder each;
    ScriptReset(each.Path().c_str());
    each.Write("LOCAL.MNU", "previous");
    each.Write("LOCAL.BAK", "older");
    Know(each);
    Use(BigTree("first"));
    std::string first = Expected();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(SaveMenuFile() == 0 ? 0 : 1);
    auto writing = [&] { return TempFiles(each.Path()) == 1 && each.Exists("LOCAL.$BK"); };
    while (!writing() && waitpid(child, nullptr, WNOHANG) == 0) {}
    caught = kill(child, SIGSTOP) == 0 && writing();
    if (caught) {
      EXPECT_EQ(each.Read("LOCAL.MNU"), "previous");
      EXPECT_EQ(each.Read("LOCAL.BAK"), "older");
    }
    std::thread resume([child] {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      kill(child, SIGCONT);
    });
    Use(TreeNamed("second"));
    EXPECT_EQ(SaveMenuFile(true), 0);
    resume.join();
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    if (!caught) continue;   // the first save ended before it could be stopped
    EXPECT_EQ(each.Read("LOCAL.MNU"), Expected());
    EXPECT_EQ(each.Read("LOCAL.BAK"), first);
    EXPECT_EQ(each.Names(), (std::vector<std::string>{"LOCAL.BAK", "LOCAL.MNU"}));
  }
  EXPECT_TRUE(caught);
}

// A station that starts while another saves finds the old or the new file,
// complete, every time.
TEST_F(MenuSave, ReadersNeverSeeAMissingOrPartFile) {
  std::string contents[2];
  Use(TreeNamed("A"));
  contents[0] = Expected();
  Use(TreeNamed(std::string(20, 'B')));
  contents[1] = Expected();
  ASSERT_EQ(SaveMenuFile(), 0);
  std::atomic<bool> stop{false};
  std::atomic<int> reads{0}, missing{0}, partial{0};
  std::string path = folder.Path() + "/LOCAL.MNU";
  std::thread reader([&] {
    while (!stop) {
      FILE* f = fopen(path.c_str(), "rb");
      if (!f) {
        ++missing;
        continue;
      }
      std::string got;
      char buf[4096];
      size_t n;
      while ((n = fread(buf, 1, sizeof buf, f)) > 0) got.append(buf, n);
      fclose(f);
      if (got != contents[0] && got != contents[1]) ++partial;
      ++reads;
    }
  });
  for (int i = 0; i < 60; ++i) {
    Use(TreeNamed(i % 2 ? "A" : std::string(20, 'B')));
    ASSERT_EQ(SaveMenuFile(), 0);
  }
  stop = true;
  reader.join();
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(missing.load(), 0);
  EXPECT_EQ(partial.load(), 0);
}


// Where the file system keeps no locks, saves of one file run side by side:
// two savers, each saving its own trees again and again, share the second
// name NAME.$BK without taking one's for a dead save's. A reader always
// finds a whole menu file, most saves end done (one that meets the
// other's steps too often gives up, changing nothing, and says so), and at
// the end (once a load has settled them) the menu file and the .BAK are
// whole saves and nothing else is left.
TEST_F(MenuSave, SavesWithoutLocksSideBySideLoseNoFile) {
  signal(SIGCHLD, SIG_DFL);
  std::set<std::string> whole = {"previous"};
  auto tree = [](int saver, int i) { return TreeNamed("saver " + std::to_string(saver) + " save " + std::to_string(i)); };
  constexpr int Saves = 150;
  for (int saver = 0; saver < 2; ++saver)
    for (int i = 0; i < Saves; ++i) {
      Menu* t = tree(saver, i);
      whole.insert(WrittenMenu(t));
      delete t;
    }
  folder.Write("LOCAL.MNU", "previous");
  pid_t savers[2];
  for (int saver = 0; saver < 2; ++saver) {
    savers[saver] = fork();
    ASSERT_GE(savers[saver], 0);
    if (savers[saver] == 0) {
      FaultRefuse(FileCall::Lock, ENOLCK);
      int failed = 0;
      for (int i = 0; i < Saves; ++i) {
        Use(tree(saver, i));
        if (SaveMenuFile(true) != SaveDone) ++failed;
      }
      _exit(failed);
    }
  }
  int reads = 0, bad = 0;
  for (int running = 2; running > 0;) {
    std::string got = folder.Read("LOCAL.MNU");
    ++reads;
    if (!whole.count(got)) ++bad;
    for (pid_t& child : savers) {
      int status = 0;
      if (child > 0 && waitpid(child, &status, WNOHANG) == child) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) * 4 <= Saves) << "failed saves: " << WEXITSTATUS(status);
        child = 0;
        --running;
      }
    }
  }
  EXPECT_EQ(bad, 0) << "of " << reads << " reads";
  Know(folder);   // a rename onto the same file may have left the backup's second name
  EXPECT_TRUE(whole.count(folder.Read("LOCAL.MNU")));
  EXPECT_TRUE(whole.count(folder.Read("LOCAL.BAK")));
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"LOCAL.BAK", "LOCAL.MNU"}));
}

// Each host file call of a save fails in turn, with links allowed and with
// links refused (the copy instead): the menu file and its .BAK are as they
// were and nothing else is left. Then each call in turn ends the saver as a
// kill would: each of the two is the old or the new file, and the next load
// in the editor, or the next save, settles them: both as before the killed
// save or both as after it, the later save's backup is the menu file it
// found, and nothing else is left (temporary files once they are old).
TEST_F(MenuSave, EveryStepFailedOrKilledLosesNothing) {
  const FileCall kinds[] = {FileCall::Open, FileCall::Link,   FileCall::Write,  FileCall::Sync, FileCall::Close,
                            FileCall::Rename, FileCall::Unlink, FileCall::Stat, FileCall::Lock};
  signal(SIGCHLD, SIG_DFL);
  Use(TreeNamed("new"));
  const std::string fresh = Expected();
  const std::vector<std::string> both = {"LOCAL.BAK", "LOCAL.MNU"};
  for (bool links : {true, false}) {
    // How many calls of each kind a whole save makes.
    int calls[int(FileCall::Count)] = {};
    {
      ProgramFolder each;
      ScriptReset(each.Path().c_str());
      each.Write("LOCAL.MNU", "previous");
      Know(each);
      FaultsRecord();
      if (!links) FaultRefuse(FileCall::Link, EPERM);
      ASSERT_EQ(SaveMenuFile(), 0);
      for (FileCall k : kinds) calls[int(k)] = FaultCalls(k);
      FaultsOff();
      EXPECT_EQ(each.Read("LOCAL.BAK"), "previous");
    }
    EXPECT_GE(calls[int(FileCall::Rename)], 2);
    for (FileCall kind : kinds) {
      for (int n = 1; n <= calls[int(kind)]; ++n) {
        if (!links && kind == FileCall::Link) continue;   // the refused link is the case itself
        std::string what = std::string(FileCallName(kind)) + " " + std::to_string(n) + (links ? "" : " copy");
        // No kill; a kill settled by a load; a kill settled by a save.
        for (int kill : {0, 1, 2}) {
          ProgramFolder each;
          ScriptReset(each.Path().c_str());
          each.Write("LOCAL.MNU", "previous");
          each.Write("LOCAL.BAK", "older");
          Know(each);
          pid_t child = kill ? fork() : 0;
          ASSERT_GE(child, 0);
          if (child == 0) {
            FaultsRecord();
            if (!links) FaultRefuse(FileCall::Link, EPERM);
            FaultArm(kind, n, kill ? 0 : EIO);
            int result = SaveMenuFile();
            FaultsOff();
            if (kill) _exit(result == 0 ? 0 : 1);
            std::string mnu = each.Read("LOCAL.MNU"), bak = each.Read("LOCAL.BAK");
            bool unchanged = mnu == "previous" && bak == "older";
            bool saved = mnu == fresh && bak == "previous";
            // A call whose failure the save does not need to know of (an
            // extra look-up) may leave the save done; a failed flush of the
            // folder leaves the new file in place, and says so.
            bool inPlace = result == SaveDone || result == SaveNotFlushed;
            EXPECT_TRUE(inPlace ? saved : unchanged) << what << " result " << result << ": " << mnu << " / " << bak;
            // The lock file goes with its save, a failed step or a failed
            // first delete of it included.
            EXPECT_EQ(each.Names(), both) << what;
            continue;
          }
          what += kill == 1 ? " kill, then a load" : " kill, then a save";
          int status = 0;
          ASSERT_EQ(waitpid(child, &status, 0), child);
          ASSERT_TRUE(WIFEXITED(status)) << what;
          std::string mnu = each.Read("LOCAL.MNU"), bak = each.Read("LOCAL.BAK");
          EXPECT_TRUE(mnu == "previous" || mnu == fresh) << what << ": menu file " << mnu;
          EXPECT_TRUE(bak == "older" || bak == "previous") << what << ": backup " << bak;
          for (const std::string& name : each.Names()) {
            bool temp = name.size() == 12 && name.compare(8, 4, ".$$$") == 0;
            EXPECT_TRUE(temp || name == "LOCAL.MNU" || name == "LOCAL.BAK" || name == "LOCAL.$LK" ||
                        name == "LOCAL.$BK")
                << what << " left " << name;
            if (temp) {
              utimbuf old = {time(nullptr) - 3600, time(nullptr) - 3600};
              utime((each.Path() + "/" + name).c_str(), &old);
            }
          }
          if (kill == 1) {
            Know(each);
            mnu = each.Read("LOCAL.MNU");
            bak = each.Read("LOCAL.BAK");
            EXPECT_TRUE((mnu == "previous" && bak == "older") || (mnu == fresh && bak == "previous"))
                << what << ": " << mnu << " / " << bak;
            EXPECT_FALSE(each.Exists("LOCAL.$BK")) << what;
          }
          ASSERT_EQ(SaveMenuFile(kill == 2), 0) << what;
          EXPECT_EQ(each.Read("LOCAL.BAK"), mnu) << what;
          EXPECT_EQ(each.Names(), both) << what << ", after a later save";
        }
      }
    }
  }
}

// What a save that ended in the middle can leave at LOCAL.$BK, and anything
// else found there. The save takes the menu file's own second name (a link,
// or a copy of its bytes) as its own, drops a second name of the backup,
// and makes the file before the menu file the backup first; something that
// is no save's stops it, named as in the way, and is left alone. The
// editor's load settles the same, and a station's changes nothing.
TEST_F(MenuSave, SecondNameLeftBehindIsTakenUp) {
  enum How { Link, Copy, Older, BackupItself, OtherUsers, Symlink, Folder };
  struct Case { How how; const char* bakAfterLoad; };
  const Case cases[] = {{Link, "older"},       {Copy, "older"},    {Older, "before"}, {BackupItself, "older"},
                        {OtherUsers, "older"}, {Symlink, "older"}, {Folder, "older"}};
  for (const Case& c : cases) {
    if (c.how == OtherUsers && geteuid() != 0) continue;   // only root makes another user's file
    for (int settle : {0, 1, 2}) {   // by a save, by a load, in run mode
      SCOPED_TRACE(std::to_string(int(c.how)) + " settled " + std::to_string(settle));
      ProgramFolder each;
      ScriptReset(each.Path().c_str());
      each.Write("LOCAL.MNU", "previous");
      each.Write("LOCAL.BAK", "older");
      std::string keep = each.Path() + "/LOCAL.$BK";
      if (c.how == Link) {
        ASSERT_EQ(link((each.Path() + "/LOCAL.MNU").c_str(), keep.c_str()), 0);
      }
      if (c.how == BackupItself) {
        ASSERT_EQ(link((each.Path() + "/LOCAL.BAK").c_str(), keep.c_str()), 0);
      }
      if (c.how == Copy || c.how == OtherUsers) each.Write("LOCAL.$BK", "previous");
      if (c.how == OtherUsers) {
        ASSERT_EQ(chown(keep.c_str(), 4321, 4321), 0);
      }
      if (c.how == Older) each.Write("LOCAL.$BK", "before");
      if (c.how == Symlink) fs::create_symlink("LOCAL.MNU", keep);
      if (c.how == Folder) fs::create_directory(keep);
      bool inTheWay = c.how >= OtherUsers;
      NoEdit = settle == 2;
      Know(each);
      NoEdit = 0;
      if (settle >= 1) {
        EXPECT_EQ(each.Read("LOCAL.MNU"), "previous");
        EXPECT_EQ(each.Read("LOCAL.BAK"), settle == 1 ? c.bakAfterLoad : "older");
        EXPECT_EQ(each.Exists("LOCAL.$BK"), inTheWay || settle == 2);
        continue;
      }
      EXPECT_EQ(SaveMenuFile(), inTheWay ? SaveFailed : SaveDone);
      EXPECT_EQ(each.Read("LOCAL.MNU"), inTheWay ? "previous" : Expected());
      EXPECT_EQ(each.Read("LOCAL.BAK"), inTheWay ? "older" : "previous");
      EXPECT_EQ(each.Exists("LOCAL.$BK"), inTheWay);
      EXPECT_STREQ(SaveObstacle(), inTheWay ? "LOCAL.$BK" : nullptr);
    }
  }
}

// A second editor's save in between: the first editor's save is refused
// and changes nothing, until it saves over the change on purpose. A file
// touched, or saved again with the same bytes, is still the one read; one
// made where there was none is a change.
TEST_F(MenuSave, ChangedSinceReadIsNotSavedOver) {
  folder.Write("LOCAL.MNU", "as loaded");
  Know(folder);
  folder.Write("LOCAL.MNU", "the other editor's save");
  EXPECT_EQ(SaveMenuFile(), SaveChanged);
  EXPECT_EQ(folder.Read("LOCAL.MNU"), "the other editor's save");
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"LOCAL.MNU"}));
  EXPECT_EQ(SaveMenuFile(true), SaveDone);
  EXPECT_EQ(folder.Read("LOCAL.MNU"), Expected());
  EXPECT_EQ(folder.Read("LOCAL.BAK"), "the other editor's save");
  // Its own save is what the editor knows now.
  EXPECT_EQ(SaveMenuFile(), SaveDone);

  folder.Write("LOCAL.MNU", "same bytes");
  Know(folder);
  utimbuf later = {time(nullptr) + 5, time(nullptr) + 5};
  utime((folder.Path() + "/LOCAL.MNU").c_str(), &later);
  EXPECT_EQ(SaveMenuFile(), SaveDone) << "touched";
  folder.Write("LOCAL.MNU", "same bytes");
  Know(folder);
  folder.Write("NEW.TMP", "same bytes");
  fs::rename(folder.Path() + "/NEW.TMP", folder.Path() + "/LOCAL.MNU");
  EXPECT_EQ(SaveMenuFile(), SaveDone) << "replaced by the same bytes";

  ProgramFolder none;
  ScriptReset(none.Path().c_str());
  NoteMenuFileNotRead(DosNameKind::Missing);
  none.Write("LOCAL.MNU", "made meanwhile");
  EXPECT_EQ(SaveMenuFile(), SaveChanged);
  EXPECT_EQ(none.Read("LOCAL.MNU"), "made meanwhile");
}

// The checksum a load notes is that of the file's bytes, each once, though
// the settings and the tree are read in two goes: a file touched after a
// load still counts as the one read.
TEST_F(MenuSave, LoadChecksumIsThatOfTheFile) {
  Use(BigTree("sum"));
  ASSERT_EQ(SaveMenuFile(), SaveDone);
  std::string bytes = folder.Read("LOCAL.MNU");
  ASSERT_GT(bytes.size(), size_t(1 << 17));   // more than one block of the reader
  FILE* f = DosOpenFile("LOCAL.MNU", "rb");
  ASSERT_NE(f, nullptr);
  DosFileStamp stamp;
  DosStampOfFile(f, &stamp);
  ReadSettings(f);
  delete ReadMenu(f);
  DosCloseFile(f);
  EXPECT_EQ(LinesChecksum(), ChecksumBytes(ChecksumStart, bytes.data(), bytes.size()));
  NoteMenuFileRead(stamp, LinesChecksum());
  utimbuf later = {time(nullptr) + 5, time(nullptr) + 5};
  utime((folder.Path() + "/LOCAL.MNU").c_str(), &later);
  EXPECT_EQ(SaveMenuFile(), SaveDone);
}

// A file that is there but was not read is never saved over, whatever it is.
TEST_F(MenuSave, FileNotReadIsNeverSavedOver) {
  folder.Write("LOCAL.MNU", "unread");
  for (DosNameKind kind : {DosNameKind::File, DosNameKind::Unreadable, DosNameKind::Folder}) {
    NoteMenuFileNotRead(kind);
    EXPECT_EQ(SaveMenuFile(true), SaveNotRead);
    EXPECT_EQ(folder.Names(), (std::vector<std::string>{"LOCAL.MNU"}));
  }
  char why[60];
  DescribeUnreadMenuFile(why, sizeof why);
  EXPECT_STREQ(why, "LOCAL.MNU is a folder");
  Know(folder);
  EXPECT_EQ(SaveMenuFile(), SaveDone);
}

// A save takes O(1) of the previous file's size: the backup is the previous
// file itself under its new name.
TEST_F(MenuSave, BackupIsThePreviousFileNotACopy) {
  folder.Write("LOCAL.MNU", "previous");
  Know(folder);
  struct stat before, after;
  ASSERT_EQ(stat((folder.Path() + "/LOCAL.MNU").c_str(), &before), 0);
  ASSERT_EQ(SaveMenuFile(), SaveDone);
  ASSERT_EQ(stat((folder.Path() + "/LOCAL.BAK").c_str(), &after), 0);
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(after.st_nlink, 1u);
}

// The saved file keeps the previous file's access and group whatever the
// umask, the backup too where it is a copy; a first save takes the umask's.
TEST_F(MenuSave, SavedFileKeepsThePreviousFilesAccess) {
  struct Case { int previous; int expected; };
  const Case cases[] = {{0640, 0640}, {0644, 0644}, {0600, 0600}, {0664, 0664}, {-1, 0664}};
  mode_t umaskBefore = umask(002);
  std::string path = folder.Path() + "/LOCAL.MNU";
  for (bool linksRefused : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.previous) + (linksRefused ? " copied backup" : ""));
      fs::remove(path);
      fs::remove(folder.Path() + "/LOCAL.BAK");
      struct stat previous = {};
      if (c.previous >= 0) {
        folder.Write("LOCAL.MNU", "previous");
        chmod(path.c_str(), mode_t(c.previous));
        if (chown(path.c_str(), uid_t(-1), 4321) != 0) {}   // a group of another user where the test may
        stat(path.c_str(), &previous);
      }
      Know(folder);
      if (linksRefused) FaultRefuse(FileCall::Link, EPERM);
      ASSERT_EQ(SaveMenuFile(), SaveDone);
      FaultsOff();
      struct stat saved, backup;
      ASSERT_EQ(stat(path.c_str(), &saved), 0);
      EXPECT_EQ(saved.st_mode & 07777, mode_t(c.expected));
      if (c.previous < 0) continue;
      EXPECT_EQ(saved.st_gid, previous.st_gid);
      ASSERT_EQ(stat((folder.Path() + "/LOCAL.BAK").c_str(), &backup), 0);
      EXPECT_EQ(backup.st_mode & 07777, mode_t(c.previous));
      EXPECT_EQ(backup.st_gid, previous.st_gid);
    }
  }
  umask(umaskBefore);
}

// Temporary files are removed only when they are of the pattern and old.
// A save reads the folder for them only when it found the files of a save
// that ended in the middle (its lock file); otherwise only a listing read
// anyway (here, the look for the new menu file's spelling) is searched.
TEST_F(MenuSave, OnlyOldTemporaryFilesOfThePatternAreRemoved) {
  const char* names[] = {"0123ABCD.$$$", "NOTHEX00.$$$", "01234567.$$$", "KEEP.TXT"};
  for (const char* name : names) folder.Write(name, "x");
  utimbuf old = {time(nullptr) - 3600, time(nullptr) - 3600};
  for (const char* name : {"0123ABCD.$$$", "NOTHEX00.$$$", "KEEP.TXT"})
    utime((folder.Path() + "/" + name).c_str(), &old);
  ASSERT_EQ(SaveMenuFile(), SaveDone);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"01234567.$$$", "KEEP.TXT", "LOCAL.MNU", "NOTHEX00.$$$"}));

  for (bool lockLeft : {false, true}) {
    SCOPED_TRACE(lockLeft ? "a lock file left" : "nothing left");
    ProgramFolder each;
    ScriptReset(each.Path().c_str());
    each.Write("LOCAL.MNU", "previous");
    each.Write("LOCAL.BAK", "older");
    each.Write("0123ABCD.$$$", "x");
    utime((each.Path() + "/0123ABCD.$$$").c_str(), &old);
    if (lockLeft) each.Write("LOCAL.$LK", "");
    Know(each);
    FaultsRecord();
    ASSERT_EQ(SaveMenuFile(), SaveDone);
    EXPECT_EQ(FaultCalls(FileCall::Scan), lockLeft ? 1 : 0);
    FaultsOff();
    EXPECT_EQ(each.Exists("0123ABCD.$$$"), !lockLeft);
  }
}

}  // namespace
