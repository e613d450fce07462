/*
 * Turns a ResourceSample into what the monitors show: the series to chart and the strings for rows
 * and cards. series() pairs a label with a reader and a formatter as plain function pointers, so a
 * chart can pull a value and print it without knowing the kind. A figure with no source travels as
 * an empty optional and becomes "n/a" only when it is turned into text. Byte counts and rates end
 * in scaled(), percentages in whole_percent(). Nothing is remembered between calls.
 */
#include "resources/resource_kind.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/number_text.h"

namespace korvid {

namespace {

std::optional<float> cpu_value(const ResourceSample& s) {
    return s.cpu_percent;
}

// An empty rate stays empty instead of becoming 0, so "no source" and "no traffic" remain
// distinct. The narrowing to float is what lets rates share the reader signature of ResourceSeries
// with the percentages.
std::optional<float> narrow(std::optional<double> v) {
    return v ? std::optional<float>(float(*v)) : std::nullopt;
}
std::optional<float> disk_read_value(const ResourceSample& s) {
    return narrow(s.disk_read);
}
std::optional<float> disk_write_value(const ResourceSample& s) {
    return narrow(s.disk_write);
}
std::optional<float> net_down_value(const ResourceSample& s) {
    return narrow(s.net_down);
}
std::optional<float> net_up_value(const ResourceSample& s) {
    return narrow(s.net_up);
}

// Adapts rate_text to the format pointer of ResourceSeries, which takes a float; an absent value
// is passed on as absent.
std::string rate_format(std::optional<float> v, bool bits) {
    return rate_text(v ? std::optional<double>(double(*v)) : std::nullopt, bits);
}

// "{:.*} {}": the value scaled by 1000s with 0, 1 or 2 decimals, a blank and the unit.
std::string scaled(double value, const char* const units[5]) {
    // 1234567 is divided twice, giving 1.234567 with u = 2, hence "1.23 MB". The bound on u keeps
    // the index inside the five units: 5e15 bytes stop at "5000 TB".
    int u = 0;
    while (value >= 1000 && u < 4) {
        value /= 1000;
        ++u;
    }
    // Keeps about three digits: 7.5 gets two decimals, 12.3 one and 350 none. Unscaled values have
    // no decimals, as in "512 B".
    const int decimals = u == 0 || value >= 100 ? 0 : value >= 10 ? 1 : 2;
    return fixed_text(value, decimals) + " " + units[u];
}

std::string whole_percent_text(float v) {
    return std::to_string(whole_percent(v)) + "%";
}

// In cards and rows a total of 0 reads as 0% rather than "n/a".
std::string memory_percent_text(const ResourceSample& s) {
    return whole_percent_text(memory_percent(s).value_or(0));
}

std::string memory_detail(const ResourceSample& s) {
    return byte_text(s.mem_used) + " of " + byte_text(s.mem_total);
}

}  // namespace

// Summary lists the four single kinds and leaves out CpuRam, which would show two of them again.
// An empty result, as for Processes, means there is no resource kind to draw.
std::vector<ResourceKind> kinds_of_pop_out(PopOutKind kind) {
    switch (kind) {
        case PopOutKind::Summary:
            return {ResourceKind::Cpu, ResourceKind::Ram, ResourceKind::Disk, ResourceKind::Net};
        case PopOutKind::Cpu:
            return {ResourceKind::Cpu};
        case PopOutKind::CpuRam:
            return {ResourceKind::CpuRam};
        case PopOutKind::Ram:
            return {ResourceKind::Ram};
        case PopOutKind::Disk:
            return {ResourceKind::Disk};
        case PopOutKind::Net:
            return {ResourceKind::Net};
        case PopOutKind::Processes:
            return {};
    }
    // Reached only by a value outside the enum. With no default label above, compilers can warn
    // when a new enumerator has no case.
    return {};
}

const char* title(ResourceKind kind) {
    switch (kind) {
        case ResourceKind::Cpu:
            return "CPU";
        case ResourceKind::Ram:
            return "RAM";
        case ResourceKind::CpuRam:
            return "CPU and RAM";
        case ResourceKind::Disk:
            return "Disk I/O";
        case ResourceKind::Net:
            return "Network I/O";
    }
    return "";
}

// In a pair only the first series is filled. That is why CpuRam builds its own RAM entry with
// false instead of reusing ram, which is filled when charted alone.
std::vector<ResourceSeries> series(ResourceKind kind) {
    // The default argument of percent_text is lost through the function pointer, so callers of
    // format must pass bits even where it is ignored.
    const ResourceSeries cpu{"CPU", cpu_value, percent_text, true};
    const ResourceSeries ram{"RAM", memory_percent, percent_text, true};
    switch (kind) {
        case ResourceKind::Cpu:
            return {cpu};
        case ResourceKind::Ram:
            return {ram};
        case ResourceKind::CpuRam:
            return {cpu, {"RAM", memory_percent, percent_text, false}};
        case ResourceKind::Disk:
            return {{"Read", disk_read_value, rate_format, true},
                    {"Write", disk_write_value, rate_format, false}};
        case ResourceKind::Net:
            return {{"Down", net_down_value, rate_format, true}, {"Up", net_up_value, rate_format, false}};
    }
    return {};
}

std::string value_text(ResourceKind kind, const ResourceSample* s, bool bits) {
    // ResourceFeed::latest() gives null until the first sample has arrived.
    if (!s) return "n/a";
    switch (kind) {
        case ResourceKind::Cpu:
        case ResourceKind::CpuRam:
            return whole_percent_text(s->cpu_percent);
        case ResourceKind::Ram:
            return memory_percent_text(*s);
        case ResourceKind::Disk:
            // The row shows read and write added up, but the read rate alone decides whether there
            // is a figure; a missing write counts as 0. Reads of 3000000 and writes of 1500000
            // bytes per second give "4.50 MB/s".
            if (!s->disk_read) return "n/a";
            return rate_text(*s->disk_read + s->disk_write.value_or(0), bits);
        case ResourceKind::Net:
            // Download only; the upload rate appears in detail_text.
            return rate_text(s->net_down, bits);
    }
    return "";
}

std::string headline_text(ResourceKind kind, const ResourceSample* s, bool bits) {
    if (!s) return "n/a";
    switch (kind) {
        case ResourceKind::Cpu:
            return whole_percent_text(s->cpu_percent);
        case ResourceKind::Ram:
            return memory_percent_text(*s);
        case ResourceKind::CpuRam:
            // Reads like "24% / 38%", CPU first, in the order of the CpuRam series.
            return whole_percent_text(s->cpu_percent) + " / " + memory_percent_text(*s);
        case ResourceKind::Disk:
            return rate_text(s->disk_read, bits) + " read";
        case ResourceKind::Net:
            return rate_text(s->net_down, bits) + " down";
    }
    return "";
}

std::string detail_text(ResourceKind kind, const ResourceSample* s, bool bits) {
    // Empty here, where value_text and headline_text say "n/a" for a missing sample.
    if (!s) return "";
    switch (kind) {
        case ResourceKind::Cpu:
            return std::to_string(s->cores) + " cores";
        case ResourceKind::Ram:
            return memory_detail(*s);
        case ResourceKind::CpuRam:
            return std::to_string(s->cores) + " cores, " + memory_detail(*s);
        case ResourceKind::Disk:
            return rate_text(s->disk_write, bits) + " write";
        case ResourceKind::Net:
            return rate_text(s->net_up, bits) + " up";
    }
    return "";
}

std::string rate_text(std::optional<double> bytes_per_second, bool bits) {
    static const char* const kBytes[5] = {"B", "KB", "MB", "GB", "TB"};
    static const char* const kBits[5] = {"b", "Kb", "Mb", "Gb", "Tb"};
    if (!bytes_per_second) return "n/a";
    // The factor 8 is applied before scaling, so the unit is chosen for the bit rate: 200 bytes
    // per second read "200 B/s" or, as 1600 bits, "1.60 Kb/s".
    return scaled(bits ? *bytes_per_second * 8 : *bytes_per_second, bits ? kBits : kBytes) + "/s";
}

std::string byte_text(uint64_t bytes) {
    static const char* const kBytes[5] = {"B", "KB", "MB", "GB", "TB"};
    return scaled(double(bytes), kBytes);
}

std::string percent_text(std::optional<float> value, bool) {
    return value ? whole_percent_text(*value) : "n/a";
}

int32_t whole_percent(float value) {
    // NaN compares false with both bounds below and would reach the cast, where converting it to
    // an integer is undefined. The clamps keep out-of-range values and infinities from that cast
    // too.
    if (std::isnan(value)) return 0;
    const double r = std::round(double(value));
    if (r >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (r <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return int32_t(r);
}

std::optional<float> memory_percent(const ResourceSample& s) {
    if (s.mem_total == 0) return std::nullopt;
    // Both operands become float before the division; dividing the integers would give 0 for any
    // use below the total. 6 GB of 16 GB give 37.5, shown as "38%".
    return float(s.mem_used) / float(s.mem_total) * 100.0f;
}

// The series are compared one by one, not added: reads of 2000 and writes of 5000 with start 1000
// give 5000. With no samples, or only absent values, the result is start, so a caller can use it
// as the minimum height of a scale.
float series_peak(std::span<const ResourceSample> samples, ResourceKind kind, float start) {
    float acc = start;
    // Built once before the loops, since series() allocates a new vector on each call.
    const auto list = series(kind);
    for (const auto& s : samples)
        for (const auto& ser : list)
            if (auto v = ser.value(s); v && !std::isnan(*v)) acc = std::max(acc, *v);
    return acc;
}

}  // namespace korvid
