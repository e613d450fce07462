// vt_throughput: the engine alone (parser + screen + history) on the four workloads.
//
//   vt_throughput [--grid COLSxROWS] [--runs N] [--history LINES | --no-history] [--chunk BYTES]
//                 [--history-cost] [--only NAME] [--peers DIR] [FILE...]
//
// Feeds each workload through a fresh Emulator in CHUNK-byte pieces (4096, as the
// peers harness's engine feeders do) at COLSxROWS (160x50, the harness's grid) with
// LINES of history (10,000), N times (5), and prints the medians of the wall-clock
// and of the thread's CPU-time throughput in MiB/s of input, with the fastest and
// slowest wall-clock run. Without files or --peers it generates four deterministic
// workloads of its own (ascii, sgr, unicode, cursor). --peers DIR reads the harness's
// workload files (DIR/ascii.txt, sgr.txt, unicode.txt, cursor.txt; those present),
// FILE... reads any files; every "\n" of a file becomes "\r\n" before timing, as the
// PTY's ONLCR makes it for a terminal and the harness's feeders do, and MiB/s counts
// the file's own bytes (the harness's measure). --history-cost measures each workload
// with and without history, alternating, and prints what the history costs; --only
// NAME runs one workload (for profiling).
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "vt/emulator.h"
#include "vt/parser.h"

namespace {

// The output of mt19937 is fixed by the standard, and the plain remainders avoid the
// library-dependent distribution classes, so the text is the same everywhere. Whole lines are
// appended until the size is reached, so the result can exceed `bytes` by part of a line; main
// therefore counts the actual size.
std::string ascii_workload(size_t bytes) {
    std::mt19937 rng(1);
    std::string out;
    while (out.size() < bytes) {
        size_t len = 20 + rng() % 100;
        // 0x20 plus 0..94 covers the printable characters from the space to the tilde.
        for (size_t i = 0; i < len; ++i) out.push_back(static_cast<char>(0x20 + rng() % 95));
        out += "\r\n";
    }
    return out;
}

std::string sgr_workload(size_t bytes) {
    std::mt19937 rng(2);
    std::string out;
    while (out.size() < bytes) {
        // `col` counts letters only, since the escape sequences take no cells. The last run starts
        // at column 119 at the latest and has at most 6 letters, so a line is 120 to 125 cells
        // wide.
        for (int col = 0; col < 120;) {
            switch (rng() % 4) {
                case 0:
                    out += "\x1b[38;5;" + std::to_string(rng() % 256) + "m";
                    break;
                case 1:
                    out += "\x1b[48;2;" + std::to_string(rng() % 256) + ";" + std::to_string(rng() % 256) +
                           ";" + std::to_string(rng() % 256) + "m";
                    break;
                case 2:
                    out += "\x1b[" + std::to_string(1 + rng() % 9) + "m";
                    break;
                default:
                    out += "\x1b[0m";
                    break;
            }
            int n = 1 + static_cast<int>(rng() % 6);
            for (int i = 0; i < n; ++i) out.push_back(static_cast<char>('a' + rng() % 26));
            col += n;
        }
        // The reset keeps colours and attributes from leaking into the next line.
        out += "\x1b[0m\r\n";
    }
    return out;
}

std::string unicode_workload(size_t bytes) {
    std::mt19937 rng(3);
    const char* pieces[] = {"\xe4\xb8\xad",
                            "\xe6\x96\x87",
                            "\xed\x95\x9c",
                            "\xe3\x81\x8b",
                            "\xf0\x9f\x98\x80",
                            "e\xcc\x81",
                            "\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd",
                            "\xe2\x9d\xa4\xef\xb8\x8f",
                            "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9",
                            "\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa",
                            "a",
                            "b",
                            " ",
                            "\xc3\xa9"};
    std::string out;
    while (out.size() < bytes) {
        // Pieces are appended whole, 60 to a line, but the chunks of feed_once() can still cut one
        // in the middle, so the parser has to carry an unfinished sequence from one call to the
        // next.
        for (int i = 0; i < 60; ++i) out += pieces[rng() % std::size(pieces)];
        out += "\r\n";
    }
    return out;
}

std::string cursor_workload(size_t bytes) {
    std::mt19937 rng(4);
    std::string out;
    while (out.size() < bytes) {
        // Each frame homes the cursor, erases the screen and limits scrolling to rows 5 to 45, so
        // the scrolling cases below work on part of the screen.
        out += "\x1b[H\x1b[2J\x1b[5;45r";
        for (int i = 0; i < 50; ++i) {
            // Rows stay within the default 50, while columns go up to 200 and so also aim past the
            // right edge of the default 160.
            out += "\x1b[" + std::to_string(1 + rng() % 50) + ";" + std::to_string(1 + rng() % 200) + "H";
            out += "\x1b[3" + std::to_string(rng() % 8) + "m";
            for (int j = 0; j < 30; ++j) out.push_back(static_cast<char>('A' + rng() % 26));
            switch (rng() % 6) {
                case 0:
                    out += "\x1b[K";
                    break;
                case 1:
                    out += "\x1b[3X";
                    break;
                case 2:
                    out += "\n\n\x1bM";
                    break;
                case 3:
                    out += "\x1b[2S\x1b[T";
                    break;
                case 4:
                    out += "\x1b[2L\x1b[M";
                    break;
                default:
                    // The literal is split because a hex escape takes in every hex digit that
                    // follows: "\x1b7" in one piece would be read as a single, too large
                    // character. ESC 7 saves the cursor and ESC 8 restores it around the jump to
                    // 10;10.
                    out +=
                        "\x1b"
                        "7\x1b[10;10H!\x1b"
                        "8";
                    break;
            }
        }
        // Lifts the scroll region and resets the attributes, so neither outlives the frame.
        out += "\x1b[r\x1b[0m";
    }
    return out;
}

struct Options {
    uint32_t columns = 160, lines = 50;
    size_t history = 10000;
    size_t chunk = 4096;
    int runs = 5;
};

// For a file, `data` is longer than `size` by one byte per newline: "a\nb\n" counts as 4 bytes but
// is fed as 6. For a generated workload the two agree.
struct Workload {
    std::string name;
    std::string data;  // as fed
    size_t size = 0;   // bytes counted for MiB/s (the file's own size)
};

double thread_seconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

struct Run {
    double wall = 0;  // seconds
    double cpu = 0;   // seconds of this thread
};

// The emulator and parser are built before the clocks start and destroyed after they are read, so
// neither setup nor teardown is timed, and no history is left over from an earlier run.
Run feed_once(const Workload& w, const Options& o, size_t history) {
    vt::Config config;
    config.scrollback = history;
    vt::Emulator emu(o.columns, o.lines, nullptr, config);
    vt::Parser parser;
    const std::string_view data(w.data);
    const double c0 = thread_seconds();
    const auto t0 = std::chrono::steady_clock::now();
    // substr() shortens the last piece: 10000 bytes in chunks of 4096 are fed as 4096, 4096 and
    // 1808. A chunk of 0 would never advance, which is why main refuses it.
    for (size_t off = 0; off < data.size(); off += o.chunk) parser.advance(emu, data.substr(off, o.chunk));
    const auto t1 = std::chrono::steady_clock::now();
    const double c1 = thread_seconds();
    return {std::chrono::duration<double>(t1 - t0).count(), c1 - c0};
}

// Takes a copy, so sorting leaves the caller's order alone. The vector must not be empty; main
// ensures this by refusing 0 runs. An even count averages the middle two: 10, 20, 30 and 40 give
// 25.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

constexpr double MIB = 1024.0 * 1024.0;

struct Figures {
    double wall = 0, cpu = 0, fastest = 0, slowest = 0;  // MiB/s
};

// Each run is converted to throughput first, so the largest value is the fastest run: 64 MiB in
// 0.5 s is 128 MiB/s. The wall and CPU medians are taken separately and may come from different
// runs.
Figures summarise(const Workload& w, const std::vector<Run>& runs) {
    std::vector<double> wall, cpu;
    for (const Run& r : runs) {
        wall.push_back(static_cast<double>(w.size) / MIB / r.wall);
        cpu.push_back(static_cast<double>(w.size) / MIB / r.cpu);
    }
    return {median(wall), median(cpu), *std::max_element(wall.begin(), wall.end()),
            *std::min_element(wall.begin(), wall.end())};
}

// "\n" becomes "\r\n", as the PTY's ONLCR makes it (every one: ONLCR does not look back).
std::string onlcr(const std::string& raw) {
    std::string data;
    data.reserve(raw.size() + raw.size() / 16);
    for (char c : raw) {
        // A line that already ends in "\r\n" becomes "\r\r\n", as it would on a terminal.
        if (c == '\n') data.push_back('\r');
        data.push_back(c);
    }
    return data;
}

bool read_file(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

std::string base_name(const std::string& path) {
    // Without a slash, find_last_of() returns npos, and adding 1 wraps to 0, which keeps the whole
    // path. "dir/ascii.txt" becomes "ascii", while a file named just ".txt" keeps its name.
    std::string name = path.substr(path.find_last_of('/') + 1);
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0) name.resize(name.size() - 4);
    return name;
}

bool parse_grid(const char* s, Options& o) {
    unsigned c = 0, l = 0;
    char tail = 0;
    // The %c catches trailing characters: "160x50" converts 2 fields, "160x50a" 3 and "160" only
    // 1. The options are written after all checks, so a refused grid leaves them unchanged.
    if (std::sscanf(s, "%ux%u%c", &c, &l, &tail) != 2 || c == 0 || l == 0 || c > 1000 || l > 1000)
        return false;
    o.columns = c;
    o.lines = l;
    return true;
}

int usage() {
    std::fprintf(stderr,
                 "usage: vt_throughput [--grid COLSxROWS] [--runs N] [--history LINES | --no-history] "
                 "[--chunk BYTES] [--history-cost] [--only NAME] [--peers DIR] [FILE...]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    bool cost = false;
    const char* only = nullptr;
    const char* peers = nullptr;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        const char* a = argv[i];
        // An option that lacks its value matches none of the branches that need one and falls
        // through to the '-' branch, which prints the usage.
        const bool has_value = i + 1 < argc;
        if (!std::strcmp(a, "--no-history"))
            o.history = 0;
        else if (!std::strcmp(a, "--history-cost"))
            cost = true;
        else if (!std::strcmp(a, "--only") && has_value)
            only = argv[++i];
        else if (!std::strcmp(a, "--peers") && has_value)
            peers = argv[++i];
        else if (!std::strcmp(a, "--grid") && has_value) {
            if (!parse_grid(argv[++i], o)) {
                std::fprintf(stderr, "--grid wants COLSxROWS (1..1000 each), not %s\n", argv[i]);
                return 2;
            }
        } else if ((!std::strcmp(a, "--runs") || !std::strcmp(a, "--history") ||
                    !std::strcmp(a, "--chunk")) &&
                   has_value) {
            char* end = nullptr;
            const unsigned long long v = std::strtoull(argv[++i], &end, 10);
            // Refuses text without digits and text with anything after them. Zero is accepted for
            // --history alone, where it means the same as --no-history.
            if (!end || *end || end == argv[i] || (v == 0 && std::strcmp(a, "--history") != 0)) {
                std::fprintf(stderr, "%s wants a number, not %s\n", a, argv[i]);
                return 2;
            }
            if (!std::strcmp(a, "--runs"))
                o.runs = static_cast<int>(std::min<unsigned long long>(v, 1000));
            else if (!std::strcmp(a, "--history"))
                o.history = static_cast<size_t>(v);
            else
                o.chunk = static_cast<size_t>(v);
        } else if (a[0] == '-') {
            return usage();
        } else {
            files.emplace_back(a);
        }
    }

    std::vector<Workload> workloads;
    auto add_file = [&](const std::string& path, const std::string& name) {
        std::string raw;
        if (!read_file(path, raw)) return false;
        workloads.push_back({name, onlcr(raw), raw.size()});
        return true;
    };
    if (peers) {
        for (const char* name : {"ascii", "sgr", "unicode", "cursor"}) {
            if (only && std::strcmp(only, name) != 0) continue;
            // The result is ignored on purpose: a missing file is skipped, and only finding none
            // at all is an error. A file named on the command line must be readable.
            add_file(std::string(peers) + "/" + name + ".txt", name);
        }
        if (workloads.empty()) {
            std::fprintf(stderr, "no workload files (ascii.txt, sgr.txt, unicode.txt, cursor.txt) in %s\n",
                         peers);
            return 1;
        }
    }
    for (const auto& f : files) {
        if (only && base_name(f) != only) continue;
        if (!add_file(f, base_name(f))) {
            std::fprintf(stderr, "could not read %s\n", f.c_str());
            return 1;
        }
    }
    if (!peers && files.empty()) {
        const struct {
            const char* name;
            std::string (*make)(size_t);
            size_t bytes;
        } generated[] = {
            {"ascii", ascii_workload, 64 << 20},
            {"sgr", sgr_workload, 32 << 20},
            {"unicode", unicode_workload, 16 << 20},
            {"cursor", cursor_workload, 16 << 20},
        };
        for (const auto& g : generated) {
            // The filter comes before make(), so workloads that --only excludes are not even
            // generated.
            if (only && std::strcmp(only, g.name) != 0) continue;
            std::string data = g.make(g.bytes);
            // The size is taken first, because the initialiser below moves `data` away before it
            // reaches the size.
            const size_t size = data.size();
            workloads.push_back({g.name, std::move(data), size});
        }
    }
    if (workloads.empty()) {
        std::fprintf(stderr, "no workload named %s\n", only ? only : "");
        return 1;
    }

    {
        // One-time tables (the character widths) are built before anything is timed.
        vt::Emulator warm(o.columns, o.lines);
        vt::Parser parser;
        parser.advance(warm, "\xe4\xb8\xad\r\n");
    }
    std::printf("grid %ux%u, history %zu, %zu-byte chunks, %d runs (medians; MiB/s of input)\n", o.columns,
                o.lines, o.history, o.chunk, o.runs);
    for (const Workload& w : workloads) {
        if (!cost) {
            std::vector<Run> runs;
            for (int r = 0; r < o.runs; ++r) runs.push_back(feed_once(w, o, o.history));
            const Figures f = summarise(w, runs);
            std::printf("%-8s %9.1f MiB/s wall  %9.1f MiB/s cpu  (wall %.1f..%.1f)\n", w.name.c_str(), f.wall,
                        f.cpu, f.slowest, f.fastest);
            // Flushing shows each result while the next workload is still running, even when the
            // output goes to a pipe.
            std::fflush(stdout);
            continue;
        }
        // Alternating runs: a busy machine slows both alike.
        std::vector<Run> with, without;
        for (int r = 0; r < o.runs; ++r) {
            with.push_back(feed_once(w, o, o.history));
            without.push_back(feed_once(w, o, 0));
        }
        const Figures a = summarise(w, with), b = summarise(w, without);
        // The cost compares CPU throughput, not wall-clock: 90 MiB/s with history against 100
        // without prints 10.0%. Noise between the runs can make it negative.
        std::printf("%-8s %9.1f MiB/s cpu with history, %9.1f without: history costs %4.1f%%\n",
                    w.name.c_str(), a.cpu, b.cpu, 100 * (1 - a.cpu / b.cpu));
        std::fflush(stdout);
    }
    return 0;
}
