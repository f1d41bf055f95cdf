// Terminal writer: turns the PC's text screen (video memory page, cursor,
// blink mode, mouse pointer) into the shortest escape text that brings the
// terminal from the last frame it was sent to this one. Pure: no I/O.
#pragma once
#include <cstdint>
#include <string>

#include "platform/term/term_geometry.h"

// One frame of the machine, as read from the PC core.
struct TermView {
  const uint8_t* Cells = nullptr;   // 80x25 (character, attribute) pairs
  bool Blink = true;                // attribute bit 7: blink (true) or bright background
  int CursorColumn = 0, CursorRow = 0;   // 0-based
  int CursorStart = 0x20, CursorEnd = 0; // scan lines; start bit 5 hides it
  // Where the terminal's cursor rests while the PC's is hidden (the user's
  // focus, for screen readers), 0-based; -1: where the frame leaves it.
  int FocusColumn = -1, FocusRow = -1;
  bool PointerShown = false;
  int PointerX = 0, PointerY = 0;   // driver units, 8 per cell
};

enum class TermCursorStyle { None, Decscusr, LinuxConsole };
// How glyphs go out: UTF-8; 7-bit with lines and shades from the VT100
// line-drawing set (G1, shifted in and out); 7-bit ASCII stand-ins only.
// Without UTF-8 the full block 0xDB is a blank in swapped colours.
enum class TermCharset { Utf8, LineDrawing, Ascii };
// Which runs the terminal repeats with REP (CSI n b): none, runs of a
// one-byte character only (in UTF-8, runs of a glyph the line-drawing set
// has exactly then go out in that set), any character.
enum class TermRep { None, Ascii, Any };

// What the terminal can do, and its size (which places the screen on it:
// term_geometry.h).
struct TermOptions {
  int Columns = 80, Rows = 25;
  bool EightColours = false;        // bright fg as bold, bright bg as dark
  bool NoColour = false;            // no colours at all: normal, bold and reverse video
  TermCursorStyle CursorStyle = TermCursorStyle::Decscusr;
  TermCharset Charset = TermCharset::Utf8;
  TermRep Rep = TermRep::None;
};

// How one cell shows: ANSI colour indices 0-15 (already in ANSI order), or
// the terminal's own colours (NoColour, Fg and Bg 0).
struct TermStyle {
  uint8_t Fg = 7, Bg = 0;
  bool Blink = false, Bold = false, Reverse = false, NoColour = false;
  bool operator==(const TermStyle&) const = default;
};

// The style of a PC attribute byte: PC colour order to ANSI order, bit 7 as
// blink or bright background, the pointer's inversion, the 8-colour
// fallback; without colour, normal, bold or reverse video.
TermStyle TermCellStyle(uint8_t attribute, bool blinkMode, bool inverted, bool eightColours,
                        bool noColour = false);
// SGR text that changes the terminal from `from` (nullptr: unknown) to `to`;
// empty when nothing changes.
std::string TermSgr(const TermStyle* from, const TermStyle& to);
// DECSCUSR or Linux console cursor text for the scan lines; "" for None.
std::string TermCursorShape(int start, int end, TermCursorStyle style);

// The previous frame as the terminal shows it; owned by the terminal backend
// for as long as the screen is up.
class TermWriter {
 public:
  // The terminal's contents are unknown (first frame, resize, notice shown,
  // back from the shell): the next frame clears the terminal and sends every
  // cell, the cursor's visibility and its shape.
  void Invalidate();
  bool Valid() const { return valid_; }   // the terminal shows the last frame
  // Escape text for the frame; empty when the terminal already shows it.
  std::string Frame(const TermView& view, const TermOptions& options);
  // A notice that the terminal is too small for the screen, centred in it.
  std::string SmallNotice(const TermOptions& options);

 private:
  struct Cell {
    uint8_t Glyph = 0;
    TermStyle Style;
    bool operator==(const Cell&) const = default;
  };
  struct StyleTable {
    int Key = -1;                   // blink mode and colours it was made for
    TermStyle Of[2][256];           // [inverted][attribute]
  };
  void Render(const TermView& view, const TermOptions& options);
  const StyleTable& Styles(bool blinkMode, const TermOptions& options);
  void WriteCells(std::string* out);
  void WriteCell(std::string* out, int index, bool lineForm);
  int RunAfter(int index, bool* lineForm) const;
  static std::string RepText(int count);
  bool LineRuns() const;
  void PutGlyph(std::string* out, uint8_t glyph, bool lineForm = false);
  bool FillGap(std::string* out, int target, size_t moveCost);
  std::string MoveText(int row, int column) const;
  void MoveTo(std::string* out, int row, int column);
  void PlaceCursor(std::string* out, const TermView& view, const TermOptions& options);
  void RestAtFocus(std::string* out, const TermView& view);
  void PaintOutside(std::string* out, const TermOptions& options) const;

  Cell shown_[TermScreenColumns * TermScreenRows];
  Cell wanted_[TermScreenColumns * TermScreenRows];
  bool valid_ = false;
  TermPlacement place_;             // the screen's place for the frame being made
  int row_ = -1, column_ = -1;      // terminal cursor as a PC cell; -1 unknown
  TermStyle sgr_;
  bool sgrKnown_ = false;
  TermCharset charset_ = TermCharset::Utf8;   // of the frame being made
  TermRep rep_ = TermRep::None;
  int shift_ = 0;                   // line-drawing mode: 0 unknown, 1 G0 (SI), 2 G1 (SO)
  int cursorVisible_ = -1;          // -1 unknown, 0 hidden, 1 shown
  std::string cursorShape_;         // last shape text sent; empty unknown
  StyleTable styles_;
};

// Rows above the cursor row as plain text (UTF-8, or the ASCII stand-ins for
// the other character sets), from the first non-blank row on, trailing
// blanks cut, each ended by "\n": the screen the program leaves behind,
// shown at the shell prompt after exit.
std::string TermScreenText(const uint8_t* cells, int cursorRow,
                           TermCharset charset = TermCharset::Utf8);
