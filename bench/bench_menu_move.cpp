// A menu window dragged across the desktop: what the terminal writer sends,
// and how long it takes, for each step of the window by one cell (the frame
// a drag shows per pointer move).
#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/term/term_writer.h"

namespace {

constexpr int WindowWidth = 30, WindowHeight = 14;

// The desktop fill with one window at column, row (0-based) and its shadow.
struct DragScreen {
  uint8_t Cells[80 * 25 * 2];
  TermView View;
  DragScreen() {
    View.Cells = Cells;
    View.Blink = false;
    View.CursorStart = 0x20;
  }
  void Set(int column, int row, uint8_t ch, uint8_t attr) {
    if (column >= 80 || row >= 25) return;
    Cells[(row * 80 + column) * 2] = ch;
    Cells[(row * 80 + column) * 2 + 1] = attr;
  }
  void Draw(int left, int top) {
    for (int i = 0; i < 2000; ++i) Set(i % 80, i / 80, 0xB1, 0x1F);
    for (int row = top; row < top + WindowHeight; ++row)
      for (int column = left; column < left + WindowWidth; ++column) {
        bool edge = row == top || row == top + WindowHeight - 1 || column == left ||
                    column == left + WindowWidth - 1;
        Set(column, row, edge ? 0xCD : 'a' + (column + row) % 26, 0x3F);
      }
    for (int row = top + 1; row <= top + WindowHeight; ++row) {
      Set(left + WindowWidth, row, 0xB1, 0x08);
      Set(left + WindowWidth + 1, row, 0xB1, 0x08);
    }
    for (int column = left + 2; column < left + WindowWidth + 2; ++column)
      Set(column, top + WindowHeight, 0xB1, 0x08);
  }
};

// One step per iteration, alternating right and back (or down and back).
void Drag(benchmark::State& state, int dx, int dy) {
  DragScreen screen;
  TermWriter writer;
  TermOptions options;
  screen.Draw(10, 5);
  writer.Frame(screen.View, options);
  bool moved = false;
  size_t bytes = 0;
  for (auto _ : state) {
    moved = !moved;
    screen.Draw(10 + (moved ? dx : 0), 5 + (moved ? dy : 0));
    std::string out = writer.Frame(screen.View, options);
    bytes = out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_DragOneColumn(benchmark::State& state) { Drag(state, 1, 0); }
BENCHMARK(BM_DragOneColumn);

void BM_DragOneRow(benchmark::State& state) { Drag(state, 0, 1); }
BENCHMARK(BM_DragOneRow);

}  // namespace

BENCHMARK_MAIN();
