#pragma once
// The resource kinds the monitors show, the series charted for each, and every
// text made from a sample. Byte counts and rates step by 1000, never 1024.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "resources/pop_out_kind.h"
#include "resources/sampler.h"

namespace korvid {

enum class ResourceKind : uint8_t { Cpu = 0, Ram = 1, CpuRam = 2, Disk = 3, Net = 4 };

struct ResourceSeries {
    const char* label;
    std::optional<float> (*value)(const ResourceSample&);
    std::string (*format)(std::optional<float> value, bool bits);
    bool filled;
};

std::vector<ResourceKind> kinds_of_pop_out(PopOutKind kind);

const char* title(ResourceKind kind);
std::vector<ResourceSeries> series(ResourceKind kind);
// The short value of a sidebar row, the big value and the detail line of a
// monitor card. bits: rates in bits per second instead of bytes.
std::string value_text(ResourceKind kind, const ResourceSample* latest, bool bits);
std::string headline_text(ResourceKind kind, const ResourceSample* latest, bool bits);
std::string detail_text(ResourceKind kind, const ResourceSample* latest, bool bits);

// "n/a" when absent, else "12.3 KB/s" (or "98.8 Kb/s" in bits).
std::string rate_text(std::optional<double> bytes_per_second, bool bits);
// "512 B", "7.50 GB".
std::string byte_text(uint64_t bytes);
// "24%" (halves away from zero), "n/a" when absent; bits is ignored.
std::string percent_text(std::optional<float> value, bool bits = false);
// A percentage as a whole number: rounded half away from zero, clamped to the
// int32 range, NaN as 0.
int32_t whole_percent(float value);
// Memory in use in percent; absent when the total is 0.
std::optional<float> memory_percent(const ResourceSample& s);

// The largest present value of the kind's series over the samples, at least start.
float series_peak(std::span<const ResourceSample> samples, ResourceKind kind, float start);

}  // namespace korvid
