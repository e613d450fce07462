#pragma once
// Helpers for tests that run real programs on real PTYs.

#include <functional>
#include <string>
#include <vector>

#include "terminal-view/pty/pty.h"

namespace korvid::testing {

struct Spawned {
    Pty pty;
    ChildProcess child;
    PtyReader reader;
};

// Opens a PTY and starts `sh -c script` on it; fails the calling test on error.
Spawned spawn_sh(const std::string& script, PtySize size = {}, Command base = {});

// Reads until `needle` appears in the output (returns true) or the output ends.
bool read_until(PtyReader& reader, std::string& out, const std::string& needle);
// Reads everything until the end of the output.
std::string read_all(PtyReader& reader);

// Polls pred every few milliseconds (no event loop) until it holds or ms pass.
bool eventually(const std::function<bool()>& pred, int ms = 10000);

}  // namespace korvid::testing
