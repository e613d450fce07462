#pragma once
// Every user setting, grouped in the sections the store file keeps them in.
// A default-constructed record holds the defaults; normalize() repairs a record
// after it was read or changed (clamps, allowed values, text limits).

#include <cstdint>
#include <string>

#include "model/enums.h"

namespace korvid {

struct AppearanceSettings {
    ThemeMode theme = ThemeMode::System;
    bool operator==(const AppearanceSettings&) const = default;
};

struct WindowSettings {
    bool start_maximized = true;
    bool operator==(const WindowSettings&) const = default;
};

struct TerminalSettings {
    FontChoice font = FontChoice::GeistMono;
    std::string custom_font_family;
    double font_size = 13.0;
    double line_height = 1.25;
    CursorStyle cursor_style = CursorStyle::Block;
    bool cursor_blink = false;
    std::uint32_t scrollback = 10000;
    std::string shell;
    std::string start_directory;
    bool option_as_meta = false;
    bool copy_on_select = false;
    bool suggestions = true;
    bool operator==(const TerminalSettings&) const = default;
};

struct WorkspaceSettings {
    bool restore_on_launch = true;
    bool auto_color = true;
    bool operator==(const WorkspaceSettings&) const = default;
};

struct UpdateSettings {
    bool auto_check = true;
    bool operator==(const UpdateSettings&) const = default;
};

struct SidebarMetrics {
    bool cpu = true;
    bool ram = true;
    bool disk = true;
    bool net = true;
    bool operator==(const SidebarMetrics&) const = default;
};

struct ResourceSettings {
    std::uint32_t interval_ms = 2000;
    NetworkUnit network_unit = NetworkUnit::Bytes;
    bool popout_always_on_top = true;
    SidebarMetrics show_in_sidebar;
    bool operator==(const ResourceSettings&) const = default;
};

struct Settings {
    static constexpr std::uint32_t kCurrentVersion = 2;

    // Limits applied by normalize().
    static constexpr double kMinFontSize = 9.0, kMaxFontSize = 32.0;
    static constexpr double kMinLineHeight = 1.0, kMaxLineHeight = 2.0;
    static constexpr std::uint32_t kMinScrollback = 500, kMaxScrollback = 200000;
    static constexpr std::size_t kCustomFontFamilyMaxBytes = 200;
    static constexpr std::size_t kShellMaxBytes = 500;
    static constexpr std::size_t kStartDirectoryMaxBytes = 1000;

    std::uint32_t version = kCurrentVersion;
    AppearanceSettings appearance;
    WindowSettings window;
    TerminalSettings terminal;
    WorkspaceSettings workspaces;
    UpdateSettings updates;
    ResourceSettings resources;

    bool operator==(const Settings&) const = default;

    // The repaired copy of `s`: every value within its limits, version current.
    static Settings normalize(Settings s);
};

// `text` cut to at most `max_bytes` bytes at a UTF-8 character boundary.
std::string cut_utf8_bytes(std::string text, std::size_t max_bytes);

}  // namespace korvid
