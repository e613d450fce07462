// vtdump [--cols N] [--rows N] [--history] [--cursor] [FILE]
// Feeds FILE (or standard input) through the engine and prints the screen.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "vt/dump.h"
#include "vt/emulator.h"
#include "vt/parser.h"

namespace {

// Exit code 2 marks a bad command line, while a file that cannot be opened or read gives 1.
int usage() {
    std::fputs("usage: vtdump [--cols N] [--rows N] [--history] [--cursor] [FILE]\n", stderr);
    return 2;
}

// Accepts a whole decimal number from 1 to 10000 and leaves out untouched otherwise. "80x" fails
// because parsing stops at the x, an empty string fails as 0, and an overflowing number is clamped
// by strtol to a value outside the range.
bool parse_size(const char* s, uint32_t& out) {
    char* end = nullptr;
    long v = std::strtol(s, &end, 10);
    if (!end || *end || v < 1 || v > 10000) return false;
    out = static_cast<uint32_t>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    uint32_t cols = 80, rows = 24;
    bool history = false, cursor = false;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        // When --cols is the last argument this test fails, and the option falls through to the
        // dash check, which prints the usage.
        if (!std::strcmp(argv[i], "--cols") && i + 1 < argc) {
            if (!parse_size(argv[++i], cols)) return usage();
        } else if (!std::strcmp(argv[i], "--rows") && i + 1 < argc) {
            if (!parse_size(argv[++i], rows)) return usage();
        } else if (!std::strcmp(argv[i], "--history")) {
            history = true;
        } else if (!std::strcmp(argv[i], "--cursor")) {
            cursor = true;
        } else if (argv[i][0] == '-' && argv[i][1] != 0) {
            return usage();
        } else if (!path) {
            path = argv[i];
        } else {
            return usage();
        }
    }
    FILE* in = path ? std::fopen(path, "rb") : stdin;
    if (!in) {
        std::fprintf(stderr, "could not open %s: %s\n", path, std::strerror(errno));
        return 1;
    }
    vt::Emulator emulator(cols, rows);
    // One parser serves all chunks, since an escape sequence may be split between two reads.
    vt::Parser parser;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) parser.advance(emulator, std::string_view(buf, n));
    // fread returns 0 both at the end and on an error, so the two are told apart here.
    if (std::ferror(in)) {
        std::fprintf(stderr, "could not read %s\n", path ? path : "standard input");
        return 1;
    }
    if (path) std::fclose(in);
    // Must come after the last advance() and before the screen is read.
    parser.flush_sync(emulator);
    std::string text = vt::screen_text(emulator, history);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    if (cursor) {
        vt::CursorState c = emulator.cursor();
        std::printf("cursor %d %u\n", c.point.line, c.point.column);
    }
    return 0;
}
