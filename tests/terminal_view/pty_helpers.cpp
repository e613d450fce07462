/*
 * Starts shell scripts on real PTYs and waits for their output or for a condition. spawn_sh hands
 * back the PTY, child and reader together; the read loops then block on that reader, while
 * eventually polls with short sleeps. A failed start aborts the whole test program.
 */
#include "pty_helpers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace korvid::testing {

Spawned spawn_sh(const std::string& script, PtySize size, Command base) {
    auto pty = Pty::open(size);
    if (!pty) {
        ADD_FAILURE() << pty.error().format_chain();
        std::abort();
    }
    // An empty env replaces base whole, so callers setting a folder or variable begin with
    // with_own_environment.
    if (base.env.empty()) base = Command::with_own_environment("");
    base.program = "/bin/sh";
    base.args = {"-c", script};
    auto child = pty->spawn(base);
    if (!child) {
        ADD_FAILURE() << child.error().format_chain();
        std::abort();
    }
    auto reader = pty->clone_reader();
    if (!reader) std::abort();
    // While this process held the slave open, the output would not end with the program.
    pty->release_slave();
    return Spawned{std::move(pty.value()), std::move(child.value()), std::move(reader.value())};
}

bool read_until(PtyReader& reader, std::string& out, const std::string& needle) {
    char buf[4096];
    // Searching all of out also finds a needle split across two reads.
    while (out.find(needle) == std::string::npos) {
        ssize_t n = reader.read(buf, sizeof buf);
        if (n <= 0) return false;
        out.append(buf, static_cast<size_t>(n));
    }
    return true;
}

std::string read_all(PtyReader& reader) {
    std::string out;
    char buf[4096];
    for (;;) {
        ssize_t n = reader.read(buf, sizeof buf);
        if (n <= 0) return out;
        out.append(buf, static_cast<size_t>(n));
    }
}

bool eventually(const std::function<bool()>& pred, int ms) {
    for (int waited = 0; waited < ms; waited += 2) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return pred();
}

}  // namespace korvid::testing
