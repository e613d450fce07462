/*
 * Turns process samples into display rows: the filter text is normalised once, matching samples
 * are merged by name if asked, then sorted, cut and only then formatted. Grouping has to come
 * before the cut, so that a group's totals include every matching process and not just the largest
 * ones.
 */
#include "resources/process_list.h"

#include <algorithm>
#include <bit>
#include <unordered_map>

#include <QString>

#include "vt/utf8.h"

namespace korvid {

namespace {

// Sorts items stably by the key (largest first) and keeps the first kMaxProcessRows;
// get gives an item's record, which has memory and cpu fields.
template <class T, class Get>
void sort_and_cut(std::vector<T>& items, ProcessSort sort, Get get) {
    if (sort == ProcessSort::Memory) {
        std::stable_sort(items.begin(), items.end(),
                         [&](const T& a, const T& b) { return get(a)->memory > get(b)->memory; });
    } else {
        // Comparing floats directly would break the strict ordering stable_sort requires as soon
        // as one is NaN; the integer keys order every value.
        std::stable_sort(items.begin(), items.end(), [&](const T& a, const T& b) {
            return float_total_order(get(a)->cpu) > float_total_order(get(b)->cpu);
        });
    }
    if (items.size() > kMaxProcessRows) items.resize(kMaxProcessRows);
}

// Must fold case the way process_filter_query does, or names and queries would stop matching. For
// pure ASCII both ways give the same result.
std::string lower(std::string_view text) {
    // Plain ASCII, the common case, needs no Unicode tables.
    if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        std::string out(text);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        return out;
    }
    return QString::fromUtf8(text.data(), qsizetype(text.size())).toLower().toStdString();
}

}  // namespace

std::string lossy_utf8(std::string_view bytes) { return vt::to_utf8(vt::decode_utf8(bytes)); }

int32_t float_total_order(float v) {
    auto bits = std::bit_cast<int32_t>(v);
    // Negative floats order backwards as integers: flip all but the sign bit.
    return bits ^ static_cast<int32_t>(static_cast<uint32_t>(bits >> 31) >> 1);
}

std::string process_filter_query(std::string_view filter) {
    return QString::fromUtf8(filter.data(), qsizetype(filter.size())).trimmed().toLower().toStdString();
}

// The query must already have gone through process_filter_query: only the name is lower-cased
// here, so a query with capitals would find nothing.
bool process_matches_filter(std::string_view query, const ProcessSample& sample) {
    if (query.empty()) return true;
    return lower(sample.name).find(query) != std::string::npos;
}

ProcessRow process_row_from_sample(const ProcessSample& sample) {
    return {sample.name, std::to_string(sample.pid), sample.memory, sample.cpu};
}

std::vector<ProcessRow> grouped_process_rows(const std::vector<ProcessGroup>& groups) {
    std::vector<ProcessRow> rows;
    rows.reserve(groups.size());
    for (const auto& g : groups) {
        std::string id = g.count >= 2 ? "\xC3\x97" + std::to_string(g.count) : std::string();  // "×N"
        rows.push_back({g.name, std::move(id), g.memory, g.cpu});
    }
    return rows;
}

std::vector<ProcessRow> visible_process_rows(const std::vector<ProcessSample>& samples,
                                             std::string_view filter, ProcessSort sort, bool group) {
    const std::string query = process_filter_query(filter);
    if (group) {
        std::vector<ProcessGroup> groups;
        // The keys view the names in samples, which stay put during the call. Views of the names
        // in groups could dangle when that vector grows.
        std::unordered_map<std::string_view, size_t> index;  // name -> position in groups
        for (const auto& s : samples) {
            if (!process_matches_filter(query, s)) continue;
            // groups.size() is the position a new group is about to get; for a known name the
            // stored position stays and added is false.
            auto [it, added] = index.try_emplace(s.name, groups.size());
            if (added) {
                groups.push_back({s.name, s.memory, s.cpu, 1});
            } else {
                auto& g = groups[it->second];
                g.cpu += s.cpu;
                g.memory += s.memory;
                g.count += 1;
            }
        }
        // Groups stand in order of first appearance, and the stable sort keeps that order among
        // equal keys.
        sort_and_cut(groups, sort, [](const ProcessGroup& g) { return &g; });
        return grouped_process_rows(groups);
    }
    // Sort the matching samples by reference and build only the rows that are kept.
    std::vector<const ProcessSample*> matching;
    for (const auto& s : samples)
        if (process_matches_filter(query, s)) matching.push_back(&s);
    // Sorts pointers into samples, so no name is copied for a row that the cut drops.
    sort_and_cut(matching, sort, [](const ProcessSample* s) { return s; });
    std::vector<ProcessRow> rows;
    rows.reserve(matching.size());
    for (const auto* s : matching) rows.push_back(process_row_from_sample(*s));
    return rows;
}

}  // namespace korvid
