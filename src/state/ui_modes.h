#pragma once
// The inline editor and the popover that can be open (one of each in the
// whole application).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "resources/pop_out_kind.h"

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

}  // namespace korvid
