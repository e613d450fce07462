/*
 * Times three steps of the terminal view with no window or PTY: turning grid rows into render
 * cells, finding the link at a cell, and scanning output for OSC sequences. The first two feed a
 * terminal once before timing, then read its emulator under the shared mutex in each iteration, so
 * taking the lock is part of their cost. The scan works on a raw chunk and needs no terminal.
 */
#include <benchmark/benchmark.h>

#include "terminal-view/emulator/colors.h"
#include "terminal-view/emulator/terminal.h"
#include "terminal-view/input/links.h"

namespace korvid {
namespace {

struct Screen {
    Screen(uint32_t cols, uint32_t rows, std::string_view bytes)
        : channel(make_terminal_event_channel()),
          terminal(cols, rows, TerminalListener(channel.first), 1000, 0, false) {
        terminal.process(bytes);
    }
    // Must stay declared before the terminal: members are built in this order, and the terminal's
    // listener takes the sender.
    std::pair<TerminalEventSender, TerminalEventReceiver> channel;
    Terminal terminal;
};

// A full 200 x 50 screen of coloured text, as `ls --color` or a syntax-highlighted diff makes.
std::string coloured_screen(int rows, int cols) {
    std::string out;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; c += 10) {
            out += "\x1b[" + std::to_string(31 + (r + c) % 7) + "m" + "word_" + std::to_string(c % 10000);
            out += "\x1b[38;2;10;200;" + std::to_string(c % 256) + "m....";
        }
        out += "\x1b[0m\r\n";
    }
    return out;
}

void BM_collect_row_cells(benchmark::State& state) {
    Screen s(200, 50, coloured_screen(50, 200));
    const auto palette = TerminalPalette::make_default();
    const vt::SelectionRange selection{{10, 5}, {30, 100}, false};
    std::vector<RenderCell> cells;
    cells.reserve(200 * 50);
    for (auto _ : state) {
        // Clearing keeps the reserved capacity, so the timing leaves out growing the vector up to
        // 10,000 cells.
        cells.clear();
        std::lock_guard lock(s.terminal.term()->mutex);
        const auto& grid = s.terminal.term()->emulator;
        for (int32_t line = 0; line < 50; ++line) {
            collect_row_cells(line, 0, 200, grid, palette, grid.color_overrides(), selection, cells);
        }
        benchmark::DoNotOptimize(cells.data());
    }
    state.SetItemsProcessed(state.iterations() * 200 * 50);
    state.SetLabel("cells");
}
BENCHMARK(BM_collect_row_cells);

void BM_link_at_wrapped_line(benchmark::State& state) {
    // A logical line of 17 wrapped rows with URLs scattered through it.
    std::string text;
    while (text.size() < 200 * 17) text += "see https://example.org/path?q=1 and (www.example.com/x), ";
    // Cut to exactly 3400 characters with no line break, which wraps over rows 0 to 16; row 8,
    // queried below, has eight wrapped rows on either side.
    Screen s(200, 40, text.substr(0, 200 * 17));
    uint32_t col = 0;
    for (auto _ : state) {
        std::lock_guard lock(s.terminal.term()->mutex);
        benchmark::DoNotOptimize(link_at(s.terminal.term()->emulator, col, 8));
        // 37 and 200 share no factor, so the column visits all 200 positions before repeating: 0,
        // 37, 74, 111, 148, 185, 22.
        col = (col + 37) % 200;
    }
}
BENCHMARK(BM_link_at_wrapped_line);

void BM_osc_scan(benchmark::State& state) {
    std::string chunk;
    while (chunk.size() < 4096 - 64) chunk += "\x1b[32mok\x1b[0m output line of a build log\r\n";
    // The sequence comes last and is complete, so a scan passes all the colour codes first and
    // leaves none open for the next.
    chunk += "\x1b]7;file:///home/user/project\x07";
    OscScanner scanner;
    for (auto _ : state) benchmark::DoNotOptimize(scanner.scan(chunk));
    state.SetBytesProcessed(state.iterations() * int64_t(chunk.size()));
}
BENCHMARK(BM_osc_scan);

}  // namespace
}  // namespace korvid
