// Terminal writer: bytes sent and time taken for a full frame, a one-row
// change of attributes (a menu highlight moving), a one-cell change, and a
// frame where nothing changed; the full frame and the bar move also with REP
// (as xterm and as tmux take it) and in the line-drawing character set.
#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/term/term_writer.h"

namespace {

// A screen like the program's: title bar, patterned desktop, a menu window.
struct DesktopScreen {
  uint8_t Cells[80 * 25 * 2];
  TermView View;
  DesktopScreen() {
    for (int i = 0; i < 2000; ++i) Set(i % 80, i / 80, 0xB1, 0x1F);
    for (int column = 0; column < 80; ++column) {
      for (int row = 0; row < 3; ++row) Set(column, row, ' ', 0x1F);
      Set(column, 24, ' ', 0x1F);
    }
    const char* title = "Quinmox 1.0                     Station menu              12:34:56";
    for (int i = 0; title[i]; ++i) Set(2 + i, 1, static_cast<uint8_t>(title[i]), 0x1F);
    for (int row = 5; row < 18; ++row)
      for (int column = 10; column < 40; ++column) Set(column, row, ' ', 0x3F);
    for (int row = 6; row < 17; ++row) {
      const char* entry = "Word processing and letters";
      for (int i = 0; entry[i]; ++i) Set(12 + i, row, static_cast<uint8_t>(entry[i]), 0x3F);
    }
    View.Cells = Cells;
    View.Blink = false;
    View.CursorStart = 0x20;
  }
  void Set(int column, int row, uint8_t ch, uint8_t attr) {
    Cells[(row * 80 + column) * 2] = ch;
    Cells[(row * 80 + column) * 2 + 1] = attr;
  }
  void Highlight(int row, uint8_t attr) {
    for (int column = 11; column < 39; ++column) Cells[(row * 80 + column) * 2 + 1] = attr;
  }
};

// Sends one frame per iteration after change(screen, writer) and reports the
// bytes of the last frame; the first frame is sent before timing starts.
template <typename Change>
void MeasureFrames(benchmark::State& state, DesktopScreen& screen, Change change,
                   TermOptions options = {}) {
  TermWriter writer;
  writer.Frame(screen.View, options);
  size_t bytes = 0;
  for (auto _ : state) {
    change(screen, writer);
    std::string out = writer.Frame(screen.View, options);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

TermOptions With(TermRep rep, TermCharset charset = TermCharset::Utf8) {
  TermOptions options;
  options.Rep = rep;
  options.Charset = charset;
  return options;
}

void BM_FullFrame(benchmark::State& state, TermOptions options) {
  DesktopScreen screen;
  MeasureFrames(state, screen, [](DesktopScreen&, TermWriter& writer) { writer.Invalidate(); },
                options);
}
BENCHMARK_CAPTURE(BM_FullFrame, rep_off, With(TermRep::None));
BENCHMARK_CAPTURE(BM_FullFrame, rep_any, With(TermRep::Any));
BENCHMARK_CAPTURE(BM_FullFrame, rep_one_byte, With(TermRep::Ascii));
BENCHMARK_CAPTURE(BM_FullFrame, line_drawing_rep, With(TermRep::Ascii, TermCharset::LineDrawing));

void BM_FullRowAttributes(benchmark::State& state) {
  DesktopScreen screen;
  bool lit = false;
  MeasureFrames(state, screen, [&](DesktopScreen& s, TermWriter&) {
    lit = !lit;
    for (int column = 0; column < 80; ++column)
      s.Cells[(12 * 80 + column) * 2 + 1] = lit ? 0x70 : 0x1F;
  });
}
BENCHMARK(BM_FullRowAttributes);

// The menu bar moving down one entry: two partial rows change attributes.
void BM_MenuBarMove(benchmark::State& state, TermOptions options) {
  DesktopScreen screen;
  screen.Highlight(6, 0x0F);
  int row = 6;
  MeasureFrames(state, screen, [&](DesktopScreen& s, TermWriter&) {
    s.Highlight(row, 0x3F);
    row = row == 16 ? 6 : row + 1;
    s.Highlight(row, 0x0F);
  }, options);
}
BENCHMARK_CAPTURE(BM_MenuBarMove, rep_off, With(TermRep::None));
BENCHMARK_CAPTURE(BM_MenuBarMove, rep_any, With(TermRep::Any));

void BM_OneCell(benchmark::State& state) {
  DesktopScreen screen;
  uint8_t digit = '0';
  MeasureFrames(state, screen, [&](DesktopScreen& s, TermWriter&) {
    digit = digit == '9' ? '0' : static_cast<uint8_t>(digit + 1);
    s.Set(67, 1, digit, 0x1F);                     // the clock's seconds
  });
}
BENCHMARK(BM_OneCell);

void BM_Unchanged(benchmark::State& state) {
  DesktopScreen screen;
  MeasureFrames(state, screen, [](DesktopScreen&, TermWriter&) {});
}
BENCHMARK(BM_Unchanged);

}  // namespace

BENCHMARK_MAIN();
