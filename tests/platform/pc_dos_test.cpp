// DOS services beside the files: version, environment, drives and the time.
#include <gtest/gtest.h>
#include "platform/pc/backend.h"
#include "support/scripted.h"

namespace {

// Checks DOS services that touch no files, on the scripted backend. Each test starts from
// ScriptReset with a fixed clock, and some reset again midway to show that a changed version,
// variable or break handler does not survive it.
class Dos : public ::testing::Test {
 protected:
  void SetUp() override { ScriptReset("/tmp", 1709629507); }
};

TEST_F(Dos, VersionIsSixTwentyTwoUntilSet) {
  // The major version is in the low byte and the minor in the high one: 0x06 is 6, 0x16 is 22.
  EXPECT_EQ(DosVersion(), 0x1606);
  ScriptSetDosVersion(2, 11);
  EXPECT_EQ(DosVersion() & 0xFF, 2);
  EXPECT_EQ(DosVersion() >> 8, 11);
  ScriptReset("/tmp");
  EXPECT_EQ(DosVersion(), 0x1606);
}

TEST_F(Dos, EnvironmentNamesAreCaseSensitiveAndResetEmpties) {
  EXPECT_EQ(DosGetEnv("QUINMOX"), nullptr);
  ScriptSetEnv("QUINMOX", "admin");
  EXPECT_STREQ(DosGetEnv("QUINMOX"), "admin");
  EXPECT_EQ(DosGetEnv("quinmox"), nullptr);
  ScriptSetEnv("QUINMOX", "");
  EXPECT_STREQ(DosGetEnv("QUINMOX"), "");
  ScriptReset("/tmp");
  EXPECT_EQ(DosGetEnv("QUINMOX"), nullptr);
}

TEST_F(Dos, OnlyDriveCExists) {
  // Drives count from 0 for A:, so 2 is C:.
  EXPECT_EQ(DosSelectDrive(2), 0);
  for (int drive : {0, 1, 3, 25, -1}) EXPECT_EQ(DosSelectDrive(drive), -1) << drive;
}

TEST_F(Dos, TimeComesFromTheBackendClock) {
  EXPECT_EQ(DosTime(), 1709629507);
  DosDateTime t;
  DosLocalTime(DosTime(), &t);
  EXPECT_EQ(t.Year, 2024);
  EXPECT_EQ(t.Month, 3);
  EXPECT_EQ(t.Day, 5);
  EXPECT_EQ(t.Hour, 9);
  EXPECT_EQ(t.Minute, 5);
  EXPECT_EQ(t.Second, 7);
  EXPECT_EQ(t.WeekDay, 2);  // Tuesday
  // The clock moves 1.5 seconds, but only whole seconds are reported.
  PcDelay(1500);
  EXPECT_EQ(DosTime(), 1709629508);
}

TEST_F(Dos, BreakHandlerIsClearedByReset) {
  DosSetBreakHandler([] { return 1; });
  ScriptReset("/tmp");
  EXPECT_EQ(PcBreakHandler(), nullptr);
}

}  // namespace
