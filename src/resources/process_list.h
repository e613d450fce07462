#pragma once
// Sampled processes and the rows the processes window shows for them: the name
// filter, grouping by name, sorting by CPU or memory and the row limit.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvid {

struct ProcessSample {
    std::string name;     // UTF-8, invalid bytes replaced by U+FFFD
    uint64_t memory = 0;  // resident bytes
    uint32_t pid = 0;
    float cpu = 0;  // percent of one core
};

struct ProcessRow {
    std::string name;
    std::string id_text;  // the pid; for a group of several "×N"; empty for a group of one
    uint64_t memory = 0;
    float cpu = 0;
};

enum class ProcessSort : uint8_t { Cpu = 0, Memory = 1 };

struct ProcessGroup {
    std::string name;
    uint64_t memory = 0;
    float cpu = 0;
    uint64_t count = 0;
};

// Refresh period of a processes window and the most rows it shows.
inline constexpr int kProcessRefreshMs = 2000;
inline constexpr size_t kMaxProcessRows = 60;

// The bytes as UTF-8, each invalid sequence replaced by one U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// A key whose integer order is the IEEE total order of floats (-NaN < -inf <
// ... < -0 < +0 < ... < +inf < NaN), so sorting by it is well defined.
int32_t float_total_order(float v);

// The filter text as it is matched: trimmed of white space and lower-cased.
std::string process_filter_query(std::string_view filter);
// True for an empty query, else when the lower-cased name contains the query.
bool process_matches_filter(std::string_view query, const ProcessSample& sample);

ProcessRow process_row_from_sample(const ProcessSample& sample);
std::vector<ProcessRow> grouped_process_rows(const std::vector<ProcessGroup>& groups);

// The rows of one render: filtered, grouped by exact name when group is set,
// sorted stably by the key (largest first) and cut to kMaxProcessRows.
std::vector<ProcessRow> visible_process_rows(const std::vector<ProcessSample>& samples,
                                             std::string_view filter, ProcessSort sort, bool group);

}  // namespace korvid
