// Drive C: on a host folder: name resolution (case, truncation, refusals,
// containment), file services, find first/next and the current directory.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include "platform/pc/backend.h"
#include "platform/host/host_storage.h"
#include "support/scripted.h"
#include "support/program_folder.h"

namespace fs = std::filesystem;

namespace {

// Exercises the DOS file layer against a real temporary host folder mounted as C:. Tests plant
// files, folders and links through the host's own calls, act through the DOS functions, then check
// the outcome on the host side again, so a mistake in the DOS layer cannot hide itself. The mount
// and the current directory are global state: ScriptReset sets them for each fixture test, and a
// test that remounts or changes directory relies on the next SetUp to undo it. The last test
// checks single name components and needs no folder.
class Drive : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qmxdrive.XXXXXX";
    // mkdtemp writes the unique name into the array it is given, so the pattern has to be a
    // writable local and not a literal.
    root_ = mkdtemp(pattern);
    ScriptReset(root_.c_str());
  }
  // remove_all deletes a symlink itself and not what it leads to, so the links to /etc that tests
  // plant leave /etc untouched.
  void TearDown() override { fs::remove_all(root_); }
  // Goes round the DOS layer, so the host name keeps the case given here. Missing parent folders
  // are made on the way, and an existing file is overwritten.
  void Write(const std::string& name, const std::string& bytes = "x") {
    fs::create_directories(fs::path(root_ + "/" + name).parent_path());
    std::ofstream(root_ + "/" + name, std::ios::binary) << bytes;
  }
  // A missing file reads as an empty string, so a comparison with expected text fails without a
  // separate existence check.
  std::string Read(const std::string& name) {
    std::ifstream in(root_ + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The resolved path below the root, or "-" when refused.
  std::string Resolve(const char* name, HostWant want) {
    std::string path;
    if (!HostResolve(name, want, &path)) return "-";
    EXPECT_EQ(path.compare(0, root_.size(), root_), 0) << path;
    return path.substr(root_.size());
  }
  // Sorted, because searches report names in host directory order, which differs between file
  // systems. A refused pattern and one without matches both give an empty list.
  std::vector<std::string> Find(const char* pattern) {
    std::vector<std::string> names;
    DosFindData data;
    for (int r = DosFindFirst(pattern, &data); r == 0; r = DosFindNext(&data)) names.push_back(data.Name);
    std::sort(names.begin(), names.end());
    return names;
  }
  std::string root_;
};

// The wanted kind decides how the last name is treated. File must exist, NewFile may be absent but
// must not lead outside, and NewName names the entry itself without following it. That is why
// DANGLE is refused as a NewFile yet accepted as a NewName.
TEST_F(Drive, DosNamesResolveWithoutRegardToCaseAndNeverLeaveTheFolder) {
  Write("Menu.mnu");
  Write("Apps/Sub/tool.cfg");
  Write("LONGFILE.TXT");
  fs::create_symlink("/etc", root_ + "/ETC");
  fs::create_symlink("/etc/passwd", root_ + "/PW");
  fs::create_symlink("/nonexistent-qmx/target", root_ + "/DANGLE");
  fs::create_symlink("Menu.mnu", root_ + "/LINK.MNU");  // a link inside is fine
  // Dots alone do not cause a refusal: "..\..\etc\passwd" is clamped to C:\ETC\PASSWD, and it
  // fails because ETC is a link out of the folder. In "APPS\.\SUB\..\..\MENU.MNU" the single dot
  // is skipped and the two double dots climb from Apps/Sub back to the root.
  const struct { const char* name; HostWant want; const char* expect; } cases[] = {
      {"MENU.MNU", HostWant::File, "/Menu.mnu"},
      {"menu.mnu", HostWant::File, "/Menu.mnu"},
      {"c:menu.mnu", HostWant::File, "/Menu.mnu"},
      {"C:\\MENU.MNU", HostWant::File, "/Menu.mnu"},
      {"C:/apps/SUB/Tool.Cfg", HostWant::File, "/Apps/Sub/tool.cfg"},
      {"APPS\\.\\SUB\\..\\..\\MENU.MNU", HostWant::File, "/Menu.mnu"},
      {"APPS\\\\SUB\\\\TOOL.CFG", HostWant::File, "/Apps/Sub/tool.cfg"},
      {"LONGFILENAME.TXTX", HostWant::File, "/LONGFILE.TXT"},   // truncated to 8.3
      {"C:\\..\\MENU.MNU", HostWant::File, "/Menu.mnu"},        // .. stops at the root
      {"..\\..\\..\\MENU.MNU", HostWant::File, "/Menu.mnu"},
      {"LINK.MNU", HostWant::File, "/LINK.MNU"},
      {"new.bat", HostWant::NewFile, "/NEW.BAT"},               // new files upper-cased
      {"apps\\sub\\new.txt", HostWant::NewFile, "/Apps/Sub/NEW.TXT"},
      {"menu.MNU", HostWant::NewFile, "/Menu.mnu"},             // an existing one is kept
      {"DANGLE", HostWant::NewName, "/DANGLE"},                 // a link replaced as it is
      {"pw", HostWant::NewName, "/PW"},
      {"ETC", HostWant::NewName, "/ETC"},
      {"new.bat", HostWant::NewName, "/NEW.BAT"},
      {"apps\\sub", HostWant::Dir, "/Apps/Sub"},
      {"C:\\", HostWant::Dir, ""},
      // refused
      {"..\\..\\etc\\passwd", HostWant::File, "-"},
      {"/etc/passwd", HostWant::File, "-"},
      {"ETC\\PASSWD", HostWant::File, "-"},                     // link out of the folder
      {"PW", HostWant::File, "-"},
      {"DANGLE", HostWant::NewFile, "-"},                       // would create outside
      {"A:X", HostWant::NewFile, "-"},
      {"D:\\MENU.MNU", HostWant::File, "-"},
      {"MEN*.MNU", HostWant::File, "-"},
      {"A?.TXT", HostWant::NewFile, "-"},
      {"A+B", HostWant::NewFile, "-"},
      {"A<B", HostWant::NewFile, "-"},
      {"A;B", HostWant::NewFile, "-"},
      {"A[1]", HostWant::NewFile, "-"},
      {"A\"B", HostWant::NewFile, "-"},
      {"TAB\tX", HostWant::NewFile, "-"},
      {"A:B:C", HostWant::NewFile, "-"},
      {"A.B.C", HostWant::NewFile, "-"},
      {".HIDDEN", HostWant::NewFile, "-"},
      {"", HostWant::NewFile, "-"},
      {"C:", HostWant::NewFile, "-"},
      {"APPS", HostWant::File, "-"},                            // a directory is no file
      {"APPS", HostWant::NewFile, "-"},
      {"APPS", HostWant::NewName, "-"},
      {"ETC\\X", HostWant::NewName, "-"},
      {"MENU.MNU", HostWant::Dir, "-"},
      {"NOPE\\X.TXT", HostWant::NewFile, "-"},
      {"MENU.MNU\\X.TXT", HostWant::NewFile, "-"},
      {"MISSING.TXT", HostWant::File, "-"},
  };
  for (const auto& c : cases) EXPECT_EQ(Resolve(c.name, c.want), c.expect) << c.name;
}

// README.TXT matches neither spelling exactly, so byte order decides, independent of the order in
// which the directory lists the files. Both files can exist only on a host file system that tells
// case apart.
TEST_F(Drive, NameChoiceIsExactCaseFirstThenSmallestHostName) {
  Write("readme.txt", "lower");
  Write("ReadMe.txt", "mixed");
  EXPECT_EQ(Resolve("ReadMe.txt", HostWant::File), "/ReadMe.txt");
  EXPECT_EQ(Resolve("README.TXT", HostWant::File), "/ReadMe.txt");  // 'R' < 'r'
}

TEST_F(Drive, FilesAreCreatedUpperCaseAndReadBackInAnyCase) {
  FILE* f = DosOpenFile("local.bat", "wb");
  ASSERT_NE(f, nullptr);
  fputs("REM B\r\n", f);
  EXPECT_EQ(DosCommitFile(f), 0);
  EXPECT_EQ(DosCloseFile(f), 0);
  EXPECT_EQ(Read("LOCAL.BAT"), "REM B\r\n");
  EXPECT_EQ(DosFileExists("Local.Bat"), 1);
  // Appending finds the existing file and keeps its contents.
  f = DosOpenFile("LOCAL.BAT", "ab");
  fputs("X", f);
  DosCloseFile(f);
  f = DosOpenFile("local.BAT", "rb");
  ASSERT_NE(f, nullptr);
  char buf[16] = {};
  // Seven bytes from the first write, CR and LF included, plus the appended X.
  EXPECT_EQ(fread(buf, 1, sizeof buf, f), 8u);
  DosCloseFile(f);
  EXPECT_EQ(DosDeleteFile("Local.bat"), 0);
  EXPECT_EQ(DosFileExists("LOCAL.BAT"), 0);
  EXPECT_EQ(DosDeleteFile("LOCAL.BAT"), -1);
  EXPECT_EQ(DosOpenFile("LOCAL.BAT", "rb"), nullptr);
  // r+ opens for update but does not create, so a missing file fails here just as it does for
  // reading.
  EXPECT_EQ(DosOpenFile("LOCAL.BAT", "r+b"), nullptr);
  EXPECT_EQ(DosOpenFile("A*.BAT", "wb"), nullptr);
}

TEST_F(Drive, RenameReplacesTheTargetAndRefusesBadNames) {
  Write("a.mnu", "new");
  Write("B.BAK", "old");
  EXPECT_EQ(DosRenameFile("A.MNU", "b.bak"), 0);
  EXPECT_EQ(Read("B.BAK"), "new");
  EXPECT_FALSE(fs::exists(root_ + "/a.mnu"));
  EXPECT_EQ(DosRenameFile("A.MNU", "C.MNU"), -1);   // source gone
  EXPECT_EQ(DosRenameFile("B.BAK", "C*.MNU"), -1);
  EXPECT_EQ(DosRenameFile("B.BAK", "A:C.MNU"), -1);
  // The source is still there after the two refused renames, which shows that a refusal leaves it
  // alone.
  EXPECT_EQ(DosRenameFile("B.BAK", "..\\..\\C.MNU"), 0);  // clamped: stays in C:\ .
  EXPECT_EQ(Read("C.MNU"), "new");
}

// Whatever another user planted at a name the program creates (a file, a
// link to a file inside or outside the folder or to nowhere, a folder, a
// pipe), creation fails and nothing is written through it; a rename onto a
// link replaces the link itself.
TEST_F(Drive, PlantedNamesAreNeverCreatedOrWrittenThrough) {
  // A second folder beside the drive, so that a write escaping through a link would show up as a
  // change in its file OUT.
  ProgramFolder outside;
  Write("OTHER.MNU", "other");
  outside.Write("OUT", "out");
  // Link: nullptr a file, "/" a folder, "|" a pipe, else where the link leads.
  struct Plant { const char* Label; const char* Link; };
  const Plant plants[] = {
      {"a file", nullptr},           {"a link to a file inside", "OTHER.MNU"},
      {"a link out of the folder", "OUTSIDE"}, {"a link to nowhere", "NOWHERE"},
      {"a folder", "/"},             {"a pipe", "|"},
  };
  for (const Plant& p : plants) {
    SCOPED_TRACE(p.Label);
    std::string name = root_ + "/PLANTED";
    // Clears whatever the previous turn left, be it file, link, folder or pipe.
    fs::remove_all(name);
    std::string link = p.Link ? p.Link : "";
    if (!p.Link) Write("PLANTED", "planted");
    else if (link == "/") fs::create_directory(name);
    else if (link == "|") ASSERT_EQ(mkfifo(name.c_str(), 0666), 0);
    else fs::create_symlink(link == "OUTSIDE" ? outside.Path() + "/OUT" : link, name);
    // Opening a pipe for writing alone normally waits for a reader, so a creation that opened the
    // planted pipe would hang here instead of failing with EEXIST.
    for (int access : {O_WRONLY, O_RDWR}) {
      // Cleared so that an EEXIST left over from the previous turn cannot satisfy the check.
      errno = 0;
      EXPECT_EQ(HostCreateFile(name, access), -1);
      EXPECT_EQ(errno, EEXIST);
    }
    // Only files and links are tried as rename targets. Afterwards the name must be a plain file
    // with the new bytes, whatever the link led to.
    if (link != "/" && link != "|") {
      Write("NEW.$$$", "new");
      EXPECT_EQ(DosRenameFile("NEW.$$$", "PLANTED"), 0);
      EXPECT_FALSE(fs::is_symlink(name));
      EXPECT_EQ(Read("PLANTED"), "new");
    }
    // Checked after both the creation attempts and the rename, since either could have written
    // through the link.
    EXPECT_EQ(Read("OTHER.MNU"), "other");
    EXPECT_EQ(outside.Read("OUT"), "out");
  }
  // A free name has to work, otherwise a function that refuses everything would pass the loop
  // above.
  int fd = HostCreateFile(root_ + "/FRESH", O_WRONLY);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(write(fd, "f", 1), 1);
  close(fd);
  EXPECT_EQ(Read("FRESH"), "f");
}

TEST_F(Drive, CloseAndCommitReportLostData) {
  EXPECT_EQ(DosCloseFile(nullptr), -1);
  EXPECT_EQ(DosCommitFile(nullptr), -1);
  // Writing to /dev/full fails with "no space left". Its host name is lower case, and FULL finds
  // it through the lookup that ignores case.
  PcMountC("/dev");  // a device that refuses every write
  FILE* f = DosOpenFile("FULL", "wb");
  ASSERT_NE(f, nullptr);
  // The text is only buffered at this point, so the failure surfaces when the commit flushes it.
  fputs("data", f);
  EXPECT_EQ(DosCommitFile(f), -1);
  // New data gives the close something of its own to lose after the failed commit.
  fputs("more", f);
  EXPECT_EQ(DosCloseFile(f), -1);
}

// Left out of the listing are names that do not fit 8.3 (LONGNAME1 has nine characters, MNUX
// four), names with a leading or second dot, folders, and links that lead out of the drive.
TEST_F(Drive, FindFirstListsOrdinary83FilesUpperCase) {
  for (const char* n : {"FOO.MNU", "bar.mnu", "Baz.Mnu", "LONGNAME1.MNU", ".HID.MNU", "A.B.MNU",
                        "NOEXT", "readme.txt", "X.MNUX", "sp ace.mnu"})
    Write(n, "12345");
  fs::create_directory(root_ + "/DIR.MNU");
  fs::create_symlink("/etc/passwd", root_ + "/OUT.MNU");
  Write("SUB/IN.MNU");
  // Patterns are compared field by field, with short names padded by blanks. "B*Z" becomes B and
  // seven wildcards, so the Z is lost and BAR matches. "*.M?" leaves the third extension position
  // blank, so the U of MNU does not match.
  const struct { const char* pattern; std::vector<std::string> names; } cases[] = {
      {"*.MNU", {"BAR.MNU", "BAZ.MNU", "FOO.MNU", "SP ACE.MNU"}},
      {"*.mnu", {"BAR.MNU", "BAZ.MNU", "FOO.MNU", "SP ACE.MNU"}},
      {"*.*", {"BAR.MNU", "BAZ.MNU", "FOO.MNU", "NOEXT", "README.TXT", "SP ACE.MNU"}},
      {"*", {"NOEXT"}},                      // no extension, as DOS matches it
      {"?OO.*", {"FOO.MNU"}},
      {"BA?.MNU", {"BAR.MNU", "BAZ.MNU"}},
      {"B*Z.MNU", {"BAR.MNU", "BAZ.MNU"}},   // after '*' the field is all wildcards
      {"FOO?.MNU", {"FOO.MNU"}},             // '?' also matches the padding
      {"*.M?", {}},
      {"README.TXT", {"README.TXT"}},
      {"SUB\\*.MNU", {"IN.MNU"}},
      {"C:\\SUB\\*.*", {"IN.MNU"}},
      {"NOSUCH.*", {}},
      {"A:*.*", {}},
      {"*.*.*", {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Find(c.pattern), c.names) << c.pattern;
  DosFindData data;
  ASSERT_EQ(DosFindFirst("FOO.MNU", &data), 0);
  EXPECT_STREQ(data.Name, "FOO.MNU");
  EXPECT_EQ(data.Size, 5u);
  // Asked twice, because a finished search must stay finished and not start over.
  EXPECT_EQ(DosFindNext(&data), -1);
  EXPECT_EQ(DosFindNext(&data), -1);
}

// Every file in the folder matches the pattern, so the two lists can be compared whole. Find would
// not do here, as it sorts.
TEST_F(Drive, FindResultsComeInHostDirectoryOrder) {
  for (const char* n : {"C.MNU", "A.MNU", "B.MNU", "D.MNU"}) Write(n);
  std::vector<std::string> host;
  for (const auto& e : fs::directory_iterator(root_)) host.push_back(e.path().filename());
  std::vector<std::string> dos;
  DosFindData data;
  for (int r = DosFindFirst("*.MNU", &data); r == 0; r = DosFindNext(&data)) dos.push_back(data.Name);
  EXPECT_EQ(dos, host);
}

// The listing kept for a folder whose change time is old answers only
// while nothing changed: a file saved (renamed into place) or deleted a
// moment later, by this program or another, shows in the next search, and
// a name in another spelling finds it.
TEST_F(Drive, KeptListingSeesEveryChange) {
  Write("A.MNU");
  Write("NEW.$$$");
  Write("OLD.MNU");
  // Dates the folder a minute back so that it counts as old enough for its listing to be kept.
  // With a fresh time the searches below would say nothing about a kept listing.
  struct timespec old[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, root_.c_str(), old, 0), 0);
  // This search reads the folder while it is old, and the later ones must not answer from what it
  // saw.
  EXPECT_EQ(Find("*.MNU"), (std::vector<std::string>{"A.MNU", "OLD.MNU"}));
  ASSERT_EQ(DosRenameFile("NEW.$$$", "FRESH.MNU"), 0);
  EXPECT_EQ(Find("*.MNU"), (std::vector<std::string>{"A.MNU", "FRESH.MNU", "OLD.MNU"}));
  // Renamed by a host call, so the DOS layer gets no notice and has to detect the change from the
  // folder itself.
  fs::rename(root_ + "/OLD.MNU", root_ + "/Other.mnu");   // another program
  EXPECT_EQ(Find("*.MNU"), (std::vector<std::string>{"A.MNU", "FRESH.MNU", "OTHER.MNU"}));
  EXPECT_EQ(Resolve("OTHER.MNU", HostWant::File), "/Other.mnu");
  EXPECT_EQ(DosDeleteFile("fresh.mnu"), 0);
  EXPECT_EQ(Find("*.MNU"), (std::vector<std::string>{"A.MNU", "OTHER.MNU"}));
}

TEST_F(Drive, TwoSearchesRunSideBySide) {
  Write("A.MNU");
  Write("B.MNU");
  Write("X.TXT");
  // Each search keeps its place in its own DosFindData, so starting the second must not disturb
  // the first.
  DosFindData menus, texts;
  ASSERT_EQ(DosFindFirst("*.MNU", &menus), 0);
  ASSERT_EQ(DosFindFirst("*.TXT", &texts), 0);
  EXPECT_STREQ(texts.Name, "X.TXT");
  // The name is not checked, since either menu file may come first.
  EXPECT_EQ(DosFindNext(&menus), 0);
  EXPECT_EQ(DosFindNext(&menus), -1);
  EXPECT_EQ(DosFindNext(&texts), -1);
}

TEST_F(Drive, ChangeDirMovesWhereBareNamesLand) {
  Write("Apps/Menu/x.txt");
  // The rows build on each other: each starts in the directory the previous one left, so their
  // order matters.
  const struct { const char* path; int result; const char* bareNameLandsIn; } steps[] = {
      {"apps", 0, "/Apps"},
      {"MENU", 0, "/Apps/Menu"},
      {"..", 0, "/Apps"},
      {"C:\\APPS\\MENU\\", 0, "/Apps/Menu"},
      {"NOPE", -1, "/Apps/Menu"},            // failure keeps the directory
      {"A:\\", -1, "/Apps/Menu"},
      {"", -1, "/Apps/Menu"},
      {"X.TXT", -1, "/Apps/Menu"},           // a file is no directory
      {"..\\..\\..\\..", 0, ""},
      {"/apps/menu", 0, "/Apps/Menu"},
      {"\\", 0, ""},
  };
  for (const auto& s : steps) {
    EXPECT_EQ(DosChangeDir(s.path), s.result) << s.path;
    // The current directory is observed through where a new bare name would land. Resolving
    // creates nothing, so the same name serves in every step.
    EXPECT_EQ(Resolve("NEW.TXT", HostWant::NewFile), std::string(s.bareNameLandsIn) + "/NEW.TXT")
        << s.path;
  }
}

TEST_F(Drive, ResetGoesBackToTheRoot) {
  Write("Apps/x.txt");
  ASSERT_EQ(DosChangeDir("APPS"), 0);
  ScriptReset(root_.c_str());
  EXPECT_EQ(Resolve("X.TXT", HostWant::NewFile), "/X.TXT");
}

// The full name of the file a name leads to: links inside the drive
// followed to their target, host case kept; refused out of the drive,
// through names DOS cannot see, and for dangling links.
TEST_F(Drive, TrueNameFollowsLinksInsideTheDrive) {
  Write("menus/Shared.mnu");
  // Nine characters before the dot, one more than DOS allows, so LONG.MNU is refused although its
  // target exists inside the drive.
  Write("long-name.mnu");
  fs::create_symlink("menus/Shared.mnu", root_ + "/LOCAL.MNU");
  fs::create_symlink("LOCAL.MNU", root_ + "/CHAIN.MNU");
  fs::create_symlink("/etc/passwd", root_ + "/OUT.MNU");
  fs::create_symlink("long-name.mnu", root_ + "/LONG.MNU");
  fs::create_symlink("NOWHERE.MNU", root_ + "/DANGLE.MNU");
  fs::create_symlink("menus", root_ + "/M");
  // The last name may be absent if its folder exists: M\NEW.MNU follows the link M to menus and
  // upper-cases the new name, while NODIR\X.MNU fails.
  const struct { const char* name; const char* full; } cases[] = {
      {"local.mnu", "C:\\menus\\Shared.mnu"}, {"CHAIN.MNU", "C:\\menus\\Shared.mnu"},
      {"menus\\shared.mnu", "C:\\menus\\Shared.mnu"}, {"M\\NEW.MNU", "C:\\menus\\NEW.MNU"},
      {"new.mnu", "C:\\NEW.MNU"}, {"OUT.MNU", nullptr}, {"LONG.MNU", nullptr},
      {"DANGLE.MNU", nullptr}, {"NODIR\\X.MNU", nullptr},
  };
  for (const auto& c : cases) {
    char full[130];
    int result = DosTrueName(c.name, full, sizeof full);
    EXPECT_EQ(result, c.full ? 0 : -1) << c.name;
    // Also tests c.full, so that an unexpected success is reported above and not compared with a
    // null pointer.
    if (result == 0 && c.full) {
      EXPECT_STREQ(full, c.full) << c.name;
    }
  }
}

// Unique files are new files of their own, never an existing one.
TEST_F(Drive, UniqueFilesAreNewAndDistinct) {
  // Makes the folder that the odd turns of the loop create their files in.
  Write("menus/x");
  std::set<std::string> names;
  for (int i = 0; i < 50; ++i) {
    char name[40];
    // An empty folder means the current directory, here the root. Odd and even turns alternate,
    // giving 25 files in each place.
    FILE* file = DosCreateUniqueFile(i % 2 ? "C:\\MENUS\\" : "", name);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(DosCloseFile(file), 0);
    EXPECT_TRUE(names.insert(name).second) << name;
    std::string base = strrchr(name, '\\') ? strrchr(name, '\\') + 1 : name;
    // Eight characters, a dot and a three-character extension.
    EXPECT_EQ(base.size(), 12u) << name;
    EXPECT_EQ(base.substr(8), ".$$$") << name;
  }
  auto count = [](const std::string& dir) {
    return std::distance(fs::directory_iterator(dir), fs::directory_iterator());
  };
  // Counted on the host, so files that were reported but never created, or that replaced x, would
  // show.
  EXPECT_EQ(count(root_ + "/menus"), 26);   // x and 25 new ones
  EXPECT_EQ(count(root_), 26);              // menus and 25 new ones
  char name[40];
  EXPECT_EQ(DosCreateUniqueFile("NODIR\\", name), nullptr);
  // On failure the name is emptied, so no stale name from the caller's buffer remains.
  EXPECT_STREQ(name, "");
}

// Unique files written side by side, each in pieces larger and smaller
// than a stream buffer, hold their own bytes, also when one of them is
// closed while another is open and a third is made.
TEST_F(Drive, UniqueFilesWrittenTogetherKeepTheirOwnBytes) {
  char names[3][40];
  FILE* files[3] = {DosCreateUniqueFile("", names[0]), DosCreateUniqueFile("", names[1]), nullptr};
  ASSERT_TRUE(files[0] && files[1]);
  std::string expected[3];
  for (int round = 0; round < 40; ++round) {
    if (round == 20) {
      ASSERT_EQ(DosCloseFile(files[0]), 0);
      files[2] = DosCreateUniqueFile("", names[2]);
      ASSERT_NE(files[2], nullptr);
    }
    for (int f = round < 20 ? 0 : 1; f < (round < 20 ? 2 : 3); ++f) {
      std::string piece(round % 3 == 0 ? 70000 : 100 + round, char('a' + f * 5 + round % 5));
      ASSERT_EQ(fwrite(piece.data(), 1, piece.size(), files[f]), piece.size());
      expected[f] += piece;
    }
  }
  for (int f = 1; f < 3; ++f) ASSERT_EQ(DosCloseFile(files[f]), 0);
  for (int f = 0; f < 3; ++f) EXPECT_TRUE(Read(names[f]) == expected[f]) << names[f];
}

// The stamp of a name as it is spelled: a file's, and for anything else
// the error that says what is there, whatever an earlier call left in errno.
TEST_F(Drive, ExactNameStampTellsMissingFromNoFile) {
  Write("LOCAL.MNU", "abc");
  fs::create_directory(root_ + "/LOCAL.$BK");
  fs::create_symlink("LOCAL.MNU", root_ + "/LOCAL.$B1");
  const struct { const char* name; int result, error; } cases[] = {
      {"LOCAL.MNU", 0, 0}, {"local.mnu", -1, 2}, {"NONE.$BK", -1, 2}, {"LOCAL.$BK", -1, 5}, {"LOCAL.$B1", -1, 5}};
  for (const auto& c : cases) {
    DosFileStamp stamp{};
    errno = ENOENT;
    EXPECT_EQ(DosStampOfExactName(c.name, &stamp), c.result) << c.name;
    if (c.result == 0) EXPECT_EQ(stamp.Size, 3u) << c.name;
    else EXPECT_EQ(DosExtendedError(), c.error) << c.name;
  }
}

TEST(DosComponent, TruncatesAsDosDoes) {
  // Overlong parts are cut to eight and three characters, but a second dot, a leading dot, a
  // wildcard or a byte from 0x7F up refuses the name. The literal "\x81" "BC" is split because B
  // and C would otherwise be read as further hex digits.
  const struct { const char* in; const char* out; } cases[] = {
      {"QUINMOX.EXE", "QUINMOX.EXE"}, {"verylongname.text", "verylong.tex"}, {"A.", "A"},
      {"A-B_C$~!.#%&", "A-B_C$~!.#%&"}, {"A.B.C", nullptr}, {".X", nullptr}, {"A*", nullptr},
      {"\x81" "BC", nullptr}, {"A\x7F", nullptr},
  };
  for (const auto& c : cases) {
    std::string out;
    bool ok = DosComponent(c.in, &out);
    EXPECT_EQ(ok, c.out != nullptr) << c.in;
    if (ok && c.out) {
      EXPECT_EQ(out, c.out);
    }
  }
}

}  // namespace
