// history_memory: what a long history costs in memory.
//
//   history_memory [--grid COLSxROWS] [--history LINES] [FILE]
//
// Without FILE: 200,000 lines of 80 random printable characters into a 200 x 50
// terminal with a 200,000-line history. With FILE (e.g. the peers harness's
// lines100k.txt or sgr.txt): the file, "\n" turned into "\r\n" as the PTY's ONLCR
// makes it, into a 160 x 50 terminal with a 100,000-line history. Prints the lines
// kept, the packed bytes, bytes per line and per stored cell, and the peak RSS.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "vt/emulator.h"
#include "vt/parser.h"
#include "vt/term.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: history_memory [--grid COLSxROWS] [--history LINES] [FILE]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const char* file = nullptr;
    unsigned columns = 0, lines = 0;
    size_t history = 0;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--grid") && i + 1 < argc) {
            char tail = 0;
            if (std::sscanf(argv[++i], "%ux%u%c", &columns, &lines, &tail) != 2 || columns == 0 ||
                lines == 0 || columns > 1000 || lines > 1000) {
                std::fprintf(stderr, "--grid wants COLSxROWS (1..1000 each), not %s\n", argv[i]);
                return 2;
            }
        } else if (!std::strcmp(argv[i], "--history") && i + 1 < argc) {
            char* end = nullptr;
            history = std::strtoull(argv[++i], &end, 10);
            if (!end || *end || end == argv[i]) {
                std::fprintf(stderr, "--history wants a number, not %s\n", argv[i]);
                return 2;
            }
        } else if (argv[i][0] == '-' || file) {
            return usage();
        } else {
            file = argv[i];
        }
    }

    std::string data;
    size_t fed_lines = 0;
    if (file) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "could not open %s\n", file);
            return 1;
        }
        std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (in.bad()) {
            std::fprintf(stderr, "could not read %s\n", file);
            return 1;
        }
        data.reserve(raw.size() + raw.size() / 16);
        for (char c : raw) {
            if (c == '\n') {
                data.push_back('\r');
                ++fed_lines;
            }
            data.push_back(c);
        }
        if (!columns) columns = 160, lines = 50;
        if (!history) history = 100000;
    } else {
        constexpr size_t LINES = 200000, WIDTH = 80;
        std::mt19937 rng(7);
        data.reserve(LINES * (WIDTH + 2));
        for (size_t i = 0; i < LINES; ++i) {
            for (size_t c = 0; c < WIDTH; ++c) data.push_back(static_cast<char>('!' + rng() % 94));
            data += "\r\n";
        }
        fed_lines = LINES;
        if (!columns) columns = 200, lines = 50;
        if (!history) history = LINES;
    }

    vt::Config config;
    config.scrollback = history;
    vt::Emulator emu(columns, lines, nullptr, config);
    vt::Parser parser;
    for (size_t off = 0; off < data.size(); off += 4096)
        parser.advance(emu, std::string_view(data).substr(off, 4096));
    data = std::string();

    rusage ru{};
    getrusage(RUSAGE_SELF, &ru);
    const auto& h = emu.term().history_;
    size_t cells = 0;
    for (size_t i = 0; i < h.size(); ++i) cells += h.at(i).size();
    std::printf("grid               %ux%u, history limit %zu, %zu lines fed\n", columns, lines, history,
                fed_lines);
    std::printf("history lines      %zu\n", h.size());
    std::printf("history bytes      %zu\n", h.bytes());
    std::printf("bytes per line     %.1f\n", h.size() ? static_cast<double>(h.bytes()) / h.size() : 0.0);
    std::printf("bytes per cell     %.2f (%zu stored cells)\n",
                cells ? static_cast<double>(h.bytes()) / cells : 0.0, cells);
    std::printf("peak RSS           %.1f MiB\n", ru.ru_maxrss / 1024.0);
    return 0;
}
