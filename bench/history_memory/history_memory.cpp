// history_memory: 200,000 lines of 80 characters into a 200-column terminal with
// a 200,000-line history; prints the peak RSS and the bytes per stored cell.
#include <sys/resource.h>

#include <cstdio>
#include <random>
#include <string>

#include "vt/emulator.h"
#include "vt/parser.h"
#include "vt/term.h"

int main() {
    constexpr size_t LINES = 200000, WIDTH = 80;
    vt::Config config;
    config.scrollback = LINES;
    vt::Emulator emu(200, 50, nullptr, config);
    vt::Parser parser;
    std::mt19937 rng(7);
    std::string chunk;
    for (size_t i = 0; i < LINES; ++i) {
        for (size_t c = 0; c < WIDTH; ++c) chunk.push_back(static_cast<char>('!' + rng() % 94));
        chunk += "\r\n";
        if (chunk.size() >= 4096) {
            parser.advance(emu, chunk);
            chunk.clear();
        }
    }
    parser.advance(emu, chunk);
    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    const auto& history = emu.term().history_;
    const double cells = static_cast<double>(history.size()) * WIDTH;
    std::printf("history lines      %zu\n", history.size());
    std::printf("history bytes      %zu\n", history.bytes());
    std::printf("bytes per cell     %.2f\n", history.bytes() / cells);
    std::printf("peak RSS           %.1f MB\n", ru.ru_maxrss / 1024.0);
    return 0;
}
