#pragma once
// The records of the store file: everything korvid keeps between runs.
// A default-constructed record holds the values a document may leave out.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error.h"
#include "model/enums.h"
#include "model/settings.h"

namespace korvid {

// The longest workspace and pane names and pane notes, in characters: typing
// stops there, and reading a store cuts there.
inline constexpr std::size_t kMaxNameChars = 60;
inline constexpr std::size_t kMaxNoteChars = 2000;

struct WindowBounds {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    bool maximized = false;
    bool operator==(const WindowBounds&) const = default;
};

struct Pane {
    std::string id;
    std::string name;  // empty: the pane shows its default title
    std::string note;
    std::optional<PaneColor> color;
    bool operator==(const Pane&) const = default;
};

struct Workspace {
    std::string id;
    std::string name;
    std::string window_id = "main";
    bool parked = false;
    std::string folder;  // empty: no project folder
    LayoutKind layout = LayoutKind::Auto;
    std::optional<double> split;
    std::vector<Pane> panes;
    std::optional<std::string> active_pane_id;
    bool operator==(const Workspace&) const = default;
};

// Map keys are window ids, pane ids or pop-out kind names; the maps are sorted
// so that the written file is stable from one save to the next.
using BoundsMap = std::map<std::string, WindowBounds, std::less<>>;
using TextMap = std::map<std::string, std::string, std::less<>>;

struct PersistedWorkspaces {
    std::vector<Workspace> workspaces;
    TextMap active_by_window;  // window id -> workspace id
    bool operator==(const PersistedWorkspaces&) const = default;
};

struct StoreData {
    Settings settings;
    std::optional<PersistedWorkspaces> workspaces;  // none: the document holds no workspaces record
    BoundsMap widget_bounds;                        // pop-out kind name -> rectangle
    TextMap pane_cwds;                              // pane id -> last known working folder
    BoundsMap window_bounds;                        // window id -> rectangle

    bool operator==(const StoreData&) const = default;

    // Reads one whole document strictly; the settings come back as stored
    // (not normalised). The error names the JSON path, the cause and the line
    // and column where reading stopped.
    static Result<StoreData> from_json(std::string_view bytes);
    // The pretty-printed document (two-space indent, fixed key order). Values
    // that JSON cannot hold (non-finite numbers) are never written as such.
    static std::string to_json(const StoreData& data);
};

}  // namespace korvid
