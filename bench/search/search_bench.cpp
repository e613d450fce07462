// search: a literal and a regex search over 100,000 history lines of 120 columns;
// prints milliseconds per search.
#include <chrono>
#include <cstdio>
#include <random>
#include <string>

#include "vt/emulator.h"
#include "vt/parser.h"

namespace {

// Returns the mean over RUNS searches, with the compilation left out and the building and dropping
// of each result included. A pattern that does not compile gives -1 and leaves matches as it was.
double ms_per_search(const vt::Emulator& emu, const char* pattern, size_t& matches) {
    auto re = vt::Regex::compile(pattern);
    if (!re) {
        std::fprintf(stderr, "could not compile %s\n", pattern);
        return -1;
    }
    constexpr int RUNS = 10;
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < RUNS; ++i) matches = emu.search(*re).size();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / RUNS;
}

}  // namespace

int main() {
    constexpr size_t LINES = 100000, WIDTH = 120;
    vt::Config config;
    config.scrollback = LINES;
    vt::Emulator emu(WIDTH, 50, nullptr, config);
    vt::Parser parser;
    // The fixed seed gives the same text on each run, so match counts can be compared.
    std::mt19937 rng(11);
    static const char* words[] = {"alpha", "beta", "gamma", "delta", "error", "warning", "info", "debug",
                                  "korvo", "x86_64", "0x1f2e", "path/to/file.cpp:42", "=>", "--", "()"};
    std::string chunk;
    // The 50 extra lines make up for those still on the screen, so that the history fills to its
    // limit.
    for (size_t i = 0; i < LINES + 50; ++i) {
        std::string line;
        while (line.size() < WIDTH - 12) line += std::string(words[rng() % std::size(words)]) + " ";
        // A line can reach 127 characters (107, then the longest word and its space); the cut
        // keeps it from wrapping onto a second row.
        line.resize(WIDTH);
        chunk += line;  // exactly one row: the next line starts after a wrap-free CR LF
        chunk += "\r\n";
        if (chunk.size() >= 4096) {
            parser.advance(emu, chunk);
            chunk.clear();
        }
    }
    // Feeds the rest that stayed under 4096 bytes: at 34 lines a chunk, the last 22 lines.
    parser.advance(emu, chunk);
    std::printf("history lines %zu, %zu columns\n", emu.history_size(), WIDTH);
    const char* patterns[][2] = {
        {"literal (rare)", "needle-not-present"},
        {"literal (common)", "warning"},
        {"regex (common)", "0x[0-9a-f]+|file\\.cpp:\\d+"},
        {"regex (rare)", "ne+dle\\d+[a-z]"},
    };
    for (auto& p : patterns) {
        size_t matches = 0;
        double ms = ms_per_search(emu, p[1], matches);
        std::printf("%-18s %-30s %8.1f ms  (%zu matches)\n", p[0], p[1], ms, matches);
    }
    return 0;
}
