// StoreData::to_json: the pretty-printed store document.
//
// Built as an insertion-ordered nlohmann document so keys come out in the
// fixed order, then dumped with a two-space indent. Texts that are not valid
// UTF-8 are written with U+FFFD in place of the bad bytes rather than failing.
// A non-finite number would be written as null and make the whole file
// unreadable next time, so none is ever written: a rectangle holding one is
// left out, a split becomes "none" and the font metrics fall back to their
// defaults.

#include <cmath>
#include <nlohmann/json.hpp>

#include "model/store_data.h"

namespace korvid {

namespace {

using Json = nlohmann::ordered_json;

template <class E>
Json name_of(E value) {
    return std::string(json_name(value));
}

double finite_or(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

bool is_finite(const WindowBounds& b) {
    return std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.width) && std::isfinite(b.height);
}

Json settings_json(const Settings& s) {
    const TerminalSettings defaults;
    const auto& t = s.terminal;
    const auto& r = s.resources;
    Json terminal = {{"font", name_of(t.font)},
                     {"customFontFamily", t.custom_font_family},
                     {"fontSize", finite_or(t.font_size, defaults.font_size)},
                     {"lineHeight", finite_or(t.line_height, defaults.line_height)},
                     {"cursorStyle", name_of(t.cursor_style)},
                     {"cursorBlink", t.cursor_blink},
                     {"scrollback", t.scrollback},
                     {"shell", t.shell},
                     {"startDirectory", t.start_directory},
                     {"optionAsMeta", t.option_as_meta},
                     {"copyOnSelect", t.copy_on_select},
                     {"suggestions", t.suggestions}};
    Json sidebar = {{"cpu", r.show_in_sidebar.cpu},
                    {"ram", r.show_in_sidebar.ram},
                    {"disk", r.show_in_sidebar.disk},
                    {"net", r.show_in_sidebar.net}};
    Json resources = {{"intervalMs", r.interval_ms},
                      {"networkUnit", name_of(r.network_unit)},
                      {"popoutAlwaysOnTop", r.popout_always_on_top},
                      {"showInSidebar", std::move(sidebar)}};
    return {{"version", s.version},
            {"appearance", {{"theme", name_of(s.appearance.theme)}}},
            {"window", {{"startMaximized", s.window.start_maximized}}},
            {"terminal", std::move(terminal)},
            {"workspaces", {{"restoreOnLaunch", s.workspaces.restore_on_launch}, {"autoColor", s.workspaces.auto_color}}},
            {"updates", {{"autoCheck", s.updates.auto_check}}},
            {"resources", std::move(resources)}};
}

Json pane_json(const Pane& p) {
    return {{"id", p.id},
            {"name", p.name},
            {"note", p.note},
            {"color", p.color ? name_of(*p.color) : Json(nullptr)}};
}

Json workspace_json(const Workspace& w) {
    Json panes = Json::array();
    for (const auto& p : w.panes) panes.push_back(pane_json(p));
    Json split = w.split && std::isfinite(*w.split) ? Json(*w.split) : Json(nullptr);
    return {{"id", w.id},
            {"name", w.name},
            {"windowId", w.window_id},
            {"parked", w.parked},
            {"folder", w.folder},
            {"layout", name_of(w.layout)},
            {"split", std::move(split)},
            {"panes", std::move(panes)},
            {"activePaneId", w.active_pane_id ? Json(*w.active_pane_id) : Json(nullptr)}};
}

// Appends an entry whose key is known to be new. The ordered object's own
// insert looks for the key first, which makes building a large map quadratic.
void append_entry(Json& object, const std::string& key, Json value) {
    auto& entries = object.get_ref<Json::object_t&>();
    static_cast<Json::object_t::Container&>(entries).emplace_back(key, std::move(value));
}

Json text_map_json(const TextMap& map) {
    Json out = Json::object();
    for (const auto& [key, value] : map) append_entry(out, key, value);
    return out;
}

Json bounds_map_json(const BoundsMap& map) {
    Json out = Json::object();
    for (const auto& [key, b] : map) {
        if (!is_finite(b)) continue;
        append_entry(out, key,
                     {{"x", b.x}, {"y", b.y}, {"width", b.width}, {"height", b.height}, {"maximized", b.maximized}});
    }
    return out;
}

}  // namespace

std::string StoreData::to_json(const StoreData& data) {
    Json workspaces(nullptr);
    if (data.workspaces) {
        Json list = Json::array();
        for (const auto& w : data.workspaces->workspaces) list.push_back(workspace_json(w));
        workspaces = {{"workspaces", std::move(list)},
                      {"activeByWindow", text_map_json(data.workspaces->active_by_window)}};
    }
    Json doc = {{"settings", settings_json(data.settings)},
                {"workspaces", std::move(workspaces)},
                {"widgetBounds", bounds_map_json(data.widget_bounds)},
                {"paneCwds", text_map_json(data.pane_cwds)},
                {"windowBounds", bounds_map_json(data.window_bounds)}};
    return doc.dump(2, ' ', false, Json::error_handler_t::replace);
}

}  // namespace korvid
