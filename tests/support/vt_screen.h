// A tiny VT interpreter for tests: applies a terminal writer's output to a
// grid of cells so tests judge the writer by what ends up on the screen.
// Knows the sequences the writer may send; anything else is recorded. REP
// repeats as the terminal modelled does: every character, one-byte ones only
// (tmux 3.3), or none (recorded as unknown).
#pragma once
#include <string>
#include <vector>

struct VtCell {
  char32_t Glyph = U' ';
  int Fg = -1, Bg = -1;     // ANSI colour index 0-15; -1 the terminal default
  bool Bold = false, Blink = false, Reverse = false;
  bool operator==(const VtCell&) const = default;
};

enum class VtRep { Any, Ascii, None };

// The glyph the VT100 line-drawing set shows for a character 0x5F-0x7E.
char32_t VtLineDrawingGlyph(char c);

class VtScreen {
 public:
  VtScreen(int columns = 80, int rows = 25, VtRep rep = VtRep::Any);
  void Feed(const std::string& bytes);
  const VtCell& At(int column, int row) const { return cells_[row * columns_ + column]; }
  VtCell& At(int column, int row) { return cells_[row * columns_ + column]; }
  int Columns() const { return columns_; }
  int Rows() const { return rows_; }
  int CursorColumn() const { return column_; }
  int CursorRow() const { return row_; }
  bool CursorVisible() const { return cursorVisible_; }
  int CursorShape() const { return cursorShape_; }        // DECSCUSR number; -1 never set
  int LinuxCursor() const { return linuxCursor_; }        // CSI ? n c; -1 never set
  const std::vector<std::string>& Unknown() const { return unknown_; }
  std::string RowText(int row) const;                     // UTF-8

 private:
  void Control(char32_t c);
  void Print(char32_t c);
  void Csi(const std::string& params, char final);
  void Sgr(const std::string& params);
  void Move(int row, int column);
  void Repeat(int count);

  int columns_, rows_;
  std::vector<VtCell> cells_;
  int row_ = 0, column_ = 0;
  bool pendingWrap_ = false, autowrap_ = true;
  VtCell pen_;
  bool cursorVisible_ = true;
  int cursorShape_ = -1, linuxCursor_ = -1;
  std::vector<std::string> unknown_;
  VtRep rep_;
  char32_t last_ = 0;         // last character printed; 0 after anything else
  bool lastOneByte_ = false;
  bool g1Graphics_ = false, shifted_ = false;
  std::string sequence_;      // escape sequence being read
  int utf8Left_ = 0;
  char32_t utf8Value_ = 0;
};
