// vt_throughput [--no-history | --history-cost] [--only NAME] [FILE...]
// Feeds workloads through parser + screen (200 x 50, 10,000-line history) in
// 4096-byte chunks and prints MB/s. Without files it generates four deterministic
// workloads: ascii, sgr, unicode and cursor. --history-cost measures each workload
// with and without history, alternating, and prints what the history costs;
// --only NAME runs one generated workload (for profiling).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "vt/emulator.h"
#include "vt/parser.h"

namespace {

constexpr size_t CHUNK = 4096;

std::string ascii_workload(size_t bytes) {
    std::mt19937 rng(1);
    std::string out;
    while (out.size() < bytes) {
        size_t len = 20 + rng() % 100;
        for (size_t i = 0; i < len; ++i) out.push_back(static_cast<char>(0x20 + rng() % 95));
        out += "\r\n";
    }
    return out;
}

std::string sgr_workload(size_t bytes) {
    std::mt19937 rng(2);
    std::string out;
    while (out.size() < bytes) {
        for (int col = 0; col < 120;) {
            switch (rng() % 4) {
            case 0: out += "\x1b[38;5;" + std::to_string(rng() % 256) + "m"; break;
            case 1:
                out += "\x1b[48;2;" + std::to_string(rng() % 256) + ";" + std::to_string(rng() % 256) + ";" +
                       std::to_string(rng() % 256) + "m";
                break;
            case 2: out += "\x1b[" + std::to_string(1 + rng() % 9) + "m"; break;
            default: out += "\x1b[0m"; break;
            }
            int n = 1 + static_cast<int>(rng() % 6);
            for (int i = 0; i < n; ++i) out.push_back(static_cast<char>('a' + rng() % 26));
            col += n;
        }
        out += "\x1b[0m\r\n";
    }
    return out;
}

std::string unicode_workload(size_t bytes) {
    std::mt19937 rng(3);
    const char* pieces[] = {"\xe4\xb8\xad", "\xe6\x96\x87", "\xed\x95\x9c", "\xe3\x81\x8b", "\xf0\x9f\x98\x80",
                            "e\xcc\x81", "\xf0\x9f\x91\x8d\xf0\x9f\x8f\xbd", "\xe2\x9d\xa4\xef\xb8\x8f",
                            "\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9", "\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa",
                            "a", "b", " ", "\xc3\xa9"};
    std::string out;
    while (out.size() < bytes) {
        for (int i = 0; i < 60; ++i) out += pieces[rng() % std::size(pieces)];
        out += "\r\n";
    }
    return out;
}

std::string cursor_workload(size_t bytes) {
    std::mt19937 rng(4);
    std::string out;
    while (out.size() < bytes) {
        out += "\x1b[H\x1b[2J\x1b[5;45r";
        for (int i = 0; i < 50; ++i) {
            out += "\x1b[" + std::to_string(1 + rng() % 50) + ";" + std::to_string(1 + rng() % 200) + "H";
            out += "\x1b[3" + std::to_string(rng() % 8) + "m";
            for (int j = 0; j < 30; ++j) out.push_back(static_cast<char>('A' + rng() % 26));
            switch (rng() % 6) {
            case 0: out += "\x1b[K"; break;
            case 1: out += "\x1b[3X"; break;
            case 2: out += "\n\n\x1bM"; break;
            case 3: out += "\x1b[2S\x1b[T"; break;
            case 4: out += "\x1b[2L\x1b[M"; break;
            default: out += "\x1b" "7\x1b[10;10H!\x1b" "8"; break;
            }
        }
        out += "\x1b[r\x1b[0m";
    }
    return out;
}

double measure(const std::string& data, size_t history) {
    vt::Config config;
    config.scrollback = history;
    double best = 0;
    for (int run = 0; run < 3; ++run) {
        vt::Emulator emu(200, 50, nullptr, config);
        vt::Parser parser;
        auto t0 = std::chrono::steady_clock::now();
        for (size_t off = 0; off < data.size(); off += CHUNK)
            parser.advance(emu, std::string_view(data).substr(off, CHUNK));
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        best = std::max(best, data.size() / s / 1e6);
    }
    return best;
}

}  // namespace

int main(int argc, char** argv) {
    size_t history = 10000;
    bool cost = false;
    const char* only = nullptr;
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--no-history")) history = 0;
        else if (!std::strcmp(argv[i], "--history-cost")) cost = true;
        else if (!std::strcmp(argv[i], "--only") && i + 1 < argc) only = argv[++i];
        else files.emplace_back(argv[i]);
    }
    if (!files.empty()) {
        for (const auto& f : files) {
            std::ifstream in(f, std::ios::binary);
            if (!in) {
                std::fprintf(stderr, "could not open %s\n", f.c_str());
                return 1;
            }
            std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            // "\n" becomes "\r\n" as the PTY's ONLCR would make it (the peers' feeders do the same).
            std::string data;
            data.reserve(raw.size() + raw.size() / 16);
            for (size_t i = 0; i < raw.size(); ++i) {
                if (raw[i] == '\n' && (i == 0 || raw[i - 1] != '\r')) data.push_back('\r');
                data.push_back(raw[i]);
            }
            std::printf("%s %.1f MB/s\n", f.c_str(), measure(data, history));
        }
        return 0;
    }
    struct Workload {
        const char* name;
        std::string (*make)(size_t);
        size_t bytes;
    };
    const Workload workloads[] = {
        {"ascii", ascii_workload, 64 << 20},
        {"sgr", sgr_workload, 32 << 20},
        {"unicode", unicode_workload, 16 << 20},
        {"cursor", cursor_workload, 16 << 20},
    };
    for (const auto& workload : workloads) {
        if (only && std::strcmp(only, workload.name) != 0) continue;
        const struct {
            const char* name;
            std::string data;
        } w{workload.name, workload.make(workload.bytes)};
        if (!cost) {
            std::printf("%-8s %8.1f MB/s\n", w.name, measure(w.data, history));
            continue;
        }
        // Alternating rounds, best of each: a busy machine slows both alike.
        double with = 0, without = 0;
        for (int round = 0; round < 3; ++round) {
            with = std::max(with, measure(w.data, history));
            without = std::max(without, measure(w.data, 0));
        }
        std::printf("%-8s %8.1f MB/s with history, %8.1f without: history costs %4.1f%%\n", w.name, with, without,
                    100 * (1 - with / without));
    }
    return 0;
}
