#pragma once
// The inline editor and the popover that can be open (one of each in the
// whole application), and the kinds of pop-out monitor window.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvid {

struct EditTarget {
    enum class Kind : std::uint8_t { RenameWorkspace, EditPane };
    Kind kind;
    std::string id;  // the workspace id, or the pane id

    static EditTarget RenameWorkspace(std::string workspace_id) { return {Kind::RenameWorkspace, std::move(workspace_id)}; }
    static EditTarget EditPane(std::string pane_id) { return {Kind::EditPane, std::move(pane_id)}; }
    bool operator==(const EditTarget&) const = default;
};

struct Popover {
    enum class Kind : std::uint8_t { LayoutPicker, WorkspaceMenu, ConfirmDelete };
    Kind kind;
    std::string workspace_id;  // empty for the layout picker

    static Popover LayoutPicker() { return {Kind::LayoutPicker, {}}; }
    static Popover WorkspaceMenu(std::string id) { return {Kind::WorkspaceMenu, std::move(id)}; }
    static Popover ConfirmDelete(std::string id) { return {Kind::ConfirmDelete, std::move(id)}; }
    bool operator==(const Popover&) const = default;
};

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
