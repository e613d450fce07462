#pragma once
// Why a program cannot be started, in words that name what the user has to change.
// The kernel's own answers name the wrong thing: "Permission denied" for a folder,
// "No such file or directory" for a script that exists but whose "#!" interpreter
// does not (or whose first line ends in a carriage return, which becomes part of
// the interpreter's name).
//
// These look at the file from the parent, after a start failed or before one is
// tried: a starting child may not allocate or read files.

#include <optional>
#include <string>
#include <string_view>

namespace korvid {

// The interpreter the kernel runs a file with: the program named on a first line that
// starts with "#!" (up to the first blank, a carriage return kept), or the loader an
// ELF program names. None when the file names neither or cannot be read.
std::optional<std::string> program_interpreter(const std::string& path);

// Why the file at `path` cannot be run: "it is a folder", "it is not a regular file",
// "it is not executable", "its interpreter /bin/nosuch was not found" (and the like
// for an interpreter that is there but cannot be run), or the system's words when
// the file cannot be looked at. None when nothing in the way can be seen.
std::optional<std::string> unrunnable_reason(const std::string& path);

// Why starting `path` failed with the error number `err` from exec: what
// unrunnable_reason sees, else the system's words for `err`.
std::string exec_failure_reason(const std::string& path, int err);

// A file name as it may be shown in a line of text: control characters written
// as \r, \n, \t or \xNN, everything else as it is.
std::string printable_name(std::string_view name);

}  // namespace korvid
