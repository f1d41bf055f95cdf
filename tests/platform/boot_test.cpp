// Boot on the host: the program folder as invoked (links kept, PATH search)
// and the DOS name of the program.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/boot.h"

namespace {

// Fixture tests get a scratch tree with an executable bin/quinmox and a symlink to it in station,
// so the folder returned tells whether a link was kept or followed. They move the current
// directory and PATH, which the whole process shares, so SetUp saves both and TearDown restores
// them before it deletes the tree.
class BootFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/qmx-boot-XXXXXX";
    root_ = mkdtemp(pattern);
    mkdir((root_ + "/bin").c_str(), 0755);
    mkdir((root_ + "/station").c_str(), 0755);
    std::string program = root_ + "/bin/quinmox";
    FILE* f = std::fopen(program.c_str(), "w");
    std::fclose(f);
    chmod(program.c_str(), 0755);
    symlink(program.c_str(), (root_ + "/station/quinmox").c_str());
    char cwd[4096];
    oldDir_ = getcwd(cwd, sizeof cwd);
    // Copied into a string at once, since a later setenv may invalidate what getenv returned.
    const char* path = std::getenv("PATH");
    oldPath_ = path ? path : "";
  }
  void TearDown() override {
    chdir(oldDir_.c_str());
    setenv("PATH", oldPath_.c_str(), 1);
    std::system(("rm -rf '" + root_ + "'").c_str());
  }
  std::string root_, oldDir_, oldPath_;
};

TEST_F(BootFolders, FolderAsInvokedLinksKept) {
  EXPECT_EQ(HostProgramFolder((root_ + "/bin/quinmox").c_str()), root_ + "/bin");
  // A link in a program folder makes that folder the program's.
  EXPECT_EQ(HostProgramFolder((root_ + "/station/quinmox").c_str()), root_ + "/station");
  ASSERT_EQ(chdir(root_.c_str()), 0);
  EXPECT_EQ(HostProgramFolder("./station/quinmox"), root_ + "/station");
  EXPECT_EQ(HostProgramFolder("station//./quinmox"), root_ + "/station");
  // A program directly under the root gives a slash, not an empty folder.
  EXPECT_EQ(HostProgramFolder("/quinmox"), "/");
}

TEST_F(BootFolders, BareNameSearchedOnPath) {
  // The missing folder is passed over and station comes before bin, so the link's folder wins.
  setenv("PATH", ("/nonexistent:" + root_ + "/station:" + root_ + "/bin").c_str(), 1);
  EXPECT_EQ(HostProgramFolder("quinmox"), root_ + "/station");
  setenv("PATH", "/nonexistent", 1);
  ASSERT_EQ(chdir((root_ + "/bin").c_str()), 0);
  EXPECT_EQ(HostProgramFolder("quinmox"), root_ + "/bin");     // not found: current folder
}

TEST(BootNames, DosProgramName) {
  EXPECT_EQ(DosProgramName("/usr/local/bin/quinmox"), "C:\\QUINMOX.EXE");
  EXPECT_EQ(DosProgramName("quinmox"), "C:\\QUINMOX.EXE");
  // An extension already present is not doubled.
  EXPECT_EQ(DosProgramName("./Menu.exe"), "C:\\MENU.EXE");
  EXPECT_EQ(DosProgramName(""), "C:\\QUINMOX.EXE");
}

}  // namespace
