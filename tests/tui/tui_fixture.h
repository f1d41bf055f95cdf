// Fixture for toolkit tests: a fresh scripted PC on a temporary folder, and
// helpers to run key-reading routines under a script and to fill the screen.
#pragma once
#include <gtest/gtest.h>
#include <cstdint>
#include <functional>
#include <string>
#include "support/scripted.h"
#include "support/program_folder.h"

class TuiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs body on the machine (as the program would run); the script queued
  // before supplies the keys. Returns ScriptRun's status: 0 when body returned.
  int Run(const std::function<void()>& body);

  // Every cell of the screen gets character ch and attribute attr, written
  // straight into colour video memory.
  static void Fill(uint8_t ch, uint8_t attr);
  // A different character and attribute in every cell of the screen.
  static void FillPattern();
  static uint8_t PatternChar(int column, int row) { return uint8_t(column * 3 + row * 7); }
  static uint8_t PatternAttr(int column, int row) { return uint8_t(column + row * 11); }
  // Characters of columns from...to of a row.
  static std::string Cells(int row, int from, int to);

  ProgramFolder folder_;
};
