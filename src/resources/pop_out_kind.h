#pragma once
// The kinds of pop-out monitor window and their names.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace korvid {

// The pop-out windows, in the order of the "Resources" menu.
enum class PopOutKind : std::uint8_t { Summary, Cpu, CpuRam, Ram, Disk, Net, Processes };

inline constexpr std::array<std::string_view, 7> kPopOutKindNames{"Summary", "Cpu",  "CpuRam",   "Ram",
                                                                  "Disk",    "Net", "Processes"};

// The kind's name: the key of its saved rectangle in the store's "widgetBounds".
constexpr std::string_view pop_out_name(PopOutKind kind) { return kPopOutKindNames[static_cast<std::size_t>(kind)]; }

constexpr std::optional<PopOutKind> pop_out_kind_from_name(std::string_view name) {
    for (std::size_t i = 0; i < kPopOutKindNames.size(); ++i)
        if (kPopOutKindNames[i] == name) return static_cast<PopOutKind>(i);
    return std::nullopt;
}

}  // namespace korvid
