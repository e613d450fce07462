#pragma once
// korvid's budget of file descriptors. Every running shell costs a few, and the
// usual soft limit of 1024 is reached with a few hundred panes: korvid raises its
// soft limit to the hard one at start, gives its shells back the limit it was
// started with, and keeps a reserve free for itself (windows, threads, the store),
// refusing to start a shell that would eat into it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace korvid {

// Descriptors kept free for everything korvid opens besides its shells: the
// event dispatchers of its background threads, the display connection, fonts and
// image plugins, the store while it is saved, /proc while it is sampled, updates.
inline constexpr std::size_t kDescriptorReserve = 64;
// Descriptors open while one shell starts: the PTY master and slave, the reader's
// stop event. Two of them stay while it runs.
inline constexpr std::size_t kDescriptorsPerShellStart = 3;

// Raises this process's soft limit of open files to its hard limit and remembers
// the soft limit it was started with. Call once, at start, before other threads run.
void raise_open_files_limit();

// The soft limit a shell starts with: the one korvid was started with when it
// raised its own; none when it did not (a shell then inherits korvid's).
std::optional<std::uint64_t> shell_open_files_limit();

// The descriptors this process has open now (from /proc/self/fd); none when that
// cannot be read.
std::optional<std::size_t> count_open_descriptors();

// The size of this process's descriptor table (from /proc/self/status): every open
// descriptor's number is below it. None when it cannot be read.
std::optional<std::size_t> descriptor_table_size();

// Why one more shell may not start with `open` descriptors in use under a soft
// limit of `limit`: it would leave fewer than the reserve free. None when it may.
std::optional<std::string> descriptor_refusal(std::uint64_t limit, std::size_t open,
                                              std::size_t reserve = kDescriptorReserve,
                                              std::size_t cost = kDescriptorsPerShellStart);

// The same for this process now; none when its limit or count cannot be read. The
// descriptors are counted only when the table is close to the limit: listing them
// all costs more than starting a shell once hundreds run.
std::optional<std::string> current_descriptor_refusal();

}  // namespace korvid
